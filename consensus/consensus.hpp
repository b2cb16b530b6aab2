#pragma once
// The consensus of several runs: per residue and table the peak most supported across the runs'
// best assignments and sampled shares, the share of that support and its confidence class.

#include <iosfwd>
#include <string>
#include <vector>

#include "anneal/confidence_file.hpp"
#include "common/array.hpp"
#include "consensus/run_results.hpp"
#include "input/connection_table.hpp"
#include "input/spectrum_table.hpp"

namespace orvelle::consensus {


enum class Confidence { high, medium, low, none };

// The high class asks for more than the share (see the export chapter of the manual for how these
// were measured): the residue must hold a peak in every table, sit in a stretch of at least
// kHighStretch residues joined by good sequential links and in a run of at least kHighRun
// consecutive residues with a share of at least kRunShare, and at least kSettledShare of the
// residues within kSettledWindow positions either side (but the first and the prolines) must reach
// the high share. A region where fewer do has not
// settled (its runs disagree or the search is stuck there), and agreement in it is no proof.
inline constexpr int kHighStretch = 1;
inline constexpr int kHighRun = 5;
inline constexpr double kRunShare = 0.9;
inline constexpr int kSettledWindow = 30;
inline constexpr double kSettledShare = 0.7;

struct Thresholds {
  double high = anneal::kHighShare;
  double medium = anneal::kMediumShare;
  int high_stretch = kHighStretch;
  double settled = kSettledShare;  // least settled fraction around a high residue
  int high_run = kHighRun;
  int window = kSettledWindow;     // residues either side counted for the settled fraction
  bool every_table = true;         // a high residue holds a peak in every table
  double run_share = kRunShare;    // the least share of the residues of a run (the high share where lower)
};

// Thresholds that rate by the share alone: no stretch, run, settled region or full residue asked.
Thresholds share_only_thresholds(double high, double medium);

struct PeakShare {
  int peak = 0;  // 0: no peak
  double share = 0.0;
  friend bool operator==(const PeakShare&, const PeakShare&) = default;
};

struct TableChoice {
  int peak = 0;                           // the consensus peak, 0 for none
  double share = 0.0;                     // its support over the runs (0..1)
  std::vector<PeakShare> alternatives;    // the other supported peaks, best first
};

struct ResidueConsensus {
  int index = 0;   // position in the sequence, 1 first
  int number = 0;  // the user's residue number
  char code = 'X';
  std::vector<TableChoice> tables;  // control-file order
  double share = 0.0;               // the least share over the tables that hold a peak
  double probability = 0.0;         // the share calibrated (consensus/calibration.hpp); 0 without a class
  int fragment = 0;                 // residues of its stretch of good sequential links (0: not worked out)
  int high_run = 0;                 // consecutive rated residues at the run share it sits in (0: below it)
  double settled = 0.0;             // the fraction of the residues within the window at the high share
  Confidence confidence = Confidence::none;
};

struct Consensus {
  std::vector<std::string> sources;  // result files, then confidence files used
  Thresholds thresholds;
  int n_runs = 0;
  double settled = 0.0;  // the fraction of the rated residues with at least the high share
  std::vector<ResidueConsensus> residues;
};

// The support of `peak` in one run at a residue and table: its sampled share where the run has a
// confidence file, else 1 when the run's best assignment places it there and 0 when not.
double run_support(const RunResult& run, int table, int residue_index, int peak);

// Forms the consensus: per cell the peak with the highest mean support over the runs (ties: the
// first run's choice, then the lower peak number), rated without stretches (add_fragments adds
// them). `sequence` holds one code per residue and `first_number` is the user's number of residue 1.
Consensus form_consensus(const std::vector<RunResult>& runs, const std::string& sequence, int first_number,
                         const Thresholds& thresholds);

// Works out every residue's stretch of good sequential links (consensus/links.hpp) in the
// consensus assignment and rates the residues again with it.
void add_fragments(Consensus& consensus, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections);

// The classes of all residues from their shares, stretches (where worked out), runs at the high
// share and settled regions, and their calibrated probabilities.
void rate_residues(Consensus& consensus);

Confidence classify(double share, const Thresholds& thresholds);
std::string confidence_name(Confidence confidence);

// The text of consensus.txt.
std::string consensus_text(const Consensus& consensus);

}  // namespace orvelle::consensus
