#pragma once
// The hybrid program's steps: the weights of each step, the Monte Carlo stage, the NSGA-II stage
// and their reports; its final ranking; and the whole program.

#include <array>
#include <iosfwd>

#include "run/run.hpp"

namespace orvelle {

// The weights of a step: step x (w_max - w_min) / n_steps + w_min, in single precision.
std::array<float, 4> step_weights(const RUN_PARAMETERS& parameters, int step);

void RUN_HYBRID_EVOLUTION(std::ostream& out, RUN& run);

// Fronts by Ng, Nu, -Nb, score; within a front by ascending score.
void HYBRID_FINAL_RANKING(RUN& run);

// orvelle_hy_plan from the control-file prompt to the last table file; returns the exit status.
int RUN_HY_PLAN(std::istream& console, std::ostream& out, std::ostream& err);

}  // namespace orvelle
