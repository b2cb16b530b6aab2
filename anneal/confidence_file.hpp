#pragma once
// The per-residue confidence file of orvelle_anneal: for every residue and table, the peak of the
// best assignment there, how often the sampling after the cooling found that peak there, and the
// most frequent alternatives. Read back by the export.

#include <iosfwd>
#include <string>
#include <vector>

namespace orvelle::anneal {

// The class thresholds on a residue's share (the lowest share over its tables) that the export
// starts from: high from kHighShare on (with further conditions, consensus/consensus.hpp), medium
// from kMediumShare on, low below. kHighShare was chosen on the consensus of three runs of
// simulated sets (see the anneal chapter of the manual, "How far the shares can be trusted").
inline constexpr double kHighShare = 0.99;
inline constexpr double kMediumShare = 0.70;

// Alternatives written per entry, and the least share an alternative needs to be written.
inline constexpr int kMaxAlternatives = 3;
inline constexpr double kMinAlternativeShare = 0.01;

struct PeakShare {
  int peak = 0;  // 0: no peak
  double share = 0.0;
  friend bool operator==(const PeakShare&, const PeakShare&) = default;
};

struct ConfidenceEntry {
  int residue = 0;
  int table = 0;
  int best_peak = 0;  // the best assignment's peak here, 0 for none
  double share = 0.0;  // the sampled share of best_peak
  std::vector<PeakShare> alternatives;  // best first, at most kMaxAlternatives
  friend bool operator==(const ConfidenceEntry&, const ConfidenceEntry&) = default;
};

struct Confidence {
  bool calibrated = true;  // the likelihood at temperature 1; false for the score
  long long sampling_sweeps = 0;
  double temperature = 1.0;
  int n_residues = 0;
  int n_tables = 0;
  std::vector<ConfidenceEntry> entries;  // residue by residue, tables in order within a residue
  friend bool operator==(const Confidence&, const Confidence&) = default;
};

// The name of the confidence file of a result data file: the stem with "_confidence.txt"
// (result_anneal.txt -> result_anneal_confidence.txt), in the same folder.
std::string confidence_file_name(const std::string& result_file_name);

// The file's text; shares with four decimals.
std::string format_confidence(const Confidence& confidence);
void write_confidence(std::ostream& out, const Confidence& confidence);

// Reads the text of a confidence file. Throws std::runtime_error naming `file_name`, the line and
// what was expected there.
Confidence parse_confidence(std::istream& in, const std::string& file_name);
Confidence read_confidence_file(const std::string& file_name);

// The lowest share over the tables of every residue (index residue - 1).
std::vector<double> residue_shares(const Confidence& confidence);

}  // namespace orvelle::anneal
