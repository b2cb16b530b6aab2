/*
 * Fills the next group from ranked candidates, best front first. ELITISM_CHOICE turns the pool's
 * counts into objective rows; CHOOSE_BY_FRONTS ranks them, measures crowding inside each front and
 * records the candidate numbers. The sign of free_step_offset picks both the columns and the
 * ranking, so the two functions must test it alike.
 */
#include "selection/elitism.hpp"

#include <limits>

#include "selection/crowding.hpp"
#include "selection/objective_rows.hpp"
#include "selection/pareto.hpp"

namespace orvelle {

Choice CHOOSE_BY_FRONTS(const Array<Counts>& pool, int group_size, int n_candidates, const Matrix<float>& objectives,
                        int n_objectives, int free_step_offset) {
  const int m = group_size;
  Choice choice{Array<int>(m), Array<int>(m), Array<float>(m)};
  Array<int>& chosen = choice.chosen;
  Array<int>& pareto_order = choice.pareto_order;
  Array<float>& crowding_distance = choice.crowding_distance;
  Fronts fronts;
  if (free_step_offset < 0) {
    fronts = PARETO(objectives, n_objectives, n_candidates);
  } else {
    Array<int> bad_connections(n_candidates);
    for (int c = 1; c <= n_candidates; ++c) bad_connections(c) = pool(c).Nb;
    fronts = PARETO_RSTR(objectives, bad_connections, n_objectives, n_candidates);
  }
  const Array<int>& front_size = fronts.size;
  const Array<int>& front_members = fronts.members;
  const int n_fronts = fronts.count;
  Matrix<float> rows;
  Array<float> d;
  // Counts the positions already filled and, since earlier fronts were taken whole, is also the
  // offset of front f in front_members.
  int filled = 0;
  for (int f = 1; f <= n_fronts && filled < m; ++f) {
    const int E = front_size(f);
    rows.resize(E, n_objectives);
    for (int k = 1; k <= n_objectives; ++k) {
      for (int i = 1; i <= E; ++i) rows(i, k) = objectives(front_members(filled + i), k);
    }
    d.resize(E);
    if (E >= 1) CROWD_DIST(rows, n_objectives, E, d);
    if (filled + E <= m) {
      for (int i = 1; i <= E; ++i) {
        chosen(filled + i) = front_members(filled + i);
        pareto_order(filled + i) = f;
        crowding_distance(filled + i) = d(i);
      }
      filled += E;
      continue;
    }
    // The front does not fit: keep its members with the largest crowding distances.
    float dmax = -std::numeric_limits<float>::infinity();
    for (int i = 1; i <= E; ++i) dmax = std::max(dmax, d(i));
    Array<float> key(E);
    Array<int> index(E);
    for (int i = 1; i <= E; ++i) {
      // QSORTC sorts ascending, so subtracting from the largest distance brings the most isolated
      // members first: distances 1, 3, 2 give keys 2, 0, 1 and index order 2, 3, 1.
      key(i) = dmax - d(i);
      index(i) = i;
    }
    QSORTC(key, index, E);
    // With 10 places, 6 filled and a front of 7, the first 4 in key order are kept.
    for (int i = 1; i <= m - filled; ++i) {
      const int k = index(i);
      chosen(filled + i) = front_members(filled + k);
      pareto_order(filled + i) = f;
      crowding_distance(filled + i) = d(k);
    }
    return choice;
  }
  return choice;
}

Choice ELITISM_CHOICE(const Array<Counts>& pool, int group_size, int free_step_offset, int n_candidates) {
  const bool free_step = free_step_offset < 0;
  // Must equal the size of the rows built below, as set_objective_row writes that many columns.
  const int n_objectives = free_step ? 4 : 3;
  Matrix<float> objectives(n_candidates, n_objectives);
  for (int c = 1; c <= n_candidates; ++c) {
    set_objective_row(objectives, c, free_step ? hybrid_search_row(pool(c)) : hybrid_restricted_row(pool(c)));
  }
  return CHOOSE_BY_FRONTS(pool, group_size, n_candidates, objectives, n_objectives, free_step_offset);
}

}  // namespace orvelle
