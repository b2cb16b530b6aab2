#pragma once
// The objective rows the rankings sort (every column maximised), one builder per ranking, so that
// each ranking's choice of columns is written once.

#include <array>

#include "common/matrix.hpp"
#include "model/counts.hpp"

namespace orvelle {

struct ObjectiveRow {
  std::array<float, 4> values{};
  int size = 0;
};

// Ng, Nu, -Nb, -Ne: the hybrid program's start and its selection during the free steps.
inline ObjectiveRow hybrid_search_row(const Counts& c) {
  return {{static_cast<float>(c.Ng), static_cast<float>(c.Nu), -static_cast<float>(c.Nb), -static_cast<float>(c.Ne)},
          4};
}

// Ng, Nu, -Ne: the hybrid program's selection after the free steps (Nb restricts it apart).
inline ObjectiveRow hybrid_restricted_row(const Counts& c) {
  return {{static_cast<float>(c.Ng), static_cast<float>(c.Nu), -static_cast<float>(c.Ne)}, 3};
}

// Ng, Nu, -Nb, score: the pure program's start and the hybrid program's final ranking.
inline ObjectiveRow score_row(const Counts& c) {
  return {{static_cast<float>(c.Ng), static_cast<float>(c.Nu), -static_cast<float>(c.Nb), single_score(c)}, 4};
}

// Ng, Nu, -Nb, mixed objective: the pure program's selection during the free steps.
inline ObjectiveRow pure_search_row(const Counts& c, float mixed) {
  return {{static_cast<float>(c.Ng), static_cast<float>(c.Nu), -static_cast<float>(c.Nb), mixed}, 4};
}

// Ng, Nu, mixed objective: the pure program's selection after the free steps.
inline ObjectiveRow pure_restricted_row(const Counts& c, float mixed) {
  return {{static_cast<float>(c.Ng), static_cast<float>(c.Nu), mixed}, 3};
}

// Ng, score, Nu, -Nb: the pure program's final ranking.
inline ObjectiveRow pure_final_row(const Counts& c) {
  return {{static_cast<float>(c.Ng), single_score(c), static_cast<float>(c.Nu), -static_cast<float>(c.Nb)}, 4};
}

// Ng, Nu, -Nb, the objective's figure: the anneal's final set.
inline ObjectiveRow anneal_final_row(const Counts& c, double figure) {
  return {{static_cast<float>(c.Ng), static_cast<float>(c.Nu), -static_cast<float>(c.Nb), static_cast<float>(figure)},
          4};
}

// Writes row i of `objectives` (which has row.size columns).
inline void set_objective_row(Matrix<float>& objectives, int i, const ObjectiveRow& row) {
  for (int k = 1; k <= row.size; ++k) objectives(i, k) = row.values[static_cast<std::size_t>(k - 1)];
}

}  // namespace orvelle
