#pragma once
// The whole export: the input set, the spin-system file and the runs read and checked, the
// consensus formed, and every output (consensus, NEF, NMR-STAR, Sparky lists, report, pinned set)
// written into a temporary folder that is renamed into place at the end.

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "consensus/consensus.hpp"

namespace orvelle::exporting {

inline constexpr const char* kExportVersion = "1.0";

struct ExportOptions {
  std::string control_file;
  std::vector<std::string> result_files;
  std::string out_folder;
  std::optional<std::string> spin_system_file;  // default: spin_systems.txt beside the control file
  std::optional<consensus::Confidence> pin;     // high or medium
  consensus::Thresholds thresholds;
  std::string title;
};

// The files of the export by name relative to the output folder. Throws std::runtime_error
// naming the file when an input cannot be read or does not belong to the set.
std::map<std::string, std::string> export_files(const ExportOptions& options, std::ostream& out);

// Writes the files into a temporary folder beside `folder` and renames it to `folder`, replacing
// an earlier one; on failure nothing is left behind and std::runtime_error names the file.
void write_folder_whole(const std::string& folder, const std::map<std::string, std::string>& files);

// Runs the export and reports where every file went. Exit status 0, 2 for an input that cannot
// be read or does not fit, 1 for an output that cannot be written.
int run_export(const ExportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace orvelle::exporting
