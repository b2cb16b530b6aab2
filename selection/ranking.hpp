#pragma once
// RANK_BY_FRONTS: the Pareto order and crowding distance of every row of an objective matrix.

#include "common/array.hpp"
#include "common/matrix.hpp"

namespace orvelle {

// Ranks n rows of `objectives` into fronts and sets each member's Pareto order and crowding
// distance (within its front).
void RANK_BY_FRONTS(const Matrix<float>& objectives, int n_objectives, int n, Array<int>& pareto_order,
                    Array<float>& crowding_distance);

}  // namespace orvelle
