/*
 * Checks which peaks may sit on which residues, and the rules for peaks whose names already carry
 * a residue number. Candidate tables are built from the residue letters in peak names, and stored
 * from both sides: peaks per residue and residues per peak. Numbers in the names are then applied
 * as pre-assignments, and two checks stop a run with clashing or no usable peaks. Arrays and
 * matrices count from 1, and 0 fills unused places.
 */
#include "input/candidates.hpp"
#include "model/preassigned_peaks.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/text.hpp"
#include "tests/support/random_model.hpp"

namespace orvelle {
namespace {

// Column c of a matrix, as a list.
std::vector<int> column_of(const Matrix<int>& m, int c) {
  std::vector<int> values;
  for (int r = 1; r <= m.rows(); ++r) values.push_back(m(r, c));
  return values;
}

using List = std::vector<int>;

TEST(BuildCandidateTables, PeaksMatchResiduesByTheLettersOfTheirNames) {
  // Residues 1 and 3 are G, 2 and 5 are A, 4 is S and 6 is a lower-case g. Letters in parentheses
  // do not count: "S(HA)" is no candidate for A, so residue 2 has only peak 1.
  const std::string sequence = "GAGSAg";
  Array<SPECTRUM_TABLE> tables(2);
  tables(1) = test::labelled_table({"GA", "S(HA)", "X", "G(ab)", "g"}, 6);
  tables(2) = test::labelled_table({"W", "Y(G)"}, 6);  // no name holds a residue's code
  BUILD_CANDIDATE_TABLES(sequence, 6, tables);

  const SPECTRUM_TABLE& t = tables(1);
  EXPECT_EQ(t.n_candidates.values(), (List{2, 1, 2, 1, 1, 1}));
  ASSERT_EQ(t.candidates.rows(), 2);  // the largest count
  ASSERT_EQ(t.candidates.columns(), 6);
  EXPECT_EQ(column_of(t.candidates, 1), (List{1, 4}));  // ascending peak order
  EXPECT_EQ(column_of(t.candidates, 2), (List{1, 0}));
  EXPECT_EQ(column_of(t.candidates, 4), (List{2, 0}));
  EXPECT_EQ(column_of(t.candidates, 6), (List{5, 0}));  // lower case matches only lower case
  // The same pairs seen from the peaks: these counts and those per residue both add up to 8.
  EXPECT_EQ(t.n_candidate_residues.values(), (List{4, 1, 0, 2, 1}));
  ASSERT_EQ(t.candidate_residues.rows(), 4);
  ASSERT_EQ(t.candidate_residues.columns(), 5);
  EXPECT_EQ(column_of(t.candidate_residues, 1), (List{1, 2, 3, 5}));  // sequence order
  EXPECT_EQ(column_of(t.candidate_residues, 3), (List{0, 0, 0, 0}));
  EXPECT_EQ(column_of(t.candidate_residues, 4), (List{1, 3, 0, 0}));

  const SPECTRUM_TABLE& none = tables(2);
  EXPECT_EQ(none.n_candidates.values(), (List{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(none.candidates.rows(), 0);
  EXPECT_EQ(none.candidate_residues.rows(), 0);
  // Without any match there are no rows, but still one column for each of the two peaks.
  EXPECT_EQ(none.candidate_residues.columns(), 2);
}

// Digits are gathered across letters, so "1A2" gives 12, and the fifth digit of "A12345" is
// dropped. 0 means that the name has no number.
TEST(PreassignedResidue, FirstFourDigitsOfTheName) {
  const struct {
    const char* name;
    int residue;
  } cases[] = {{"A12", 12}, {"A12345", 1234}, {"1A2", 12}, {"A007", 7}, {"GS", 0}, {"", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(preassigned_residue(fit_text(c.name, PEAK_NAME_LENGTH)), c.residue) << c.name;
  }
}

TEST(DoublePreassignments, StopTheAnnealAndWarnTheOtherPrograms) {
  const struct {
    std::vector<std::string> labels;
    std::string message;  // empty: accepted
  } cases[] = {
      {{"A12", "G7", "S3"}, ""},
      {{"A12", "G7", "S(7)", "A99"}, ""},  // digits in parentheses and residues outside are not counted here
      {{"S7", "A12", "G7"}, "peaks 1 and 3 of table 2 are both pre-assigned to residue 7"},
  };
  for (const auto& c : cases) {
    Array<SPECTRUM_TABLE> tables(2);
    tables(1) = test::labelled_table({"A7", "G"}, 15);  // residue 7 of another table does not clash
    tables(2) = test::labelled_table(c.labels, 15);
    Stop stop;
    SCOPED_TRACE(c.message);
    // The same clash is met in two ways: this check returns false and fills stop, while the report
    // below only writes a warning and leaves the later peak standing.
    EXPECT_EQ(CHECK_SINGLE_PREASSIGNMENTS(15, tables, stop), c.message.empty()) << stop.console_line;
    std::ostringstream warnings;
    REPORT_DOUBLE_PREASSIGNMENTS(15, tables, warnings);
    EXPECT_EQ(warnings.str(), c.message.empty() ? "" : " Warning: " + c.message + "; the later one stands: remove "
                                                                                     "the number from one of the labels\n");
    if (!c.message.empty()) {
      EXPECT_NE(stop.console_line.find(c.message), std::string::npos) << stop.console_line;
    }
  }
}

TEST(CheckSomeCandidate, StopsWhenNoResidueCanHoldAPeak) {
  const struct {
    std::string sequence;
    std::vector<std::string> labels;
    bool accepted;
  } cases[] = {
      {"GAS", {"G", "W"}, true},
      {"GAS", {"w", "yv"}, false},
      {"gas", {"G", "A"}, false},  // case counts
      {"GAS", {}, false},
      {"GAS", {"2"}, true},  // a pre-assigned peak without a residue code
  };
  for (const auto& c : cases) {
    Array<SPECTRUM_TABLE> tables(1);
    tables(1) = test::labelled_table(c.labels, 3);
    BUILD_CANDIDATE_TABLES(c.sequence, 3, tables);
    Array<ASSIGNMENT> group = test::empty_group(1, 3, 1);
    std::ostringstream out;
    Stop stop;
    // Comes between building and checking, so that the check also sees pre-assigned peaks: the
    // label "2" has no residue letter, yet its row must be accepted.
    ASSERT_TRUE(APPLY_PREASSIGNED_PEAKS(3, tables, group, 1, out, stop));
    SCOPED_TRACE(c.sequence);
    EXPECT_EQ(CHECK_SOME_CANDIDATE(3, tables, stop), c.accepted);
    if (!c.accepted) {
      EXPECT_NE(stop.console_line.find("no residue has a candidate"), std::string::npos) << stop.console_line;
    }
  }
}

}  // namespace
}  // namespace orvelle
