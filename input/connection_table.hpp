#pragma once
// CONNECTION_TABLE and READ_CONNECTION_TABLE: which shift columns of which tables measure the
// same nucleus, and how the residues of the two peaks relate.

#include <cstddef>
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
// What the rows of one slot make of a pair of entries (the cell's peak, the partner's peak, 0 for
// none): a good, a bad and an edge flag, any of them together.
enum SlotOutcome : std::uint8_t { SLOT_GOOD = 1, SLOT_BAD = 2, SLOT_EDGE = 4 };

struct PARTNER_ROW {
  int partner_table = 0;
  int partner_step = 0;    // the partner cell is at residue + partner_step
  int own_column = 0;      // shift column of the cell's peak
  int partner_column = 0;  // shift column of the partner's peak
  int own_offset = 0;      // the cell's column measures residue + own_offset
  int slot = 0;            // 0-based number of (partner_table, partner_step) among the table's slots
};

// One slot of a table with the outcomes of its rows worked out for every pair of peaks.
struct SLOT_OUTCOMES {
  int partner_table = 0;
  int partner_step = 0;
  std::vector<int> rows;              // indices into TABLE_PARTNERS::rows
  std::vector<std::uint8_t> outcome;  // SlotOutcome flags of (own peak p, partner peak q) at p * stride + q
  int stride = 0;
};

struct TABLE_PARTNERS {
  std::vector<PARTNER_ROW> rows;  // in connection-table order
  int n_slots = 0;
  std::vector<SLOT_OUTCOMES> slots;  // derived by INDEX_PEAK_OUTCOMES, by slot number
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
// Works out, once, what every slot of the index makes of every pair of peaks of `tables`, so that
// scoring a cell looks the outcome up instead of comparing shifts. The tables must not
// change afterwards; the outcomes serve only these tables (by address). The outcomes grow with
// the product of the peak counts of each slot's two tables: when all of them would take more than
// `max_bytes`, none are made and every cell is scored from the shifts, with the same counts.
inline constexpr std::size_t MAX_OUTCOME_BYTES = std::size_t{256} << 20;
void INDEX_PEAK_OUTCOMES(CONNECTION_TABLE& connections, const Array<SPECTRUM_TABLE>& tables,
                         std::size_t max_bytes = MAX_OUTCOME_BYTES);
// The same for a table given by its rows alone (the first n_connections rows).
Array<TABLE_PARTNERS> partners_of_rows(const Matrix<int>& rows, int n_connections);

// Reads the table; every row must name tables and columns that exist, pair residues at most one
// apart and have offsets of at most `n_residues` either way. `open_failure_text` is the
// program's message for a file that cannot be opened.
bool READ_CONNECTION_TABLE(const std::string& connection_file_name, std::string_view open_failure_text,
                           const Array<SPECTRUM_TABLE>& tables, int n_residues, std::ostream& out,
                           CONNECTION_TABLE& connections, Stop& stop);

}  // namespace orvelle
