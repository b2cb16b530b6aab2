#pragma once
// The input set of the three programs made from grouped spin systems: sequence, spectrum tables,
// connection table, control and answer files, the spin-system file and the summary; and its
// writing into a folder that appears whole or not at all.

#include <optional>
#include <string>
#include <vector>

#include "formats/sequence.hpp"
#include "spin_systems/grouping.hpp"
#include "spin_systems/spin_system_file.hpp"

namespace orvelle::prepare {

struct PrepareOptions {
  std::string title;          // text after the title word of the control files
  int seed = 12345;           // the seed of the answer files
  bool keep_assignments = false;  // pre-assign spin systems whose peaks carry an assignment
};

// One table row: a spin system's shifts in the table's columns and the peaks behind each.
struct TableRow {
  int system = 0;  // 0-based
  std::vector<std::optional<double>> shift;
  std::vector<std::vector<spin_systems::PeakRef>> sources;
  std::string label;
};

struct Table {
  std::string file, description;
  std::vector<std::string> columns;  // H, N, CA, CB, C, CA-1, CB-1, C-1
  std::vector<double> tolerance;     // per column
  std::vector<TableRow> rows;
};

struct OutputFile {
  std::string name, text;
};

struct InputSet {
  std::vector<Table> tables;
  std::vector<OutputFile> files;  // every file but spin_systems.txt
  spin_systems::SpinSystemFile spin_systems;
  int preassigned_systems = 0;
};

// Makes the set. Throws std::runtime_error with a message the user can act on when the
// sequence is empty or longer than the programs take, or a kept assignment lies outside it.
InputSet make_input_set(const formats::Sequence& sequence, const std::vector<spin_systems::SpectrumInput>& spectra,
                        const spin_systems::Grouping& grouping, const PrepareOptions& options);

// Writes the set (and `summary` as summary.txt) into a temporary folder beside `folder` and
// renames it into place. An existing non-empty folder is refused unless `force`, then replaced.
// Throws std::runtime_error naming the folder; a failed write leaves nothing behind.
void write_input_set(const std::string& folder, const InputSet& set, const std::string& summary, bool force);

}  // namespace orvelle::prepare
