/*
 * Judges the link between neighbouring residues and measures the stretches these links join.
 * sequential_links walks the connection rows, slides each one along the sequence, fetches both
 * shifts through shift_of and records the verdict at the lower of the two residues.
 * fragment_lengths then turns the list of links into a length per residue and needs nothing else.
 * Residues, tables and peaks count from 1, while the vectors that hold them count from 0.
 */
#include "consensus/links.hpp"

#include <algorithm>
#include <cstddef>

namespace orvelle::consensus {

namespace {

// The shift of `peak` in column `column` of `table`, or nothing for an empty cell or an absent shift.
bool shift_of(const Array<SPECTRUM_TABLE>& tables, int table, int peak, int column, float& shift, float& tolerance) {
  if (peak < 1) return false;
  const SPECTRUM_TABLE& t = tables(table);
  shift = t.shift(peak, column);
  if (shift > ABSENT_SHIFT) return false;
  tolerance = t.tolerance(peak, column);
  return true;
}

}  // namespace

std::vector<Link> sequential_links(const std::vector<std::vector<int>>& peaks, const Array<SPECTRUM_TABLE>& tables,
                                   const CONNECTION_TABLE& connections) {
  const int n_residues = peaks.empty() ? 0 : static_cast<int>(peaks.front().size());
  // The max keeps an empty assignment from asking for -1 entries, which would become a huge
  // unsigned size.
  std::vector<Link> links(static_cast<std::size_t>(std::max(n_residues - 1, 0)), Link::open);
  const auto peak_at = [&peaks](int table, int residue) {
    return peaks[static_cast<std::size_t>(table - 1)][static_cast<std::size_t>(residue - 1)];
  };
  for (int row = 1; row <= connections.n_connections; ++row) {
    const int table_a = connections.rows(row, TABLE_A), table_b = connections.rows(row, TABLE_B);
    const int offset_a = connections.rows(row, OFFSET_A), offset_b = connections.rows(row, OFFSET_B);
    if (offset_a == offset_b) continue;  // both cells at one residue
    // The row's nucleus belongs to residue r; table a measures it at r - offset_a, table b at r - offset_b.
    for (int r = 1; r <= n_residues; ++r) {
      // With offset_a 0, offset_b 1 and r 5, table a is read at residue 5 and table b at residue
      // 4, so the result goes to entry 3, the link between 4 and 5.
      const int residue_a = r - offset_a, residue_b = r - offset_b;
      if (residue_a < 1 || residue_a > n_residues || residue_b < 1 || residue_b > n_residues) continue;
      float shift_a = 0, tolerance_a = 0, shift_b = 0, tolerance_b = 0;
      if (!shift_of(tables, table_a, peak_at(table_a, residue_a), connections.rows(row, COLUMN_A), shift_a, tolerance_a) ||
          !shift_of(tables, table_b, peak_at(table_b, residue_b), connections.rows(row, COLUMN_B), shift_b, tolerance_b)) {
        continue;
      }
      const float difference = shift_a - shift_b;
      // Tolerances 0.3 and 0.4 give 0.25, so a difference of 0.4 (0.16) agrees and one of 0.6
      // (0.36) does not.
      const bool agrees = tolerance_a * tolerance_a + tolerance_b * tolerance_b > difference * difference;
      Link& link = links[static_cast<std::size_t>(std::min(residue_a, residue_b) - 1)];
      // Good overwrites anything and bad replaces only open, so the outcome does not depend on the
      // order of the rows.
      if (agrees) {
        link = Link::good;
      } else if (link == Link::open) {
        link = Link::bad;
      }
    }
  }
  return links;
}

std::vector<int> fragment_lengths(const std::vector<Link>& links) {
  const std::size_t n_residues = links.size() + 1;
  std::vector<int> lengths(n_residues, 1);
  std::size_t start = 0;
  for (std::size_t i = 0; i < n_residues; ++i) {
    // The last residue closes its stretch without reading links[i], which would lie past the end.
    // Open links break a stretch just as bad ones do: good, bad, good, good gives the lengths 2,
    // 2, 3, 3, 3.
    const bool ends = i + 1 == n_residues || links[i] != Link::good;
    if (!ends) continue;
    std::fill(lengths.begin() + static_cast<std::ptrdiff_t>(start), lengths.begin() + static_cast<std::ptrdiff_t>(i + 1),
              static_cast<int>(i + 1 - start));
    start = i + 1;
  }
  return lengths;
}

}  // namespace orvelle::consensus
