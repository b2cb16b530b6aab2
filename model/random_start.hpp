#pragma once
// The random starting group: every individual drawn among its residues' candidates.

#include <string>

#include "common/random_stream.hpp"
#include "input/spectrum_table.hpp"
#include "model/assignment.hpp"

namespace orvelle {

// Whether the initial data file name asks for a random start ("NULL", "Null" or "null").
bool is_random_start(const std::string& initial_data_file_name);

// Draws every individual of the group among its residues' candidates.
void INITIALIZE_RANDOMLY(const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables, int group_size,
                         RandomStream& random, RUN_COLLECTIONS& run);

}  // namespace orvelle
