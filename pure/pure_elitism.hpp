#pragma once
// ELITISM of the pure program: as the hybrid program's, with a mixed objective in place of the
// edge count: lucky_ratio x a fresh random number + (1 - lucky_ratio) x the normalised score.

#include "common/array.hpp"
#include "common/random_stream.hpp"
#include "model/counts.hpp"
#include "selection/elitism.hpp"

namespace orvelle {

// The mixed objectives of n_candidates candidates from their scores, drawing one random number
// per candidate in candidate order. With every score 0 the normalised score is 0.0.
void MIXED_OBJECTIVES(const Array<int>& score, int n_candidates, float lucky_ratio, RandomStream& random,
                      Array<float>& mixed_objective);

// The pure program's choice: Ng, Nu, -Nb and the mixed objective during the free steps; Ng, Nu
// and the mixed objective restricted by Nb after them. Draws one random number per candidate.
Choice PURE_ELITISM_CHOICE(const Array<Counts>& pool, int group_size, int free_step_offset, float lucky_ratio,
                         int n_candidates, RandomStream& random);

}  // namespace orvelle
