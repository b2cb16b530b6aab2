#pragma once
// The result data file: the title "Output_data", then one record of n_residues peak numbers per
// individual and table, individual by individual in the final order. A later run of any
// program can start from it.

#include <string>

#include "model/assignment.hpp"

namespace orvelle {

std::string result_file_text(const Array<ASSIGNMENT>& GROUP, int group_size, int n_residues, int n_tables);

// Writes the file whole; false (with `error` naming the file) when it cannot be written.
bool WRITE_RESULT_FILE(const std::string& output_data_file_name, const Array<ASSIGNMENT>& GROUP, int group_size,
                       int n_residues, int n_tables, std::string& error);

}  // namespace orvelle
