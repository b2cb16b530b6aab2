/*
 * Selects the next group of the pure program from the pooled candidates. Scores are computed from
 * the counts and blended with random numbers into a mixed objective, which joins the other
 * objectives in one matrix row per candidate; CHOOSE_BY_FRONTS then picks from that matrix.
 */
#include "pure/pure_elitism.hpp"

#include <cstdlib>

#include "common/random_stream.hpp"
#include "selection/elitism.hpp"
#include "selection/objective_rows.hpp"

namespace orvelle {

void MIXED_OBJECTIVES(const Array<int>& score, int n_candidates, float lucky_ratio, RandomStream& random,
                      Array<float>& mixed_objective) {
  Array<float> r(n_candidates);
  // Drawn for every candidate even when lucky_ratio is 0, so the number of draws does not depend
  // on the ratio.
  for (int c = 1; c <= n_candidates; ++c) r(c) = random.next();
  int max_score = 0;
  for (int c = 1; c <= n_candidates; ++c) max_score = std::max(max_score, std::abs(score(c)));
  const float one_minus_ratio = 1.0f - lucky_ratio;
  for (int c = 1; c <= n_candidates; ++c) {
    // Dividing by the largest absolute score keeps the sign and the range -1 to 1. With scores 10
    // and -5, the second becomes -0.5; at ratio 0.2 and r = 0.5 its mixed objective is 0.1 - 0.4 =
    // -0.3.
    const float normalised = max_score == 0 ? 0.0f : static_cast<float>(score(c)) / static_cast<float>(max_score);
    mixed_objective(c) = lucky_ratio * r(c) + normalised * one_minus_ratio;
  }
}

Choice PURE_ELITISM_CHOICE(const Array<Counts>& pool, int group_size, int free_step_offset, float lucky_ratio,
                           int n_candidates, RandomStream& random) {
  Array<int> score(n_candidates);
  for (int c = 1; c <= n_candidates; ++c) {
    score(c) = integer_score(pool(c));
  }
  // The offset is the step minus the number of free steps, so with 5 free steps the steps 1 to 4
  // are free and step 5, at offset 0, is already restricted.
  const bool free_step = free_step_offset < 0;
  // Must equal the width of the row chosen below: the free row has Nb as a fourth objective, the
  // restricted one does not.
  const int n_objectives = free_step ? 4 : 3;
  Array<float> mixed(n_candidates);
  MIXED_OBJECTIVES(score, n_candidates, lucky_ratio, random, mixed);
  Matrix<float> objectives(n_candidates, n_objectives);
  for (int c = 1; c <= n_candidates; ++c) {
    set_objective_row(objectives, c,
                      free_step ? pure_search_row(pool(c), mixed(c)) : pure_restricted_row(pool(c), mixed(c)));
  }
  return CHOOSE_BY_FRONTS(pool, group_size, n_candidates, objectives, n_objectives, free_step_offset);
}

}  // namespace orvelle
