#pragma once
// How many residues of a matrix hold a peak in a table, for callers that ask about a few peaks
// of a matrix that does not change meanwhile: the first questions are answered by counting the
// column, later ones from counts of the whole column made once.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "common/array.hpp"
#include "common/matrix.hpp"
#include "input/spectrum_table.hpp"

namespace orvelle {

// How many of the first n entries of a column equal `value`.
int count_in_column(const int* column, int n, int value);

class UseCounts {
 public:
  UseCounts(const Matrix<int>& peaks, const Array<SPECTRUM_TABLE>& tables, int n_residues)
      : peaks_(peaks), tables_(tables), n_residues_(n_residues) {}

  // The uses of `peak` (1..n_peaks of the table) in column `table`.
  int of(int table, int peak) {
    if (questions_++ < kCountedQuestions) return count(table, peak);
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
  static constexpr int kCountedQuestions = 16;

  int count(int table, int peak) const { return count_in_column(peaks_.column(table), n_residues_, peak); }

  const Matrix<int>& peaks_;
  const Array<SPECTRUM_TABLE>& tables_;
  int n_residues_;
  int questions_ = 0;
  std::vector<std::vector<int>> columns_;
};

}  // namespace orvelle
