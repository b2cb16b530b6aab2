#pragma once
// The starting group read from the result data file of an earlier run.

#include <iosfwd>
#include <string>

#include "common/stop.hpp"
#include "input/run_parameters.hpp"
#include "input/spectrum_table.hpp"
#include "model/assignment.hpp"

namespace orvelle {

// Whether a result file's title passes the program's test: the hybrid program accepts any token
// that begins with "Output_data", the pure program only "Output_data" itself.
bool initial_title_accepted(Program program, const std::string& title);

// Reads group_size x n_tables records of n_residues peak numbers into GROUP. Every value must be
// 0 or a peak of its table.
bool READ_INITIAL_DATA_FILE(Program program, const std::string& initial_data_file_name,
                            const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables, int group_size,
                            std::ostream& out, RUN_COLLECTIONS& run, Stop& stop);

}  // namespace orvelle
