/*
 * Reads a control file and the input files it names into one InputSet. The order is fixed: the
 * control file gives the names, the sequence gives the residue count that the table reader takes,
 * and the connection table comes last because its reader takes the tables. Each reader reports
 * failure through a Stop, which stop_error turns into an exception.
 */
#include "export/input_set.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/text.hpp"
#include "input/control_file.hpp"
#include "input/sequence.hpp"

namespace orvelle::exporting {

namespace {

// Puts the file name in front unless the text already contains it, so a user can tell which input
// failed.
std::runtime_error stop_error(const Stop& stop, const std::string& file) {
  std::string text = stop.error_text.empty() ? stop.console_line : stop.error_text;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  const std::size_t start = text.find_first_not_of(' ');
  text = start == std::string::npos ? "" : text.substr(start);
  if (text.find(file) == std::string::npos) text = file + ": " + text;
  return std::runtime_error(text);
}

std::string trimmed(const std::string& name) { return std::string(trim_blanks(name)); }

RUN_PARAMETERS read_names(const std::string& control_file) {
  std::ifstream in(control_file);
  if (!in) throw std::runtime_error("cannot open the control file " + control_file + ": check the name");
  Stop stop;
  ControlFileReader reader(in, control_file, stop);
  RUN_PARAMETERS names;
  // The reads follow the order of the control file's lines; || stops at the first failure, and
  // `stop` then supplies the error text.
  if (!reader.skip_line("the title") || !reader.skip_line("the free line after the title") ||
      !READ_FILE_NAMES(reader, names)) {
    throw stop_error(stop, control_file);
  }
  names.sequence_file_name = trimmed(names.sequence_file_name);
  for (std::string& name : names.spectrum_file_names) name = trimmed(name);
  names.connection_file_name = trimmed(names.connection_file_name);
  names.initial_data_file_name = trimmed(names.initial_data_file_name);
  names.output_data_file_name = trimmed(names.output_data_file_name);
  names.output_tables_file_name = trimmed(names.output_tables_file_name);
  return names;
}

}  // namespace

// Needs the sequence and the tables already read, as it takes its counts from them.
consensus::SetShape InputSet::shape() const {
  consensus::SetShape shape{static_cast<int>(sequence.size()), {}};
  for (const SPECTRUM_TABLE& table : tables) shape.n_peaks.push_back(table.n_peaks);
  return shape;
}

// A relative name in the control file counts from that file's folder, not the working directory.
std::string InputSet::path_of(const std::string& name) const {
  const std::filesystem::path path(name);
  return path.is_absolute() ? name : (std::filesystem::path(folder) / path).string();
}

InputSet read_input_set(const std::string& control_file) {
  InputSet set;
  set.control_file = control_file;
  set.folder = std::filesystem::path(control_file).parent_path().string();
  set.names = read_names(control_file);
  std::ostringstream echo;  // the readers' console report; the export prints its own
  Stop stop;
  int n_residues = 0;
  const std::string sequence_path = set.path_of(set.names.sequence_file_name);
  if (!READ_SEQUENCE(sequence_path, echo, set.sequence, n_residues, stop)) throw stop_error(stop, sequence_path);
  // Makes sequence.size() equal the residue count, which shape() relies on.
  set.sequence.resize(static_cast<std::size_t>(n_residues));
  set.tables = Array<SPECTRUM_TABLE>(set.names.n_tables);
  for (int k = 1; k <= set.names.n_tables; ++k) {
    // Tables are numbered from 1, the names from 0: table 1 takes spectrum_file_names[0].
    const std::string path = set.path_of(set.names.spectrum_file_names[static_cast<std::size_t>(k - 1)]);
    if (!READ_SPECTRUM_TABLE(k, path, n_residues, echo, set.tables(k), stop)) throw stop_error(stop, path);
  }
  const std::string connections = set.path_of(set.names.connection_file_name);
  if (!READ_CONNECTION_TABLE(connections, "Fail to open connection table file: ", set.tables, echo, set.connections,
                             stop)) {
    throw stop_error(stop, connections);
  }
  return set;
}

}  // namespace orvelle::exporting
