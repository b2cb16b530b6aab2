/*
 * Checks that a set written with confident residues pinned can be read again and gives those
 * residues their peaks from the start. The label cases test how one row's label is marked. The
 * larger test reads an example set, builds a consensus from its known truth, writes the pinned
 * files, reads them back and applies the preassigned peaks to an empty assignment, which is then
 * compared with the consensus.
 */
#include "export/pinning.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "input/candidates.hpp"
#include "model/preassigned_peaks.hpp"
#include "model/assignment.hpp"
#include "tests/support/scratch_folder.hpp"

namespace orvelle::exporting {
namespace {

// A row label, the residue type and position to pin it to, and the label expected.
struct LabelCase {
  const char* label;
  char code;
  int index;
  const char* expected;
};

class PinnedLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(PinnedLabel, CarriesTheResidueAndItsNotes) {
  const LabelCase& c = GetParam();
  EXPECT_EQ(pinned_label(c.label, c.code, c.index), c.expected);
}

// The label is cut down to the pinned residue's type with its own notes, and the position follows.
// For K at 27, K(1a)R(1a) loses R(1a) and becomes K(1a)27.
INSTANTIATE_TEST_SUITE_P(Cases, PinnedLabel,
                         ::testing::Values(LabelCase{"K(1a)R(1a)", 'K', 27, "K(1a)27"},
                                           LabelCase{"C(2)D(2)K(2)(x)L(2)", 'K', 5, "K(2)(x)5"},
                                           LabelCase{"G", 'G', 10, "G10"},
                                           LabelCase{"A(K)G(K)", 'K', 3, "K3"},  // a K inside notes is no type
                                           LabelCase{"K(b)11", 'K', 12, "K(b)11"}));  // pinned already

// The truth of examples/small as the consensus of two identical runs, so that every residue
// with a peak is high.
consensus::Consensus truth_consensus(const InputSet& set, const std::string& truth_file) {
  consensus::RunResult run{"truth", {}, std::nullopt};
  // Each table starts with 0, meaning no peak, for each residue; the truth file then fills in what
  // it knows.
  for (int k = 1; k <= set.tables.size(); ++k) run.best.emplace_back(set.sequence.size(), 0);
  std::ifstream in(truth_file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    int table = 0, peak = 0, residue = 0;
    // Lines that do not start with three numbers, and those without a residue, are skipped. The
    // file counts tables and residues from 1, hence the subtractions.
    if (fields >> table >> peak >> residue && residue > 0) {
      run.best[static_cast<std::size_t>(table - 1)][static_cast<std::size_t>(residue - 1)] = peak;
    }
  }
  // Copied after the truth is filled in, so that the runs differ just where the next step changes
  // one.
  consensus::RunResult other = run;
  // Residue 5 split between two runs: a share of 0.5, low, never pinned.
  other.best[0][4] = 0;
  return consensus::form_consensus({run, other}, set.sequence, 1, consensus::Thresholds{});
}

TEST(PinnedSet, ReadsBackWithTheConfidentResiduesPreassigned) {
  test::ScratchFolder folder;
  const std::filesystem::path source = std::filesystem::path(ORVELLE_TEST_DATA_DIR) / ".." / "examples" / "small";
  const InputSet set = read_input_set((source / "control_hybrid.txt").string());
  const consensus::Consensus consensus = truth_consensus(set, (source / "truth.txt").string());
  for (const auto& [name, text] : pinned_set_files(set, consensus, consensus::Confidence::high)) folder.write(name, text);
  // Both control files are written although the set was read through the hybrid one; the pure one
  // is used for reading back.
  EXPECT_EQ(folder.listing(),
            "connections.txt;control_hybrid.txt;control_pure.txt;intra.txt;sequence.txt;sequential.txt;");

  InputSet pinned = read_input_set(folder.file("control_pure.txt"));
  ASSERT_EQ(pinned.sequence, set.sequence);
  BUILD_CANDIDATE_TABLES(pinned.sequence, static_cast<int>(pinned.sequence.size()), pinned.tables);
  Array<ASSIGNMENT> group(1);
  // Starts at 0 throughout, so a peak found afterwards comes from the pinned labels.
  group(1).peaks = Matrix<int>(static_cast<int>(pinned.sequence.size()), pinned.tables.size(), 0);
  std::ostringstream echo;
  Stop stop;
  ASSERT_TRUE(APPLY_PREASSIGNED_PEAKS(static_cast<int>(pinned.sequence.size()), pinned.tables, group, 1, echo, stop))
      << stop.error_text << stop.console_line;
  for (const consensus::ResidueConsensus& residue : consensus.residues) {
    for (int k = 1; k <= pinned.tables.size(); ++k) {
      const int peak = residue.tables[static_cast<std::size_t>(k - 1)].peak;
      // A high residue may still have no peak in one of the tables, and there the assignment has
      // to stay 0.
      const bool pinned_here = residue.confidence == consensus::Confidence::high && peak != 0;
      EXPECT_EQ(group(1).peaks(residue.index, k), pinned_here ? peak : 0) << "residue " << residue.index << " table " << k;
    }
  }
  // Confirms what the loop above depends on: the split residue really is below the pinning level.
  EXPECT_EQ(consensus.residues[4].confidence, consensus::Confidence::low);
  // Shifts, tolerances and capacities come back as read from the original tables.
  for (int k = 1; k <= set.tables.size(); ++k) {
    // Compared exactly: pinning may change labels but not the numbers in the tables.
    EXPECT_EQ(pinned.tables(k).shift.values(), set.tables(k).shift.values());
    EXPECT_EQ(pinned.tables(k).tolerance.values(), set.tables(k).tolerance.values());
    EXPECT_EQ(pinned.tables(k).capacity, set.tables(k).capacity);
  }
}

}  // namespace
}  // namespace orvelle::exporting
