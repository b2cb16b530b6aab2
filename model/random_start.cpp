/*
 * Draws a starting peak for each residue in each table, one individual at a time: the assignment
 * is built in run.work_peaks within the peaks' capacities and then replaces the individual's
 * peaks.
 */
#include "model/random_start.hpp"

#include <algorithm>
#include <vector>

#include "common/random_stream.hpp"
#include "common/text.hpp"

namespace orvelle {

bool is_random_start(const std::string& initial_data_file_name) {
  const std::string_view name = trim_trailing(initial_data_file_name);
  return name == "NULL" || name == "Null" || name == "null";
}

void INITIALIZE_RANDOMLY(const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables, int group_size,
                         RandomStream& random, RUN_COLLECTIONS& run) {
  Matrix<int>& work = run.work_peaks;
  std::vector<int> uses;  // of each peak in the column being filled (its later residues are still empty)
  for (int g = 1; g <= group_size; ++g) {
    work.fill(0);
    for (int t = 1; t <= n_tables; ++t) {
      const SPECTRUM_TABLE& table = tables(t);
      uses.assign(static_cast<std::size_t>(std::max(table.n_peaks, 0)) + 1, 0);
      auto place = [&](int r, int p) {
        work(r, t) = p;
        if (p >= 1 && p <= table.n_peaks) ++uses[static_cast<std::size_t>(p)];
      };
      for (int r = 1; r <= n_residues; ++r) {
        const int nc = table.n_candidates(r);
        if (nc == -1) {
          // The fixed peak is read from the individual itself, so it must already be there when
          // this function is called.
          place(r, run.GROUP(g).peaks(r, t));
          continue;
        }
        // There are nc + 1 choices for nc candidates: with nc = 3, a draw of 4 leaves the residue
        // at 0.
        const int k = random_index(random, nc + 1);
        if (k > nc) continue;
        const int p = table.candidates(k, r);
        if (uses[static_cast<std::size_t>(p)] != table.capacity(p)) place(r, p);
      }
    }
    run.GROUP(g).peaks = work;
  }
}

}  // namespace orvelle
