#pragma once
// ELITISM of the hybrid program: the next group, chosen from the group and its offspring together
// by whole Pareto fronts while they fit, then by crowding distance within the first front that
// does not fit.

#include "common/array.hpp"
#include "common/matrix.hpp"
#include "model/assignment.hpp"

namespace orvelle {

// Candidate c <= group_size is GROUP(c), a later c is offspring(c - group_size).
const ASSIGNMENT& elitism_candidate(const Array<ASSIGNMENT>& GROUP, const Array<ASSIGNMENT>& offspring,
                                    int group_size, int c);

// Orders the n_candidates rows of `objectives` (with PARETO while free_step_offset < 0, else with
// PARETO_RSTR restricted by pool_Nb) and chooses group_size of them: chosen(i) is the candidate
// kept at position i, with its front in pareto_order(i) and its crowding distance in
// crowding_distance(i).
void CHOOSE_BY_FRONTS(const Array<int>& pool_Nb, int group_size, int n_candidates, const Matrix<float>& objectives,
                      int n_objectives, int free_step_offset, Array<int>& chosen, Array<int>& pareto_order,
                      Array<float>& crowding_distance);

// next_group(i) = a whole copy of candidate chosen(i).
void COPY_CHOSEN(const Array<ASSIGNMENT>& GROUP, const Array<ASSIGNMENT>& offspring, const Array<int>& chosen,
                 int group_size, Array<ASSIGNMENT>& next_group);

// The hybrid program's choice: Ng, Nu, -Nb, -Ne during the free steps; Ng, Nu, -Ne restricted by
// Nb after them. `n_candidates` is 2 x group_size unless a collection ended early.
void ELITISM_CHOICE(const Array<int>& pool_Ng, const Array<int>& pool_Nb, const Array<int>& pool_Ne,
                    const Array<int>& pool_Nu, int group_size, int free_step_offset, int n_candidates,
                    Array<int>& chosen, Array<int>& pareto_order, Array<float>& crowding_distance);

// ELITISM_CHOICE, then the chosen candidates copied into next_group.
void ELITISM(const Array<ASSIGNMENT>& GROUP, const Array<ASSIGNMENT>& offspring, const Array<int>& pool_Ng,
             const Array<int>& pool_Nb, const Array<int>& pool_Ne, const Array<int>& pool_Nu, int group_size,
             int n_residues, int n_tables, int free_step_offset, Array<ASSIGNMENT>& next_group,
             Array<int>& pareto_order, Array<float>& crowding_distance, int n_candidates);

}  // namespace orvelle
