#pragma once
// The starting group read from the result data file of an earlier run.

#include <iosfwd>
#include <string>

#include "common/stop.hpp"
#include "input/run_parameters.hpp"
#include "input/spectrum_table.hpp"
#include "model/assignment.hpp"

namespace orvelle {

// Whether a result file's title passes the program's test: the hybrid program and the anneal
// accept any token that begins with "Output_data", the pure program only "Output_data" itself.
bool initial_title_accepted(Program program, const std::string& title);

// Reads group_size x n_tables records of n_residues peak numbers into GROUP. Every value must be
// 0 or a peak of its table.
bool READ_INITIAL_DATA_FILE(Program program, const std::string& initial_data_file_name,
                            const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables, int group_size,
                            std::ostream& out, RUN_COLLECTIONS& run, Stop& stop);

// One warning line per table whose start entries (in any individual) stand where their peak is
// not a candidate, use a peak beyond its capacity, or replace a pre-assigned peak. The entries
// stay as they are: the run starts from them. (The searches' own crossovers may use a peak
// beyond its capacity, so a result of the same tables can show such uses.)
void REPORT_START_CONFLICTS(const std::string& source, const Array<SPECTRUM_TABLE>& tables, const RUN_COLLECTIONS& run,
                            int group_size, int n_residues, int n_tables, std::ostream& out);

}  // namespace orvelle
