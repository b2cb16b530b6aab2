#pragma once
// The atom of every table column for a set made by hand (no spin-system file): the nucleus from
// the column's shifts, the residue offset from the connection table, CA and CB apart by their mean.

#include <string>
#include <vector>

#include "input/connection_table.hpp"
#include "input/spectrum_table.hpp"

namespace orvelle::exporting {

// Per table the column names in the spin-system file's form (`H`, `N`, `CA`, `CB`, `C`, `CA-1`,
// ...); an empty name where the column's atom cannot be told (no shift, an offset above 0).
std::vector<std::vector<std::string>> infer_table_columns(const Array<SPECTRUM_TABLE>& tables,
                                                          const CONNECTION_TABLE& connections);

// The shifts of every table ([table][row - 1][column - 1]) as doubles.
std::vector<std::vector<std::vector<double>>> table_shifts(const Array<SPECTRUM_TABLE>& tables);

}  // namespace orvelle::exporting
