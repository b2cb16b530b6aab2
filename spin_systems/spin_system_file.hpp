#pragma once
// The spin-system file (docs/spin-system-file.md): which input peaks every table row was made
// from. Written by the preparation, read by the export.

#include <string>
#include <vector>

namespace orvelle::spin_systems {

struct ListRecord {
  int list = 0;
  std::string format, name, experiment;
  std::vector<std::string> nuclei;  // per dimension: H, N or C
  std::string path;                 // as written (relative to the file's folder unless absolute)
};

struct TableRecord {
  int table = 0;
  std::string file;
  std::vector<std::string> columns;  // H, N, CA, CB, C, CA-1, CB-1, C-1
};

struct SystemRecord {
  int system = 0;
  double h = 0.0, n = 0.0;
  std::string status;  // complete, partial, ambiguous
};

struct RowRecord {
  int table = 0, row = 0, system = 0;
};

struct ShiftRecord {
  int table = 0, row = 0, column = 0, list = 0, peak = 0;
};

struct PeakRecord {
  int list = 0, peak = 0, line = 0;
  std::string id;    // "." for none
  std::string role;  // root, attached, sidechain, unattached, ambiguous
  int system = 0;
};

struct LabelRecord {
  int list = 0, peak = 0;
  std::vector<std::string> labels;  // chain:sequence_code:residue_name:atom per dimension
};

struct SpinSystemFile {
  int first_residue_number = 1;
  std::string sequence;  // one-letter codes
  std::vector<ListRecord> lists;
  std::vector<TableRecord> tables;
  std::vector<SystemRecord> systems;
  std::vector<RowRecord> rows;
  std::vector<ShiftRecord> shifts;
  std::vector<PeakRecord> peaks;
  std::vector<LabelRecord> labels;
};

// Writes the file under a temporary name and renames it into place; throws std::runtime_error
// naming the file when it cannot be written.
void write_spin_system_file(const std::string& path, const SpinSystemFile& file);

// Reads the file; throws std::runtime_error naming the file, the line and what was expected.
SpinSystemFile read_spin_system_file(const std::string& path);

}  // namespace orvelle::spin_systems
