#pragma once
// CONNECTION_TABLE and READ_CONNECTION_TABLE: which shift columns of which tables measure the
// same nucleus, and how the residues of the two peaks relate.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "common/array.hpp"
#include "common/matrix.hpp"
#include "common/stop.hpp"
#include "input/spectrum_table.hpp"

namespace orvelle {

// Columns of a connection row.
enum ConnectionColumn { TABLE_A = 1, TABLE_B, COLUMN_A, COLUMN_B, OFFSET_A, OFFSET_B };

// One connection row as seen from a cell of one of its tables. A row that joins a table with
// itself is seen from its a side only.
// What one row makes of a pair of entries (the cell's peak, the partner's peak, 0 for none).
enum RowOutcome : std::uint8_t { ROW_NOTHING = 0, ROW_GOOD = 1, ROW_BAD = 2, ROW_EDGE = 3 };

struct PARTNER_ROW {
  int partner_table = 0;
  int partner_step = 0;    // the partner cell is at residue + partner_step
  int own_column = 0;      // shift column of the cell's peak
  int partner_column = 0;  // shift column of the partner's peak
  int own_offset = 0;      // the cell's column measures residue + own_offset
  int slot = 0;            // 0-based number of (partner_table, partner_step) among the table's slots
  // Derived by INDEX_PEAK_OUTCOMES: the outcome of (own peak p, partner peak q) at
  // p * outcome_stride + q, for p and q from 0.
  std::vector<std::uint8_t> outcome;
  int outcome_stride = 0;
};

struct TABLE_PARTNERS {
  std::vector<PARTNER_ROW> rows;  // in connection-table order
  int n_slots = 0;
};

struct CONNECTION_TABLE {
  int n_connections = 0;
  Matrix<int> rows;  // n_connections x 6
  // Derived by INDEX_CONNECTION_TABLE: for every table named by a row, the rows that concern it.
  Array<TABLE_PARTNERS> partners;
  bool indexed = false;
  // The spectrum tables the rows' outcomes were worked out from (none yet: nullptr).
  const Array<SPECTRUM_TABLE>* outcome_tables = nullptr;
};

// Works out, once, the rows that concern each table with their partner offsets and slots.
void INDEX_CONNECTION_TABLE(CONNECTION_TABLE& connections);
// Works out, once, the outcome of every row of the index for every pair of peaks of `tables`, so
// that scoring a cell looks the outcome up instead of comparing shifts. The tables must not
// change afterwards; the outcomes serve only these tables (by address).
void INDEX_PEAK_OUTCOMES(CONNECTION_TABLE& connections, const Array<SPECTRUM_TABLE>& tables);
// The same for a table given by its rows alone (the first n_connections rows).
Array<TABLE_PARTNERS> partners_of_rows(const Matrix<int>& rows, int n_connections);

// Reads the table; every row must name tables and columns that exist and pair residues at
// most one apart. `open_failure_text` is the program's message for a file that cannot be opened.
bool READ_CONNECTION_TABLE(const std::string& connection_file_name, std::string_view open_failure_text,
                           const Array<SPECTRUM_TABLE>& tables, std::ostream& out,
                           CONNECTION_TABLE& connections, Stop& stop);

}  // namespace orvelle
