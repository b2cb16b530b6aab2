/*
 * Infers which atom each column of the spectrum tables holds, from the numbers alone.
 * infer_table_columns has column_offsets spread residue offsets from table 1 along the connection
 * rows, then names each column by its median shift and offset. Aliphatic carbons wait until all
 * columns of a table are seen, because CA and CB are told apart only by comparison. Tables, rows
 * and columns count from 1 in the input but from 0 in the returned vectors.
 */
#include "export/table_columns.hpp"

#include <algorithm>
#include <map>
#include <optional>

namespace orvelle::exporting {

namespace {

// The median keeps a few stray peaks from moving a column into another nucleus's range. Entries at
// ABSENT_SHIFT or above count as missing; an even count takes the upper middle value, the third of
// four.
std::optional<double> column_median(const SPECTRUM_TABLE& table, int c) {
  std::vector<double> values;
  for (int p = 1; p <= table.n_peaks; ++p) {
    if (table.shift(p, c) < ABSENT_SHIFT) values.push_back(table.shift(p, c));
  }
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The residue offset of every column: 0 for table 1's, and through the connection rows for the
// columns they join (a column of table b joined to one of table a at residue offset o_a measures
// o_a + offset_b - offset_a). Columns no row reaches keep 0.
std::vector<std::vector<int>> column_offsets(const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections) {
  std::vector<std::vector<std::optional<int>>> offsets;
  for (const SPECTRUM_TABLE& table : tables) offsets.emplace_back(static_cast<std::size_t>(table.n_columns));
  if (!offsets.empty()) std::fill(offsets[0].begin(), offsets[0].end(), 0);
  auto at = [&offsets](int t, int c) -> std::optional<int>& {
    return offsets[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(c - 1)];
  };
  // Rows may come in any order, so passes repeat until one sets nothing. A set offset is never
  // overwritten, so each repeat follows a newly filled column and the loop must end.
  for (bool changed = true; changed;) {
    changed = false;
    for (int r = 1; r <= connections.n_connections; ++r) {
      const Matrix<int>& rows = connections.rows;
      const int ta = rows(r, TABLE_A), tb = rows(r, TABLE_B), ca = rows(r, COLUMN_A), cb = rows(r, COLUMN_B);
      // With offset_a 0 and offset_b -1 the step is -1: a known 0 on side a gives -1 on side b,
      // and the reverse direction subtracts the step again.
      const int step = rows(r, OFFSET_B) - rows(r, OFFSET_A);
      if (at(ta, ca) && !at(tb, cb)) {
        at(tb, cb) = *at(ta, ca) + step;
        changed = true;
      } else if (at(tb, cb) && !at(ta, ca)) {
        at(ta, ca) = *at(tb, cb) - step;
        changed = true;
      }
    }
  }
  std::vector<std::vector<int>> result;
  for (const auto& table : offsets) {
    result.emplace_back();
    for (const auto& offset : table) result.back().push_back(offset.value_or(0));
  }
  return result;
}

std::string with_offset(const std::string& atom, int offset) {
  if (offset == 0) return atom;
  if (offset < 0) return atom + "-" + std::to_string(-offset);
  return "";
}

}  // namespace

std::vector<std::vector<std::string>> infer_table_columns(const Array<SPECTRUM_TABLE>& tables,
                                                          const CONNECTION_TABLE& connections) {
  const auto offsets = column_offsets(tables, connections);
  std::vector<std::vector<std::string>> names;
  for (int k = 1; k <= tables.size(); ++k) {
    const SPECTRUM_TABLE& table = tables(k);
    const auto& table_offsets = offsets[static_cast<std::size_t>(k - 1)];
    std::vector<std::string> columns(static_cast<std::size_t>(table.n_columns));
    std::map<int, std::vector<std::pair<double, int>>> aliphatic;  // offset -> (median, column)
    for (int c = 1; c <= table.n_columns; ++c) {
      const auto median = column_median(table, c);
      const int offset = table_offsets[static_cast<std::size_t>(c - 1)];
      if (!median) continue;
      std::string& name = columns[static_cast<std::size_t>(c - 1)];
      // Medians from 20 up to 90, and above 140 up to 150, match none of these tests and fall
      // through to the aliphatic list.
      if (*median < 20.0) name = with_offset("H", offset);
      else if (*median >= 90.0 && *median <= 140.0) name = with_offset("N", offset);
      else if (*median > 150.0) name = with_offset("C", offset);
      else aliphatic[offset].push_back({*median, c});
    }
    for (auto& [offset, list] : aliphatic) {
      std::sort(list.rbegin(), list.rend());  // CA lies above CB for all but serine and threonine
      // Medians 56 and 38 at offset -1 become CA-1 and CB-1. A lone column is named CA, and from
      // the third on the names stay empty.
      for (std::size_t i = 0; i < list.size() && i < 2; ++i) {
        columns[static_cast<std::size_t>(list[i].second - 1)] = with_offset(i == 0 ? "CA" : "CB", offset);
      }
    }
    names.push_back(columns);
  }
  return names;
}

// Missing shifts are copied as they stand, so users of the result must still compare with
// ABSENT_SHIFT.
std::vector<std::vector<std::vector<double>>> table_shifts(const Array<SPECTRUM_TABLE>& tables) {
  std::vector<std::vector<std::vector<double>>> shifts;
  for (const SPECTRUM_TABLE& table : tables) {
    shifts.emplace_back();
    for (int p = 1; p <= table.n_peaks; ++p) {
      shifts.back().emplace_back();
      for (int c = 1; c <= table.n_columns; ++c) shifts.back().back().push_back(table.shift(p, c));
    }
  }
  return shifts;
}

}  // namespace orvelle::exporting
