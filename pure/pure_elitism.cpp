#include "pure/pure_elitism.hpp"

#include <cstdlib>

#include "common/ranf.hpp"
#include "selection/elitism.hpp"

namespace orvelle {

void MIXED_OBJECTIVES(const Array<int>& score, int n_candidates, float lucky_ratio, RandomStream& random,
                      Array<float>& mixed_objective) {
  Array<float> r(n_candidates);
  for (int c = 1; c <= n_candidates; ++c) r(c) = random.next();
  int max_score = 0;
  for (int c = 1; c <= n_candidates; ++c) max_score = std::max(max_score, std::abs(score(c)));
  const float one_minus_ratio = 1.0f - lucky_ratio;
  for (int c = 1; c <= n_candidates; ++c) {
    const float normalised = max_score == 0 ? 0.0f : static_cast<float>(score(c)) / static_cast<float>(max_score);
    mixed_objective(c) = lucky_ratio * r(c) + normalised * one_minus_ratio;
  }
}

void PURE_ELITISM_CHOICE(const Array<int>& pool_Ng, const Array<int>& pool_Nb, const Array<int>& pool_Ne,
                         const Array<int>& pool_Nu, int group_size, int free_step_offset, float lucky_ratio,
                         int n_candidates, RandomStream& random, Array<int>& chosen, Array<int>& pareto_order,
                         Array<float>& crowding_distance) {
  Array<int> score(n_candidates);
  for (int c = 1; c <= n_candidates; ++c) {
    score(c) = 10 * pool_Ng(c) - 20 * pool_Nb(c) - 3 * pool_Ne(c) + pool_Nu(c);
  }
  const bool free_step = free_step_offset < 0;
  const int n_objectives = free_step ? 4 : 3;
  Matrix<float> objectives(n_candidates, n_objectives);
  for (int c = 1; c <= n_candidates; ++c) {
    objectives(c, 1) = static_cast<float>(pool_Ng(c));
    objectives(c, 2) = static_cast<float>(pool_Nu(c));
    if (free_step) objectives(c, 3) = -static_cast<float>(pool_Nb(c));
  }
  Array<float> mixed(n_candidates);
  MIXED_OBJECTIVES(score, n_candidates, lucky_ratio, random, mixed);
  for (int c = 1; c <= n_candidates; ++c) objectives(c, n_objectives) = mixed(c);
  CHOOSE_BY_FRONTS(pool_Nb, group_size, n_candidates, objectives, n_objectives, free_step_offset, chosen,
                   pareto_order, crowding_distance);
}

}  // namespace orvelle
