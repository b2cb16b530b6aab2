#include "variation/mutation.hpp"

#include <vector>

#include "common/ranf.hpp"
#include "model/evaluation.hpp"
#include "variation/crossover.hpp"

namespace orvelle {


namespace {

// How many residues of a matrix hold a peak in a table. A draw is refused and made again about
// twice per call on a well-filled group: the first questions are answered by counting, later
// ones from counts of whole columns.
class UseCounts {
 public:
  UseCounts(const Matrix<int>& peaks, const Array<SPECTRUM_TABLE>& tables, int n_residues)
      : peaks_(peaks), tables_(tables), n_residues_(n_residues) {}

  int of(int table, int peak) {
    if (questions_++ < 3) return count_uses(peaks_, n_residues_, table, peak);
    if (columns_.empty()) columns_.resize(static_cast<std::size_t>(tables_.size()) + 1);
    std::vector<int>& uses = columns_[static_cast<std::size_t>(table)];
    if (uses.empty()) {
      const int n_peaks = std::max(tables_(table).n_peaks, 0);
      uses.assign(static_cast<std::size_t>(n_peaks) + 1, 0);
      const int* column = peaks_.column(table);
      for (int r = 0; r < n_residues_; ++r) {
        if (column[r] >= 1 && column[r] <= n_peaks) ++uses[static_cast<std::size_t>(column[r])];
      }
    }
    return uses[static_cast<std::size_t>(peak)];
  }

 private:
  const Matrix<int>& peaks_;
  const Array<SPECTRUM_TABLE>& tables_;
  int n_residues_;
  int questions_ = 0;
  std::vector<std::vector<int>> columns_;
};

}  // namespace

bool mutation_can_change(const Matrix<int>& peaks, const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables,
                         float null_probability) {
  UseCounts uses(peaks, tables, n_residues);
  return mutation_can_change_with_uses(peaks, tables, n_residues, n_tables, null_probability,
                                       [&uses](int t, int p) { return uses.of(t, p); });
}

bool DRAW_MUTATION(const Matrix<int>& peaks, const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables,
                   float null_probability, CELL_CHANGE& change) {
  UseCounts uses(peaks, tables, n_residues);
  return DRAW_MUTATION_WITH_USES(peaks, tables, n_residues, n_tables, null_probability,
                                 [&uses](int t, int p) { return uses.of(t, p); }, change);
}

void MUTATION(const ASSIGNMENT& parent, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
              int n_residues, int n_tables, int /*n_connections*/, float null_probability, ASSIGNMENT& output,
              int& failed) {
  empty_assignment(output);
  CELL_CHANGE change;
  if (!DRAW_MUTATION(parent.peaks, tables, n_residues, n_tables, null_probability, change)) {
    failed = 1;
    return;
  }
  failed = 0;
  copy_assignment(parent, output);
  CHANGE_CELL(output, tables, connections, n_tables, n_residues, change.table, change.residue, change.new_peak);
}

}  // namespace orvelle
