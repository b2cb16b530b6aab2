#pragma once
// The pure program's steps: the lucky ratio of each step, the NSGA-II stage and its report; its
// final ranking; and the whole program.

#include <iosfwd>

#include "run/run.hpp"

namespace orvelle {

// exp(g^2 / -10) with g = step - n_steps / 2 + 2, and 0.0 once it falls below 0.00001.
float LUCKY_RATIO(int step, int n_steps);

void RUN_PURE_EVOLUTION(std::ostream& out, RUN& run);

// Fronts by Ng, score, Nu, -Nb; within a front by ascending Nb.
void PURE_FINAL_RANKING(RUN& run);

// orvelle_plan from the control-file prompt to the last table file; returns the exit status.
int RUN_PLAN(std::istream& console, std::ostream& out, std::ostream& err);

}  // namespace orvelle
