/*
 * Merges the runs' peak assignments into one choice per residue and table, then rates each residue
 * by how far the runs agree. form_consensus averages the support of the candidate peaks, keeps the
 * best and passes the result to rate_residues, which sets shares, classes and probabilities in
 * place. add_fragments may follow: it fills in the stretch lengths and rates again, which works
 * because rating starts afresh from the table choices. consensus_text comes last and only formats
 * what is stored.
 */
#include "consensus/consensus.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <set>

#include "consensus/calibration.hpp"
#include "consensus/links.hpp"

namespace orvelle::consensus {

// `table` counts from 0 and `residue_index` from 1; neither is checked against the run's sizes.
double run_support(const RunResult& run, int table, int residue_index, int peak) {
  const auto t = static_cast<std::size_t>(table);
  const auto r = static_cast<std::size_t>(residue_index - 1);
  if (run.confidence) {
    const auto& shares = run.confidence->shares[t][r];
    const auto found = shares.find(peak);
    // Where the cell has sampled shares but not this peak, the answer is 0 even if the peak is the
    // run's best choice: with only peak 5 listed, asking for peak 7 gives 0.
    if (found != shares.end()) return found->second;
    // A run whose confidence file leaves the cell out sampled nothing there but its best choice.
    return shares.empty() && run.best[t][r] == peak ? 1.0 : 0.0;
  }
  return run.best[t][r] == peak ? 1.0 : 0.0;
}

namespace {

// Every peak some run supports at the cell, the first run's best choice first.
std::vector<int> supported_peaks(const std::vector<RunResult>& runs, int table, int residue_index) {
  const auto t = static_cast<std::size_t>(table);
  const auto r = static_cast<std::size_t>(residue_index - 1);
  std::vector<int> peaks;
  auto add = [&peaks](int peak) {
    if (std::find(peaks.begin(), peaks.end(), peak) == peaks.end()) peaks.push_back(peak);
  };
  // A best choice of 0 is added like a real peak, so "no peak" competes for the cell too.
  for (const RunResult& run : runs) add(run.best[t][r]);
  // The set merges the runs' samples into ascending order, on which the tie rule in choose rests.
  std::set<int> sampled;
  for (const RunResult& run : runs) {
    if (!run.confidence) continue;
    for (const auto& [peak, share] : run.confidence->shares[t][r]) {
      if (share > 0.0) sampled.insert(peak);
    }
  }
  for (int peak : sampled) add(peak);
  return peaks;
}

TableChoice choose(const std::vector<RunResult>& runs, int table, int residue_index) {
  std::vector<PeakShare> supports;
  for (int peak : supported_peaks(runs, table, residue_index)) {
    double sum = 0.0;
    for (const RunResult& run : runs) sum += run_support(run, table, residue_index, peak);
    // The mean is over all runs, so a run without the peak pulls it down: supports of 0.9, 0.6 and
    // 0 give 0.5.
    supports.push_back({peak, sum / static_cast<double>(runs.size())});
  }
  // Stable: equal supports keep the first run's choice ahead, then the lower peak (sampled peaks
  // come in ascending order).
  std::stable_sort(supports.begin(), supports.end(),
                   [](const PeakShare& a, const PeakShare& b) { return a.share > b.share; });
  // There is at least one entry, since each run adds its best choice and form_consensus returns
  // early without runs.
  TableChoice choice{supports.front().peak, supports.front().share, {}};
  for (std::size_t i = 1; i < supports.size(); ++i) {
    // A support of 0 is possible: a best choice that its own run's confidence file leaves out of a
    // filled cell.
    if (supports[i].share > 0.0) choice.alternatives.push_back(supports[i]);
  }
  return choice;
}

// The least share over the tables that hold a peak; nothing when none does.
std::optional<double> least_share(const ResidueConsensus& residue) {
  std::optional<double> share;
  for (const TableChoice& choice : residue.tables) {
    // Tables with no peak are passed over, however sure the runs are of that: 0.9 for a peak, 0.4
    // for no peak and 0.7 for a peak give 0.7. The 1.0 is the top of the scale, so the first share
    // found replaces it.
    if (choice.peak != 0) share = std::min(share.value_or(1.0), choice.share);
  }
  return share;
}

// Needs the classes already set, as a class of none is what marks a residue to leave out. Unlike
// settled_around, it ignores unplaced residues.
double settled_fraction(const std::vector<ResidueConsensus>& residues, double high) {
  int rated = 0, settled = 0;
  for (const ResidueConsensus& residue : residues) {
    if (residue.confidence == Confidence::none) continue;
    ++rated;
    if (residue.share >= high) ++settled;
  }
  return rated == 0 ? 0.0 : static_cast<double>(settled) / rated;
}

std::string fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string alternatives_text(const std::vector<PeakShare>& alternatives) {
  // The dash keeps the field from being empty; otherwise peaks 12 and 0 at 0.65 and 0.1 give
  // "12:0.650,0:0.100".
  if (alternatives.empty()) return "-";
  std::string text;
  for (const PeakShare& a : alternatives) {
    if (!text.empty()) text += ",";
    text += std::to_string(a.peak) + ":" + fixed(a.share, 3);
  }
  return text;
}

}  // namespace

Consensus form_consensus(const std::vector<RunResult>& runs, const std::string& sequence, int first_number,
                         const Thresholds& thresholds) {
  Consensus consensus;
  consensus.thresholds = thresholds;
  consensus.n_runs = static_cast<int>(runs.size());
  for (const RunResult& run : runs) consensus.sources.push_back(run.file);
  for (const RunResult& run : runs) {
    if (run.confidence) consensus.sources.push_back(run.confidence->file);
  }
  // Everything below reads the first run, so without runs the result has thresholds but no
  // residues.
  if (runs.empty()) return consensus;
  // The first run sets the number of tables; the other runs must have as many, and all must cover
  // the whole sequence, since cells are read unchecked.
  const int n_tables = static_cast<int>(runs.front().best.size());
  for (int i = 1; i <= static_cast<int>(sequence.size()); ++i) {
    ResidueConsensus residue;
    residue.index = i;
    // With a first number of 10, the third residue is number 12.
    residue.number = first_number + i - 1;
    residue.code = sequence[static_cast<std::size_t>(i - 1)];
    for (int t = 0; t < n_tables; ++t) residue.tables.push_back(choose(runs, t, i));
    consensus.residues.push_back(std::move(residue));
  }
  rate_residues(consensus);
  return consensus;
}

namespace {

// Stays true when rate_residues lowers a class from high to medium, so the order of lowering does
// not matter.
bool rated(const ResidueConsensus& residue) { return residue.confidence != Confidence::none; }

bool holds_every_table(const ResidueConsensus& residue) {
  return std::all_of(residue.tables.begin(), residue.tables.end(), [](const TableChoice& c) { return c.peak != 0; });
}

// Per residue, the consecutive rated residues of at least `share` it belongs to (0 below it); a
// residue without a class ends a run.
std::vector<int> runs_at(const std::vector<ResidueConsensus>& residues, double share) {
  std::vector<int> runs(residues.size(), 0);
  std::size_t start = 0;
  // Goes one step past the last residue, so that a run reaching the end is closed and filled in
  // too.
  for (std::size_t i = 0; i <= residues.size(); ++i) {
    const bool in_run = i < residues.size() && rated(residues[i]) && residues[i].share >= share;
    if (in_run) continue;
    // Shares 0.95, 0.95, 0.5, 0.95 at a bar of 0.9 give 2, 2, 0, 1. Two breaks in a row fill an
    // empty range and leave the 0.
    std::fill(runs.begin() + static_cast<std::ptrdiff_t>(start), runs.begin() + static_cast<std::ptrdiff_t>(i),
              static_cast<int>(i - start));
    start = i + 1;
  }
  return runs;
}

// Whether a residue should hold peaks: every one but the first and the prolines, which have no
// amide proton to show. One without a class that should hold peaks is unplaced, so not settled.
bool counts_for_settling(const ResidueConsensus& residue) {
  // A first residue or a proline that does hold a peak still counts, through its class.
  return rated(residue) || (residue.index > 1 && residue.code != 'P');
}

// Per residue, the fraction of the residues that should hold peaks within `window` positions either
// side (itself included) at the high share.
std::vector<double> settled_around(const std::vector<ResidueConsensus>& residues, double high, int window) {
  const auto n = static_cast<std::ptrdiff_t>(residues.size());
  std::vector<double> fractions(residues.size(), 0.0);
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    int counted = 0, settled = 0;
    // The window is cut at the ends of the sequence, and the fraction is taken over the fewer
    // residues left.
    for (std::ptrdiff_t j = std::max<std::ptrdiff_t>(0, i - window); j <= std::min(n - 1, i + window); ++j) {
      const ResidueConsensus& other = residues[static_cast<std::size_t>(j)];
      if (!counts_for_settling(other)) continue;
      ++counted;
      // An unplaced residue adds to `counted` only: one beside two settled residues gives 2/3. The
      // class is tested because an unrated share is 0.0, which would pass a high share of 0.
      settled += rated(other) && other.share >= high;
    }
    fractions[static_cast<std::size_t>(i)] = counted == 0 ? 0.0 : static_cast<double>(settled) / counted;
  }
  return fractions;
}

// Whether a residue with the high share has the evidence the share cannot give.
bool confirmed_high(const ResidueConsensus& residue, const Thresholds& thresholds) {
  // A fragment of 0 means not worked out and does not count against the residue, so the rating
  // before add_fragments skips this test. At a high_stretch of 1 no worked-out length fails it.
  const bool short_stretch = residue.fragment > 0 && residue.fragment < thresholds.high_stretch;
  return !short_stretch && residue.high_run >= thresholds.high_run && residue.settled >= thresholds.settled &&
         (!thresholds.every_table || holds_every_table(residue));
}

}  // namespace

