#pragma once
// The Monte Carlo stage of the hybrid program: n_mc_attempts sweeps over the group in position
// order, each a Metropolis move judged by the weighted change of the four counts.

#include <array>

#include "run/run.hpp"

namespace orvelle {

// The weighted change of a move from `current` to `trial`, summed left to right in single precision.
float move_delta(const std::array<float, 4>& w, const Counts& current, const Counts& trial);

// Whether a move is accepted against the draw u: exp(delta) >= u in single precision.
bool metropolis_accepts(float delta, float u);

void MONTE_CARLO_STAGE(RUN& run, const std::array<float, 4>& w);

}  // namespace orvelle
