/*
 * Sorts the rows into fronts with PARETO, then gathers each front's rows for CROWD_DIST, so
 * distances come from that front alone, and writes them back under the individuals' own numbers.
 */
#include "selection/ranking.hpp"

#include "selection/crowding.hpp"
#include "selection/pareto.hpp"

namespace orvelle {

void RANK_BY_FRONTS(const Matrix<float>& objectives, int n_objectives, int n, Array<int>& pareto_order,
                    Array<float>& crowding_distance) {
  const Fronts fronts = PARETO(objectives, n_objectives, n);
  const Array<int>& front_size = fronts.size;
  const Array<int>& front_members = fronts.members;
  const int n_fronts = fronts.count;
  // Members of all earlier fronts: with sizes 3 and 2, front 2 reads entries 4 and 5 of
  // `front_members`.
  int offset = 0;
  for (int f = 1; f <= n_fronts && n >= 1; ++f) {
    const int E = front_size(f);
    Matrix<float> rows(E, n_objectives);
    for (int i = 1; i <= E; ++i) {
      for (int k = 1; k <= n_objectives; ++k) rows(i, k) = objectives(front_members(offset + i), k);
    }
    Array<float> distances(E);
    if (E >= 1) CROWD_DIST(rows, n_objectives, E, distances);
    for (int i = 1; i <= E; ++i) {
      crowding_distance(front_members(offset + i)) = distances(i);
      pareto_order(front_members(offset + i)) = f;
    }
    offset += E;
  }
}

}  // namespace orvelle