Thresholds share_only_thresholds(double high, double medium) {
  // The values follow the field order of Thresholds, so a field moved there must be moved here. A
  // high_run of 1 is met by any residue at the high share, and run_share keeps its default.
  return Thresholds{high, medium, 1, 0.0, 1, kSettledWindow, false};
}

void rate_residues(Consensus& consensus) {
  const Thresholds& thresholds = consensus.thresholds;
  // This pass must finish for all residues before the next, because runs and settled fractions
  // look at neighbours' shares and classes. It also undoes an earlier lowering to medium, so a
  // second rating can give high again.
  for (ResidueConsensus& residue : consensus.residues) {
    const std::optional<double> share = least_share(residue);
    residue.share = share.value_or(0.0);
    residue.confidence = share ? classify(*share, thresholds) : Confidence::none;
  }
  consensus.settled = settled_fraction(consensus.residues, thresholds.high);
  // The bar never lies above the high share, so a high residue always belongs to a run: with a
  // high share of 0.8 and a run share of 0.9 it is 0.8.
  const std::vector<int> runs = runs_at(consensus.residues, std::min(thresholds.run_share, thresholds.high));
  const std::vector<double> settled = settled_around(consensus.residues, thresholds.high, thresholds.window);
  for (std::size_t i = 0; i < consensus.residues.size(); ++i) {
    ResidueConsensus& residue = consensus.residues[i];
    residue.high_run = runs[i];
    residue.settled = settled[i];
    if (!rated(residue)) {
      residue.probability = 0.0;
      continue;
    }
    // The curve is chosen by the constant kSettledShare, not by thresholds.settled, so changing
    // that threshold moves classes but not probabilities.
    residue.probability =
        calibrated_probability(calibration_curve(consensus.n_runs, residue.settled >= kSettledShare), residue.share);
    // Missing evidence lowers the class by one step only; share and probability stay, and a lower
    // class is never raised.
    if (residue.confidence == Confidence::high && !confirmed_high(residue, thresholds)) {
      residue.confidence = Confidence::medium;
    }
  }
}

