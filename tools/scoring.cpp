/*
 * Reads the true assignment and a run's output into nested vectors, then compares the two residue
 * by residue. The truth has to be read first: its counts decide how the flat stream of result
 * numbers is cut into individuals and which peak numbers are accepted. Scoring then uses those
 * numbers as indices without checking them again. Tables, peaks and residues count from 1 in the
 * files and from 0 in the vectors, and a stored 0 means none.
 */
#include "tools/scoring.hpp"

#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>

namespace orvelle::tools {
namespace {

// The whole text has to be consumed, so "12x", "+3" and an empty text fail, as does a number too
// large for int.
bool parse_integer(std::string_view text, int& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

// Blank-, tab- or comma-separated words of a line.
std::vector<std::string> words_of(const std::string& line) {
  std::string spaced = line;
  for (char& c : spaced) {
    if (c == ',' || c == '\t' || c == '\r') c = ' ';
  }
  std::istringstream in(spaced);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Inverts the truth from the residue of each peak to the peak of each residue. With three
// residues, the peaks {2, 0, 1} give {3, 1, 0}. A residue may have one peak per table at most, or
// the later would overwrite the earlier; add_truth_row sees to that.
std::vector<std::vector<int>> true_peak_of_residue(const Truth& truth) {
  std::vector<std::vector<int>> true_peak(static_cast<std::size_t>(truth.n_tables),
                                          std::vector<int>(static_cast<std::size_t>(truth.n_residues), 0));
  for (std::size_t t = 0; t < truth.residue_of_peak.size(); ++t) {
    for (std::size_t p = 0; p < truth.residue_of_peak[t].size(); ++p) {
      const int r = truth.residue_of_peak[t][p];
      if (r > 0) true_peak[t][static_cast<std::size_t>(r - 1)] = static_cast<int>(p + 1);
    }
  }
  return true_peak;
}

bool add_truth_row(const std::vector<std::string>& words, Truth& truth, std::string& what) {
  int table = 0, peak = 0, residue = 0;
  if (words.size() != 3 || !parse_integer(words[0], table) || !parse_integer(words[1], peak) ||
      !parse_integer(words[2], residue)) {
    what = "three integers: table, peak, residue";
    return false;
  }
  if (table < 1 || table > truth.n_tables || residue < 0 || residue > truth.n_residues) {
    what = "a table in 1 to " + std::to_string(truth.n_tables) + " and a residue in 0 to " +
           std::to_string(truth.n_residues);
    return false;
  }
  std::vector<int>& peaks = truth.residue_of_peak[static_cast<std::size_t>(table - 1)];
  // A peak's number is not stored but follows from its place in the vector, so the rows of a table
  // must run 1, 2, 3 without gaps. Rows of different tables may alternate.
  if (peak != static_cast<int>(peaks.size()) + 1) {
    what = "peak " + std::to_string(peaks.size() + 1) + " of table " + std::to_string(table);
    return false;
  }
  for (const int other : peaks) {
    // Residue 0 may repeat, since a table can hold several noise peaks.
    if (residue > 0 && other == residue) {
      what = "at most one peak per residue and table (residue " + std::to_string(residue) + " is given twice)";
      return false;
    }
  }
  peaks.push_back(residue);
  return true;
}

}  // namespace

bool READ_TRUTH(const std::string& path, Truth& truth, std::string& error) {
  truth = Truth();
  std::ifstream file(path);
  if (!file) {
    error = "cannot open the truth file " + path;
    return false;
  }
  std::string line;
  int line_number = 0;
  bool have_sizes = false;
  while (std::getline(file, line)) {
    ++line_number;
    const std::vector<std::string> words = words_of(line);
    if (words.empty() || words.front().front() == '#') continue;
    std::string what;
    if (!have_sizes) {
      if (words.size() != 4 || words[0] != "residues" || words[2] != "tables" ||
          !parse_integer(words[1], truth.n_residues) || !parse_integer(words[3], truth.n_tables) ||
          truth.n_residues < 0 || truth.n_tables < 1) {
        error = path + ", line " + std::to_string(line_number) + ": expected \"residues N tables T\"";
        return false;
      }
      // Every table needs its empty list before the first row, because add_truth_row indexes this
      // vector by table number.
      truth.residue_of_peak.assign(static_cast<std::size_t>(truth.n_tables), {});
      have_sizes = true;
    } else if (!add_truth_row(words, truth, what)) {
      error = path + ", line " + std::to_string(line_number) + ": expected " + what;
      return false;
    }
  }
  if (!have_sizes) {
    error = path + ": the file ends where \"residues N tables T\" was expected";
    return false;
  }
  return true;
}

bool READ_RESULT(const std::string& path, const Truth& truth, std::vector<Individual>& individuals,
                 std::string& error) {
  individuals.clear();
  std::ifstream file(path);
  if (!file) {
    error = "cannot open the result data file " + path;
    return false;
  }
  std::vector<int> values;
  std::string line;
  int line_number = 0;
  bool have_title = false;
  while (std::getline(file, line)) {
    ++line_number;
    std::vector<std::string> words = words_of(line);
    if (words.empty()) continue;
    std::size_t first = 0;
    if (!have_title) {
      if (words.front().rfind("Output_data", 0) != 0) {
        error = path + ", line " + std::to_string(line_number) + ": expected the title Output_data";
        return false;
      }
      have_title = true;
      first = 1;
    }
    for (std::size_t k = first; k < words.size(); ++k) {
      int value = 0;
      if (!parse_integer(words[k], value)) {
        error = path + ", line " + std::to_string(line_number) + ": expected a peak number, found \"" + words[k] + "\"";
        return false;
      }
      // All numbers go into one flat list, so a record may be wrapped over several lines.
      values.push_back(value);
    }
  }
  const std::size_t per_individual = static_cast<std::size_t>(truth.n_residues) * static_cast<std::size_t>(truth.n_tables);
  // The zero test has to precede the remainder. With 2 tables and 100 residues an individual takes
  // 200 numbers: 600 make three individuals, 650 are refused.
  if (!have_title || per_individual == 0 || values.empty() || values.size() % per_individual != 0) {
    error = path + ": expected the title Output_data and " + std::to_string(truth.n_tables) + " records of " +
            std::to_string(truth.n_residues) + " peak numbers per individual, found " + std::to_string(values.size()) +
            " numbers";
    return false;
  }
  std::size_t next = 0;
  // The count is a whole multiple of per_individual, so the inner loops do not read past the end.
  while (next < values.size()) {
    Individual individual(static_cast<std::size_t>(truth.n_tables));
    for (std::size_t t = 0; t < individual.size(); ++t) {
      const int n_peaks = static_cast<int>(truth.residue_of_peak[t].size());
      for (int r = 1; r <= truth.n_residues; ++r) {
        const int p = values[next++];
        // SCORE_INDIVIDUAL uses p - 1 as an index into the table's peaks, hence the range check. A
        // failure here leaves the individuals completed so far in the output vector.
        if (p < 0 || p > n_peaks) {
          error = path + ": individual " + std::to_string(individuals.size() + 1) + ", table " + std::to_string(t + 1) +
                  ", residue " + std::to_string(r) + ": peak " + std::to_string(p) + " is outside 0 to " +
                  std::to_string(n_peaks);
          return false;
        }
        individual[t].push_back(p);
      }
    }
    individuals.push_back(std::move(individual));
  }
  return true;
}

IndividualScore SCORE_INDIVIDUAL(const Truth& truth, const Individual& individual) {
  const std::vector<std::vector<int>> true_peak = true_peak_of_residue(truth);
  IndividualScore score;
  for (const std::vector<int>& peaks : truth.residue_of_peak) {
    for (const int r : peaks) score.true_peaks += r > 0 ? 1 : 0;
  }
  for (std::size_t r = 0; r < static_cast<std::size_t>(truth.n_residues); ++r) {
    bool has_peaks = false, right = true, empty = true;
    for (std::size_t t = 0; t < true_peak.size(); ++t) {
      const int placed = individual[t][r];
      has_peaks = has_peaks || true_peak[t][r] != 0;
      right = right && placed == true_peak[t][r];
      empty = empty && placed == 0;
      if (placed == 0) continue;
      // A peak placed at several residues is counted at each of them: as right where its true
      // residue is, as wrong elsewhere.
      if (truth.residue_of_peak[t][static_cast<std::size_t>(placed - 1)] == static_cast<int>(r + 1)) {
        ++score.peaks_right;
      } else {
        ++score.peaks_wrong;
      }
    }
    // This skip comes after the peak counts, so a peak put on a residue without true peaks still
    // adds to peaks_wrong, while the residue stays out of the residue counts.
    if (!has_peaks) continue;
    ++score.residues_with_peaks;
    score.residues_right += right ? 1 : 0;
    score.residues_empty += empty ? 1 : 0;
  }
  return score;
}

int BEST_INDIVIDUAL(const std::vector<IndividualScore>& scores) {
  int best = -1;
  for (std::size_t k = 0; k < scores.size(); ++k) {
    if (best < 0) {
      best = 0;
      continue;
    }
    const IndividualScore& b = scores[static_cast<std::size_t>(best)];
    const IndividualScore& s = scores[k];
    // Both comparisons are strict, so a tie keeps the earlier individual: residues and peaks right
    // of (10, 30), (12, 25), (12, 25) give position 1.
    if (s.residues_right > b.residues_right || (s.residues_right == b.residues_right && s.peaks_right > b.peaks_right)) {
      best = static_cast<int>(k);
    }
  }
  return best;
}

}  // namespace orvelle::tools
