#pragma once
// ELITISM of the hybrid program: the next group, chosen from the group and its offspring together
// by whole Pareto fronts while they fit, then by crowding distance within the first front that
// does not fit.

#include "common/array.hpp"
#include "common/matrix.hpp"
#include "model/counts.hpp"

namespace orvelle {

// Orders the n_candidates rows of `objectives` (with PARETO while free_step_offset < 0, else with
// PARETO_RSTR restricted by the candidates' Nb) and chooses group_size of them: chosen(i) is the candidate
// kept at position i, with its front in pareto_order(i) and its crowding distance in
// crowding_distance(i).
void CHOOSE_BY_FRONTS(const Array<Counts>& pool, int group_size, int n_candidates, const Matrix<float>& objectives,
                      int n_objectives, int free_step_offset, Array<int>& chosen, Array<int>& pareto_order,
                      Array<float>& crowding_distance);

// The hybrid program's choice: Ng, Nu, -Nb, -Ne during the free steps; Ng, Nu, -Ne restricted by
// Nb after them. `n_candidates` is 2 x group_size unless a collection ended early.
void ELITISM_CHOICE(const Array<Counts>& pool, int group_size, int free_step_offset, int n_candidates,
                    Array<int>& chosen, Array<int>& pareto_order, Array<float>& crowding_distance);

}  // namespace orvelle
