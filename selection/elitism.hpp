#pragma once
// ELITISM of the hybrid program: the next group, chosen from the group and its offspring together
// by whole Pareto fronts while they fit, then by crowding distance within the first front that
// does not fit.

#include "common/array.hpp"
#include "common/matrix.hpp"
#include "model/counts.hpp"

namespace orvelle {

// The candidates an elitist selection keeps, position by position of the next group: chosen(i)
// is the candidate at position i, pareto_order(i) its front and crowding_distance(i) its crowding
// distance within that front.
struct Choice {
  Array<int> chosen;
  Array<int> pareto_order;
  Array<float> crowding_distance;
};

// Orders the n_candidates rows of `objectives` (with PARETO while free_step_offset < 0, else with
// PARETO_RSTR restricted by the candidates' Nb) and chooses group_size of them.
Choice CHOOSE_BY_FRONTS(const Array<Counts>& pool, int group_size, int n_candidates, const Matrix<float>& objectives,
                        int n_objectives, int free_step_offset);

// The hybrid program's choice: Ng, Nu, -Nb, -Ne during the free steps; Ng, Nu, -Ne restricted by
// Nb after them. `n_candidates` is 2 x group_size unless a collection ended early.
Choice ELITISM_CHOICE(const Array<Counts>& pool, int group_size, int free_step_offset, int n_candidates);

}  // namespace orvelle
