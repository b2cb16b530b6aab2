/*
 * Builds two children by trading one entry between two parents. A random table is picked, the
 * residues where the parents differ in it are listed, and the list is walked in random order until
 * one residue lets both children change. The shuffle is settled lazily, since the walk can end
 * early, yet uses up as many draws as SHUFFLE_Y.
 */
#include "variation/crossover.hpp"

#include <algorithm>
#include <utility>

#include "common/random_stream.hpp"
#include "model/evaluation.hpp"
#include "variation/use_counts.hpp"

namespace orvelle {

// Position i swaps with a k drawn from i..n, so earlier positions stay settled: with n = 5 and i =
// 2, a draw of 0.5 gives k = 2 + 2 = 4.
void SHUFFLE_Y(Array<int>& y, int n, RandomStream& random) {
  for (int i = 1; i <= n; ++i) {
    const int k = i + static_cast<int>(random.next() * static_cast<float>(n - i + 1));
    std::swap(y(i), y(k));
  }
}

// draws_ copies the stream before the body skips ahead, so at() replays the draws the caller's
// stream has passed. The list is held by reference and must outlive this object.
LazyShuffle::LazyShuffle(Array<int>& y, int n, RandomStream& random) : y_(y), n_(n), draws_(random) {
  if (n > 0) random.skip(static_cast<std::uint64_t>(n));
}

int LazyShuffle::at(int i) {
  for (; settled_ < i; ++settled_) {
    const int position = settled_ + 1;
    const int k = position + static_cast<int>(draws_.next() * static_cast<float>(n_ - position + 1));
    std::swap(y_(position), y_(k));
  }
  return y_(i);
}

int count_uses(const Matrix<int>& peaks, int n_residues, int table, int peak) {
  return count_in_column(peaks.column(table), n_residues, peak);
}

bool CROSSOVER(const std::array<ASSIGNMENT, 2>& parents, const Array<SPECTRUM_TABLE>& tables,
               const CONNECTION_TABLE& connections, int n_residues, int n_tables, RandomStream& random,
               std::array<ASSIGNMENT, 2>& children) {
  return CROSSOVER(parents[0], parents[1], tables, connections, n_residues, n_tables, random, children);
}

bool CROSSOVER(const ASSIGNMENT& parent_1, const ASSIGNMENT& parent_2, const Array<SPECTRUM_TABLE>& tables,
               const CONNECTION_TABLE& connections, int n_residues, int n_tables, RandomStream& random,
               std::array<ASSIGNMENT, 2>& children) {
  const std::array<const ASSIGNMENT*, 2> parents = {&parent_1, &parent_2};
  // The children are cleared before the parents are read, so neither may be the same object as a
  // parent.
  empty_assignment(children[0]);
  empty_assignment(children[1]);
  const int t = random_index(random, n_tables);
  if (t > n_tables) return false;
  const Matrix<int>& T1 = parent_1.peaks;
  const Matrix<int>& T2 = parent_2.peaks;
  Array<int> L(n_residues);
  int m = 0;
  // Written without a branch (whether two entries differ is hard to predict): every residue is
  // stored at the next place, which moves on only past residues whose entries differ.
  const int* column_1 = T1.column(t);
  const int* column_2 = T2.column(t);
  for (int r = 1; r <= n_residues; ++r) {
    L(m + 1) = r;
    m += static_cast<int>(column_1[r - 1] != column_2[r - 1]);
  }
  if (m < 2) return false;
  LazyShuffle shuffled(L, m, random);
  const SPECTRUM_TABLE& table = tables(t);
  for (int position = 1; position <= m; ++position) {
    const int r = shuffled.at(position);
    if (table.n_candidates(r) < 1) continue;
    std::array<int, 2> proposed = {T2(r, t), T1(r, t)};
    for (int k = 0; k < 2; ++k) {
      const int peak = proposed[static_cast<std::size_t>(k)];
      // A peak already at capacity in parent k cannot be added there; falling back to the parent's
      // own entry makes the test below drop the residue.
      if (peak != 0 && count_uses(parents[static_cast<std::size_t>(k)]->peaks, n_residues, t, peak) ==
                           table.capacity(peak)) {
        proposed[static_cast<std::size_t>(k)] = parents[static_cast<std::size_t>(k)]->peaks(r, t);
      }
    }
    if (proposed[0] == T1(r, t) || proposed[1] == T2(r, t)) continue;
    for (std::size_t k = 0; k < 2; ++k) {
      ASSIGNMENT& child = children[k];
      copy_assignment(*parents[k], child);
      CHANGE_CELL(child, tables, connections, n_tables, n_residues, t, r, proposed[k]);
    }
    return true;
  }
  return false;
}

}  // namespace orvelle
