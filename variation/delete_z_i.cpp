#include "variation/delete_z_i.hpp"

#include <algorithm>

namespace orvelle {

namespace {

bool all_zero(const Matrix<int>& candidate) {
  const auto& values = candidate.values();
  return std::all_of(values.begin(), values.end(), [](int v) { return v == 0; });
}

// Compared table by table, stopping at the first difference.
bool equal_entries(const Matrix<int>& candidate, const Matrix<int>& other, int n_residues, int n_tables) {
  for (int t = 1; t <= n_tables; ++t) {
    if (!std::equal(candidate.column(t), candidate.column(t) + n_residues, other.column(t))) return false;
  }
  return true;
}

}  // namespace

void DELETE_Z_I(const Matrix<int>& candidate, const Array<ASSIGNMENT>& A, const Array<ASSIGNMENT>& B, int n_B,
                int n_residues, int n_tables, int n_A, int& rejected) {
  rejected = 1;
  if (all_zero(candidate)) return;
  for (int i = 1; i <= n_A; ++i) {
    if (equal_entries(candidate, A(i).peaks, n_residues, n_tables)) return;
  }
  rejected = 0;
  if (n_B < 2) return;
  for (int j = 1; j <= n_B; ++j) {
    if (equal_entries(candidate, B(j).peaks, n_residues, n_tables)) {
      rejected = 1;
      return;
    }
  }
}

}  // namespace orvelle
