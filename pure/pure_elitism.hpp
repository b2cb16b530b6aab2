#pragma once
// ELITISM of the pure program: as the hybrid program's, with a mixed objective in place of the
// edge count: lucky_ratio x a fresh random number + (1 - lucky_ratio) x the normalised score.

#include "common/array.hpp"
#include "model/assignment.hpp"

namespace orvelle {

// The mixed objectives of n_candidates candidates from their scores, drawing one random number
// per candidate in candidate order. With every score 0 the normalised score is 0.0.
void MIXED_OBJECTIVES(const Array<int>& score, int n_candidates, float lucky_ratio, Array<float>& mixed_objective);

// The pure program's choice: Ng, Nu, -Nb and the mixed objective during the free steps; Ng, Nu
// and the mixed objective restricted by Nb after them. Draws one random number per candidate.
void PURE_ELITISM_CHOICE(const Array<int>& pool_Ng, const Array<int>& pool_Nb, const Array<int>& pool_Ne,
                         const Array<int>& pool_Nu, int group_size, int free_step_offset, float lucky_ratio,
                         int n_candidates, Array<int>& chosen, Array<int>& pareto_order,
                         Array<float>& crowding_distance);

// PURE_ELITISM_CHOICE, then the chosen candidates copied into next_group.
void PURE_ELITISM(const Array<ASSIGNMENT>& GROUP, const Array<ASSIGNMENT>& offspring, const Array<int>& pool_Ng,
                  const Array<int>& pool_Nb, const Array<int>& pool_Ne, const Array<int>& pool_Nu, int group_size,
                  int n_residues, int n_tables, int free_step_offset, Array<ASSIGNMENT>& next_group,
                  Array<int>& pareto_order, Array<float>& crowding_distance, float lucky_ratio, int n_candidates);

}  // namespace orvelle
