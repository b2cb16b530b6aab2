#pragma once
// The runs a consensus is formed from: the best assignment of each result data file, checked
// against the set's shape, and the sampled shares of its confidence file where there is one.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvelle::consensus {

// What every result file of one set must fit: its residues and the peaks of every table.
struct SetShape {
  int n_residues = 0;
  std::vector<int> n_peaks;  // per table, control-file order
};

// The sampled shares of one run at every residue and table: peak -> share (peak 0 = no peak).
struct RunConfidence {
  std::string file;
  std::vector<std::vector<std::map<int, double>>> shares;  // [table][residue - 1]
};

struct RunResult {
  std::string file;
  std::vector<std::vector<int>> best;  // [table][residue - 1]: the peak of individual 1, 0 for none
  std::optional<RunConfidence> confidence;
};

// Reads individual 1 of a result data file. Throws std::runtime_error naming the file (and the
// line) when it does not belong to the set: a line count that is not a multiple of the table
// count, a line with another number of values than residues, a peak that is not in its table.
RunResult read_result_file(const std::string& path, const SetShape& shape);

// Reads a confidence file written beside a result; throws std::runtime_error naming the file (and
// the line) when it cannot be read or does not fit the set.
RunConfidence read_confidence_file(const std::string& path, const SetShape& shape);

// Reads the result file and its confidence file (`<stem>_confidence.txt` beside it) where one exists.
RunResult read_run(const std::string& result_path, const SetShape& shape);

}  // namespace orvelle::consensus
