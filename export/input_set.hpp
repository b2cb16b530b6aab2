#pragma once
// The input set an export works on, read from a control file of any of the three programs
// through the programs' own readers: the sequence, the tables and the connection table.

#include <string>
#include <vector>

#include "consensus/run_results.hpp"
#include "input/connection_table.hpp"
#include "input/run_parameters.hpp"
#include "input/spectrum_table.hpp"

namespace orvelle::exporting {

struct InputSet {
  std::string control_file;
  std::string folder;     // the control file's folder; the names it holds are relative to it
  RUN_PARAMETERS names;   // the file names as the control file gives them (trimmed)
  std::string sequence;   // one code per residue
  Array<SPECTRUM_TABLE> tables;
  CONNECTION_TABLE connections;
  consensus::SetShape shape() const;
  // A name of the control file as a path: relative names are taken from the control file's folder.
  std::string path_of(const std::string& name) const;
};

// Reads the control file's names (title and free line, then the block every control file
// holds) and the files they name. Throws std::runtime_error with the readers' message, which
// names the file, the line and what was expected.
InputSet read_input_set(const std::string& control_file);

}  // namespace orvelle::exporting