void add_fragments(Consensus& consensus, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections) {
  if (consensus.residues.empty()) return;
  // Turns the peaks round from per residue to per table. The first residue gives the number of
  // tables, which form_consensus keeps the same for all residues.
  std::vector<std::vector<int>> peaks(consensus.residues.front().tables.size());
  for (const ResidueConsensus& residue : consensus.residues) {
    for (std::size_t t = 0; t < peaks.size(); ++t) peaks[t].push_back(residue.tables[t].peak);
  }
  const std::vector<int> lengths = fragment_lengths(sequential_links(peaks, tables, connections));
  // Needs one length per residue, in sequence order.
  for (std::size_t i = 0; i < consensus.residues.size(); ++i) consensus.residues[i].fragment = lengths[i];
  rate_residues(consensus);
}

Confidence classify(double share, const Thresholds& thresholds) {
  // Both bounds belong to the upper class, and high is tested first, so it wins even if medium is
  // set above it.
  if (share >= thresholds.high) return Confidence::high;
  if (share >= thresholds.medium) return Confidence::medium;
  return Confidence::low;
}

std::string confidence_name(Confidence confidence) {
  switch (confidence) {
    case Confidence::high: return "high";
    case Confidence::medium: return "medium";
    case Confidence::low: return "low";
    case Confidence::none: break;
  }
  return "none";
}

std::string consensus_text(const Consensus& consensus) {
  std::string text = "ORVELLE_CONSENSUS 1\n";
  const Thresholds& t = consensus.thresholds;
  text += "thresholds high " + fixed(t.high, 3) + " medium " + fixed(t.medium, 3) + " stretch " +
          std::to_string(t.high_stretch) + " run " + std::to_string(t.high_run) + " run_share " + fixed(t.run_share, 3) +
          " settled " + fixed(t.settled, 3) +
          " window " + std::to_string(t.window) + " every_table " + (t.every_table ? "yes" : "no") + "\n";
  text += "settled " + fixed(consensus.settled, 3) + "\n";
  for (const std::string& source : consensus.sources) text += "source " + source + "\n";
  text += "# residue code share probability class fragment run settled, then per table: peak share alternatives (peak:share, peak 0 = no peak)\n";
  for (const ResidueConsensus& residue : consensus.residues) {
    // Shares are rounded for print but classified unrounded: with a high share of 0.9, 0.8996
    // prints as 0.900 and is still not high.
    text += std::to_string(residue.number) + "\t" + residue.code + "\t" + fixed(residue.share, 3) + "\t" +
            fixed(residue.probability, 3) + "\t" + confidence_name(residue.confidence) + "\t" + std::to_string(residue.fragment) +
            "\t" + std::to_string(residue.high_run) + "\t" + fixed(residue.settled, 3);
    for (const TableChoice& choice : residue.tables) {
      // Tabs part the tables and spaces the three values within one, so a reader must split on
      // tabs first.
      text += "\t";
      text += std::to_string(choice.peak) + " " + fixed(choice.share, 3) + " " + alternatives_text(choice.alternatives);
    }
    text += "\n";
  }
  return text;
}

}  // namespace orvelle::consensus
