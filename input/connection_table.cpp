/*
 * Reads the rows that connect a column of one spectrum table with a column of another, and
 * prepares them for scoring in two stages. The first regroups the checked rows by table, so that
 * each table sees its partners from its own side, and numbers a slot for each distinct pair of
 * partner table and step. The second, INDEX_PEAK_OUTCOMES, compares the peaks beforehand and
 * stores one byte of flags per peak pair and slot. It may give up when the bytes would exceed a
 * limit, and scoring then works from the shifts.
 */
#include "input/connection_table.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <ostream>
#include <vector>

#include "common/console_line.hpp"
#include "common/free_format_reader.hpp"
#include "common/input_file.hpp"
#include "common/text.hpp"
#include "input/limits.hpp"

namespace orvelle {

namespace {

using ConnectionRow = std::array<int, 6>;

// A row that scoring cannot handle is refused here, naming the row.
bool check_row(const ConnectionRow& row, int r, const Array<SPECTRUM_TABLE>& tables, int n_residues, Stop& stop) {
  const int n_tables = tables.size();
  const std::string name = "connection table row " + std::to_string(r);
  const auto value = [&row](ConnectionColumn column) { return row[static_cast<std::size_t>(column - 1)]; };
  const int table_a = value(TABLE_A);
  const int table_b = value(TABLE_B);
  // This test has to come first, since the column limits below are looked up with these two table
  // numbers.
  if (table_a < 1 || table_a > n_tables || table_b < 1 || table_b > n_tables) {
    return stop_with_error(stop, name + " names a table outside 1 to " + std::to_string(n_tables));
  }
  const int columns_a = tables(table_a).n_columns;
  const int columns_b = tables(table_b).n_columns;
  if (value(COLUMN_A) < 1 || value(COLUMN_A) > columns_a || value(COLUMN_B) < 1 || value(COLUMN_B) > columns_b) {
    return stop_with_error(stop, name + " names a column outside its table");
  }
  // Widened before subtracting, because the offsets are still unchecked here and the difference of
  // two extreme ints would overflow.
  const long long difference = static_cast<long long>(value(OFFSET_A)) - value(OFFSET_B);
  if (difference < -1 || difference > 1) {
    return stop_with_error(stop, name + ": offset_a - offset_b is outside -1 to 1");
  }
  // With 8 residues, offsets 8 and 7 pass both tests, while 9 and 8 differ by 1 but are refused
  // here.
  for (const ConnectionColumn column : {OFFSET_A, OFFSET_B}) {
    if (value(column) < -n_residues || value(column) > n_residues) {
      return stop_with_error(stop, name + ": the offset " + std::to_string(value(column)) +
                                       " is beyond the sequence's " + std::to_string(n_residues) + " residues");
    }
  }
  return true;
}

}  // namespace

bool READ_CONNECTION_TABLE(const std::string& connection_file_name, std::string_view open_failure_text,
                           const Array<SPECTRUM_TABLE>& tables, int n_residues, std::ostream& out,
                           CONNECTION_TABLE& connections, Stop& stop) {
  std::ifstream file;
  if (!open_input_file(connection_file_name, file)) {
    return stop_with(stop, ConsoleLine().text(open_failure_text).text(fit_text(connection_file_name, FILE_NAME_LENGTH)));
  }
  FreeFormatReader reader(file, std::string(trim_blanks(connection_file_name)));
  // Old contents are dropped before anything is read. After a later failure the count may be set
  // while the matrix is still empty, so the table is usable only when the function returns true.
  connections = CONNECTION_TABLE{};
  if (!reader.read(integer_item(connections.n_connections), "the number of rows")) return read_error(stop, reader);
  if (!check_count(stop, reader, "the number of rows", connections.n_connections, MAX_CONNECTIONS)) return false;
  // Rows are collected as they are read, so that a wrong, very large count ends at the end of the
  // file with a read error instead of reserving room for rows that are not there.
  std::vector<ConnectionRow> rows;
  for (int r = 1; r <= connections.n_connections; ++r) {
    ConnectionRow row{};
    const ReadItem items[] = {integer_item(row[0]), integer_item(row[1]), integer_item(row[2]),
                              integer_item(row[3]), integer_item(row[4]), integer_item(row[5])};
    if (!reader.read(items, "row " + std::to_string(r) + ": table_a table_b column_a column_b offset_a offset_b")) {
      return read_error(stop, reader);
    }
    if (!check_row(row, r, tables, n_residues, stop)) return false;
    rows.push_back(row);
  }
  connections.rows = Matrix<int>(static_cast<int>(rows.size()), 6);
  for (int r = 1; r <= connections.rows.rows(); ++r) {
    const ConnectionRow& row = rows[static_cast<std::size_t>(r - 1)];
    for (int c = 1; c <= 6; ++c) connections.rows(r, c) = row[static_cast<std::size_t>(c - 1)];
  }
  INDEX_CONNECTION_TABLE(connections);
  write_line(out, ConsoleLine()
                      .text("Finish reading connection table, which has")
                      .integer(connections.n_connections)
                      .text("rows"));
  return true;
}

Array<TABLE_PARTNERS> partners_of_rows(const Matrix<int>& rows, int n_connections) {
  // The smaller of the two keeps the loops inside the matrix when the count and the rows disagree.
  const int n = std::min(n_connections, rows.rows());
  int max_table = 0;
  for (int r = 1; r <= n; ++r) max_table = std::max({max_table, rows(r, TABLE_A), rows(r, TABLE_B)});
  Array<TABLE_PARTNERS> partners(max_table);
  // Slot keys per table: (partner table, partner step) in order of first appearance.
  std::vector<std::vector<std::pair<int, int>>> slot_keys(static_cast<std::size_t>(max_table) + 1);
  auto add = [&](int table, PARTNER_ROW row) {
    // Finds the slot by linear search and appends a new key at the end. Rows with keys (2, 1), (3,
    // 0), (2, 1) get slots 0, 1, 0, so the first and third share their outcomes.
    auto& keys = slot_keys[static_cast<std::size_t>(table)];
    const std::pair<int, int> key{row.partner_table, row.partner_step};
    std::size_t slot = 0;
    while (slot < keys.size() && keys[slot] != key) ++slot;
    if (slot == keys.size()) keys.push_back(key);
    row.slot = static_cast<int>(slot);
    partners(table).rows.push_back(row);
    partners(table).n_slots = static_cast<int>(keys.size());
  };
  for (int r = 1; r <= n; ++r) {
    const int table_a = rows(r, TABLE_A), table_b = rows(r, TABLE_B);
    const int d = rows(r, OFFSET_A) - rows(r, OFFSET_B);
    // Seen from the second table, the step changes sign and the columns swap. The row 1 2 1 3 0 -1
    // gives table 1 partner 2 with step 1 and columns 1, 3; table 2 gets partner 1 with step -1
    // and columns 3, 1.
    if (table_a >= 1) add(table_a, {table_b, d, rows(r, COLUMN_A), rows(r, COLUMN_B), rows(r, OFFSET_A), 0});
    // A row joining a table with itself is entered once, with step d, and gets no mirrored entry.
    if (table_b >= 1 && table_b != table_a) {
      add(table_b, {table_a, -d, rows(r, COLUMN_B), rows(r, COLUMN_A), rows(r, OFFSET_B), 0});
    }
  }
  return partners;
}

void INDEX_CONNECTION_TABLE(CONNECTION_TABLE& connections) {
  connections.partners = partners_of_rows(connections.rows, connections.n_connections);
  connections.indexed = true;
  // The new partner lists hold no filled slots, so the pointer to the tables behind the outcomes
  // is cleared until INDEX_PEAK_OUTCOMES runs again.
  connections.outcome_tables = nullptr;
}

namespace {

// Adds the outcomes of one row to its slot's, by the comparison the scoring of a cell makes:
// nothing when the partner's shift or the cell's own is absent, an edge when one of the two
// entries is empty, else good when the squared difference is below the sum of the squared
// tolerances, bad if not.
void add_row_outcomes(const SPECTRUM_TABLE& own, const SPECTRUM_TABLE& partner, const PARTNER_ROW& row,
                      SLOT_OUTCOMES& slot) {
  const int n_q = partner.n_peaks;
  const std::size_t stride = static_cast<std::size_t>(slot.stride);
  // The pointers are stepped by q - 1, which relies on the peaks of one column lying next to each
  // other in memory. With no peaks there is no first element to point at.
  const float* partner_shift = n_q > 0 ? &partner.shift(1, row.partner_column) : nullptr;
  const float* partner_tolerance = n_q > 0 ? &partner.tolerance(1, row.partner_column) : nullptr;
  // Entry 0 stands for no partner peak and peaks start at 1, matching the layout of the outcomes.
  // Entry 0 of the whole table, with both cells empty, gets no flag.
  std::vector<std::uint8_t> partner_present(stride, 1);
  for (int q = 1; q <= n_q; ++q) partner_present[static_cast<std::size_t>(q)] = !(partner_shift[q - 1] > ABSENT_SHIFT);
  for (int q = 1; q <= n_q; ++q) {  // no peak in the cell
    if (partner_present[static_cast<std::size_t>(q)]) slot.outcome[static_cast<std::size_t>(q)] |= SLOT_EDGE;
  }
  for (int p = 1; p <= own.n_peaks; ++p) {
    const float shift = own.shift(p, row.own_column);
    // Skips the edge flag too: a peak without a shift in this column adds nothing, even beside an
    // empty partner cell.
    if (shift > ABSENT_SHIFT) continue;
    const float tolerance = own.tolerance(p, row.own_column);
    std::uint8_t* outcomes = slot.outcome.data() + static_cast<std::size_t>(p) * stride;
    outcomes[0] |= SLOT_EDGE;  // no partner peak
    for (int q = 1; q <= n_q; ++q) {
      const float difference = shift - partner_shift[q - 1];
      const float U = difference * difference;
      const float V = tolerance * tolerance + partner_tolerance[q - 1] * partner_tolerance[q - 1];
      // With shifts 55.1 and 55.0 and tolerances of 0.3, U is about 0.01 and V about 0.18, so the
      // pair is good; at 56.0, U is about 0.81 and it is bad. Equality counts as bad.
      const std::uint8_t outcome = V > U ? SLOT_GOOD : SLOT_BAD;
      // Flags are merged, not overwritten, because several rows may share the slot: one byte can
      // carry good from one row and bad from another.
      outcomes[q] |= partner_present[static_cast<std::size_t>(q)] ? outcome : std::uint8_t{0};
    }
  }
}

// The bytes the outcomes of every slot would take (each slot counted once).
std::size_t outcome_bytes(const CONNECTION_TABLE& connections, const Array<SPECTRUM_TABLE>& tables) {
  std::size_t bytes = 0;
  for (int t = 1; t <= connections.partners.size() && t <= tables.size(); ++t) {
    const TABLE_PARTNERS& partners = connections.partners(t);
    std::vector<bool> counted(static_cast<std::size_t>(partners.n_slots), false);
    for (const PARTNER_ROW& row : partners.rows) {
      if (row.partner_table < 1 || row.partner_table > tables.size()) continue;
      if (counted[static_cast<std::size_t>(row.slot)]) continue;
      counted[static_cast<std::size_t>(row.slot)] = true;
      // Each side has one extra entry for the empty cell, so tables of 4 and 3 peaks take 5 * 4 =
      // 20 bytes.
      bytes += static_cast<std::size_t>(std::max(tables(t).n_peaks, 0) + 1) *
               static_cast<std::size_t>(std::max(tables(row.partner_table).n_peaks, 0) + 1);
    }
  }
  return bytes;
}

}  // namespace

void INDEX_PEAK_OUTCOMES(CONNECTION_TABLE& connections, const Array<SPECTRUM_TABLE>& tables, std::size_t max_bytes) {
  if (!connections.indexed) INDEX_CONNECTION_TABLE(connections);
  // Tested before any slot is allocated, so oversized tables cost no memory for outcomes.
  if (outcome_bytes(connections, tables) > max_bytes) return;  // scored from the shifts
  for (int t = 1; t <= connections.partners.size(); ++t) {
    TABLE_PARTNERS& partners = connections.partners(t);
    if (partners.rows.empty()) continue;
    if (t > tables.size()) return;  // no outcomes: scored from the shifts
    // Starting from fresh slots keeps a repeated call from adding to earlier row lists and flags.
    partners.slots.assign(static_cast<std::size_t>(partners.n_slots), SLOT_OUTCOMES{});
    for (std::size_t k = 0; k < partners.rows.size(); ++k) {
      const PARTNER_ROW& row = partners.rows[k];
      if (row.partner_table < 1 || row.partner_table > tables.size()) return;
      SLOT_OUTCOMES& slot = partners.slots[static_cast<std::size_t>(row.slot)];
      // An empty row list marks a slot not yet set up. Later rows of the slot have the same
      // partner table, so the stride holds for them too.
      if (slot.rows.empty()) {
        slot.partner_table = row.partner_table;
        slot.partner_step = row.partner_step;
        slot.stride = tables(row.partner_table).n_peaks + 1;
        // The byte for own peak p and partner peak q is at p * stride + q: with 3 partner peaks
        // the stride is 4, and p = 2, q = 1 is at 9.
        slot.outcome.assign(static_cast<std::size_t>(tables(t).n_peaks + 1) * static_cast<std::size_t>(slot.stride), 0);
      }
      slot.rows.push_back(static_cast<int>(k));
      add_row_outcomes(tables(t), tables(row.partner_table), row, slot);
    }
  }
  // Set last, once the slots are filled; the early returns above do not reach it. It keeps the
  // address of the caller's tables, which must therefore outlive its use, and later changes to
  // their shifts do not reach the stored outcomes.
  connections.outcome_tables = &tables;
}

}  // namespace orvelle
