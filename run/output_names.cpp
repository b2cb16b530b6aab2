#include "run/output_names.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include "common/text.hpp"
#include "run/table_files.hpp"
#include "model/random_start.hpp"

namespace orvelle {

namespace {

struct NamedFile {
  std::string role;  // "the sequence file", ...
  std::string path;
};

// Whether two names reach the same file: the same existing file, or (when one does not exist
// yet) the same place once links and dots are resolved.
bool same_file(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;  // a missing name is reported where it is used
  std::error_code error;
  if (std::filesystem::exists(a, error) && std::filesystem::exists(b, error)) {
    return std::filesystem::equivalent(a, b, error);
  }
  const auto place_a = std::filesystem::weakly_canonical(a, error);
  if (error) return a == b;
  const auto place_b = std::filesystem::weakly_canonical(b, error);
  if (error) return a == b;
  return place_a == place_b;
}

std::string trimmed(const std::string& name) { return std::string(trim_blanks(name)); }

std::vector<NamedFile> input_files(const RUN_PARAMETERS& p) {
  std::vector<NamedFile> inputs;
  if (!trimmed(p.control_file_name).empty()) inputs.push_back({"the control file", trimmed(p.control_file_name)});
  inputs.push_back({"the sequence file", trimmed(p.sequence_file_name)});
  for (std::size_t k = 0; k < p.spectrum_file_names.size(); ++k) {
    inputs.push_back({"spectrum file " + std::to_string(k + 1), trimmed(p.spectrum_file_names[k])});
  }
  inputs.push_back({"the connection table file", trimmed(p.connection_file_name)});
  return inputs;
}

bool clash(Stop& stop, const NamedFile& output, const NamedFile& other) {
  return stop_with_error(stop, output.role + " " + output.path + " is the same file as " + other.role + " " +
                                   other.path + ": give every output a name of its own in the control file");
}

}  // namespace

bool CHECK_OUTPUT_NAMES(const RUN_PARAMETERS& p, int n_table_files, Stop& stop) {
  std::vector<NamedFile> outputs{{"the result data file", trimmed(p.output_data_file_name)}};
  for (int k = 1; k <= n_table_files; ++k) {
    outputs.push_back({"table file " + std::to_string(k), trimmed(table_file_name(p.output_tables_file_name, k))});
  }
  const std::vector<NamedFile> inputs = input_files(p);
  const bool random_start = is_random_start(p.initial_data_file_name);
  const NamedFile start{"the initial data file", trimmed(p.initial_data_file_name)};
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const NamedFile& output = outputs[i];
    for (const NamedFile& input : inputs) {
      if (same_file(output.path, input.path)) return clash(stop, output, input);
    }
    // The result data file may replace the start it was read from; a table file may not.
    if (i > 0 && !random_start && same_file(output.path, start.path)) return clash(stop, output, start);
    // Table files differ from each other by their numbers; each is compared with the result.
    if (i > 0 && same_file(output.path, outputs[0].path)) return clash(stop, output, outputs[0]);
  }
  return true;
}

}  // namespace orvelle
