/*
 * Loads one run for the consensus and refuses it when it does not fit the set. read_run reads the
 * result file first, derives the confidence file's name from the same path and adds the shares if
 * that file exists. Both readers compare the sizes with the SetShape before they index by table or
 * residue, and both pass each peak through check_peak. Every misfit leaves as a std::runtime_error
 * that starts with the path.
 */
#include "consensus/run_results.hpp"

#include "anneal/confidence_file.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvelle::consensus {

namespace {

std::runtime_error file_error(const std::string& path, int line, const std::string& what) {
  return std::runtime_error(line > 0 ? path + ", line " + std::to_string(line) + ": " + what : path + ": " + what);
}

std::ifstream open_input(const std::string& path, const std::string& what) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + what + " " + path + ": check the name and the permissions");
  return in;
}

// The integers of a line; nullopt when a word is not an integer.
std::optional<std::vector<int>> integers_of(const std::string& line) {
  std::istringstream words(line);
  std::vector<int> values;
  std::string word;
  while (words >> word) {
    std::size_t used = 0;
    try {
      // stoi throws both for a word that does not start with a number and for one that overflows
      // an int; either makes the whole line unreadable.
      values.push_back(std::stoi(word, &used));
    } catch (const std::exception&) {
      return std::nullopt;
    }
    // stoi stops quietly at the first foreign character: "12x" yields 12 with used at 2 of 3, so
    // the lengths must be compared.
    if (used != word.size()) return std::nullopt;
  }
  return values;
}

// The carriage return counts as blank, so empty lines of a file with Windows line ends are skipped
// too.
bool is_blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

// Here `table` counts from 0 and `residue` from 1, so only the table is raised by one in the
// message. Peak 0 passes, since it means that no peak is placed.
void check_peak(const std::string& path, int line, const SetShape& shape, int table, int residue, int peak) {
  const int n_peaks = shape.n_peaks[static_cast<std::size_t>(table)];
  if (peak < 0 || peak > n_peaks) {
    throw file_error(path, line,
                     "peak " + std::to_string(peak) + " at residue " + std::to_string(residue) + " of table " +
                         std::to_string(table + 1) + " does not exist (the table has " + std::to_string(n_peaks) +
                         " peaks); is this a result of another set?");
  }
}

struct NumberedLine {
  int number = 0;
  std::string text;
};

// Blank lines are dropped but still counted, so the numbers in error messages match what an editor
// shows.
std::vector<NumberedLine> data_lines(std::istream& in) {
  std::vector<NumberedLine> lines;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    if (!is_blank(text)) lines.push_back({number, text});
  }
  return lines;
}

}  // namespace

RunResult read_result_file(const std::string& path, const SetShape& shape) {
  std::ifstream in = open_input(path, "result data file");
  const std::vector<NumberedLine> lines = data_lines(in);
  if (lines.empty() || lines.front().text.find("Output_data") == std::string::npos) {
    throw file_error(path, lines.empty() ? 1 : lines.front().number,
                     "expected the title Output_data of a result data file");
  }
  const std::size_t n_tables = shape.n_peaks.size();
  const std::size_t n_value_lines = lines.size() - 1;
  // The test for zero tables must come first, because the remainder by zero is undefined. With 3
  // tables, 12 lines pass as 4 individuals and 13 lines are refused.
  if (n_tables == 0 || n_value_lines == 0 || n_value_lines % n_tables != 0) {
    throw std::runtime_error(path + ": " + std::to_string(n_value_lines) + " assignment lines are not a multiple of " +
                             std::to_string(n_tables) + " tables; is this a result of another set?");
  }
  RunResult result{path, {}, std::nullopt};
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const NumberedLine& line = lines[i];
    const auto values = integers_of(line.text);
    if (!values) throw file_error(path, line.number, "expected whole peak numbers");
    if (values->size() != static_cast<std::size_t>(shape.n_residues)) {
      throw file_error(path, line.number,
                       "expected " + std::to_string(shape.n_residues) + " peak numbers (one per residue), found " +
                           std::to_string(values->size()) + "; is this a result of another set?");
    }
    // Lines run through the tables of one individual before the next begins: with 3 tables, i = 5
    // gives 4 % 3 = 1, the second table of the second individual.
    const int table = static_cast<int>((i - 1) % n_tables);
    for (std::size_t r = 0; r < values->size(); ++r) {
      check_peak(path, line.number, shape, table, static_cast<int>(r) + 1, (*values)[r]);
    }
    // Only the first individual is kept, yet the lines of the others are checked as well, so a
    // misfit further down still rejects the file.
    if (i <= n_tables) result.best.push_back(*values);
  }
  return result;
}

RunConfidence read_confidence_file(const std::string& path, const SetShape& shape) {
  const anneal::Confidence file = anneal::read_confidence_file(path);
  // The shares below are sized from the set and indexed by the file's entries, so the two shapes
  // must be equal before any entry is stored.
  if (file.n_residues != shape.n_residues || file.n_tables != static_cast<int>(shape.n_peaks.size())) {
    throw std::runtime_error(path + ": the file has " + std::to_string(file.n_residues) + " residues and " +
                             std::to_string(file.n_tables) + " tables, the set " + std::to_string(shape.n_residues) +
                             " and " + std::to_string(shape.n_peaks.size()) +
                             "; is this the confidence of another set?");
  }
  RunConfidence run{path, std::vector<std::vector<std::map<int, double>>>(
                              shape.n_peaks.size(),
                              std::vector<std::map<int, double>>(static_cast<std::size_t>(shape.n_residues)))};
  for (const anneal::ConfidenceEntry& entry : file.entries) {
    auto& shares = run.shares[static_cast<std::size_t>(entry.table - 1)][static_cast<std::size_t>(entry.residue - 1)];
    check_peak(path, 0, shape, entry.table - 1, entry.residue, entry.best_peak);
    // Only peaks named by the entry get a key, so a missing key means that no share was recorded.
    // An alternative that names the best peak again replaces its share and does not add to it.
    shares[entry.best_peak] = entry.share;
    for (const anneal::PeakShare& alternative : entry.alternatives) {
      check_peak(path, 0, shape, entry.table - 1, entry.residue, alternative.peak);
      shares[alternative.peak] = alternative.share;
    }
  }
  return run;
}

RunResult read_run(const std::string& result_path, const SetShape& shape) {
  RunResult run = read_result_file(result_path, shape);
  const std::string confidence = anneal::confidence_file_name(result_path);
  // Without a confidence file the optional stays empty and the run is still valid; a file that
  // exists but does not fit makes the whole read throw.
  if (std::filesystem::exists(confidence)) run.confidence = read_confidence_file(confidence, shape);
  return run;
}

}  // namespace orvelle::consensus
