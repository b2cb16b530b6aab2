#pragma once
// CONNECTION_TABLE and READ_CONNECTION_TABLE: which shift columns of which tables measure the
// same nucleus, and how the residues of the two peaks relate.

#include <iosfwd>
#include <string>
#include <string_view>

#include "common/array.hpp"
#include "common/matrix.hpp"
#include "common/stop.hpp"
#include "input/spectrum_table.hpp"

namespace orvelle {

// Columns of a connection row.
enum ConnectionColumn { TABLE_A = 1, TABLE_B, COLUMN_A, COLUMN_B, OFFSET_A, OFFSET_B };

struct CONNECTION_TABLE {
  int n_connections = 0;
  Matrix<int> rows;  // n_connections x 6
};

// Reads the table; every row must name tables and columns that exist and pair residues at
// most one apart. `open_failure_text` is the program's message for a file that cannot be opened.
bool READ_CONNECTION_TABLE(const std::string& connection_file_name, std::string_view open_failure_text,
                           const Array<SPECTRUM_TABLE>& tables, std::ostream& out,
                           CONNECTION_TABLE& connections, Stop& stop);

}  // namespace orvelle
