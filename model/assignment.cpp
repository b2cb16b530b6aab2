/*
 * Hashes a whole peak matrix and allocates a run's collections, copying each individual from one
 * empty assignment so that the matrices share one size.
 */
#include "model/assignment.hpp"

namespace orvelle {

std::uint64_t PEAKS_HASH(const Matrix<int>& peaks) {
  std::uint64_t hash = 0;
  for (int t = 1; t <= peaks.columns(); ++t) {
    const int* column = peaks.column(t);
    // Exclusive or ignores order, so CHANGE_CELL can take out one cell's key, put in another's and
    // still match this full pass.
    for (int r = 1; r <= peaks.rows(); ++r) hash ^= cell_key(r, t, column[r - 1]);
  }
  return hash;
}

void CREATE_RUN_COLLECTIONS(int group_size, int pool_size, int n_residues, int n_tables, RUN_COLLECTIONS& run) {
  ASSIGNMENT empty;
  empty.peaks = Matrix<int>(n_residues, n_tables);
  run.GROUP = Array<ASSIGNMENT>(group_size, empty);
  run.offspring = Array<ASSIGNMENT>(group_size, empty);
  run.next_group = Array<ASSIGNMENT>(group_size, empty);
  run.pareto_order = Array<int>(group_size);
  run.crowding_distance = Array<float>(group_size);
  run.mating_pool = Array<int>(pool_size);
  // Room for the group plus at most as many offspring.
  run.pool_counts = Array<Counts>(2 * group_size);
  run.work_peaks = Matrix<int>(n_residues, n_tables);
  run.trial = empty;
  run.parent_pair = {empty, empty};
  run.child_pair = {empty, empty};
  run.n_offspring = 0;
}

}  // namespace orvelle
