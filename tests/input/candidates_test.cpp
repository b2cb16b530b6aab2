#include "input/candidates.hpp"
#include "model/preassigned_peaks.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/text.hpp"

namespace orvelle {
namespace {

// A table holding only what the candidate tables need: its peaks' names (derived from the
// labels as the reader does) and the per-residue and per-peak arrays sized as the reader sizes them.
SPECTRUM_TABLE table_of(const std::vector<std::string>& labels, int n_residues) {
  SPECTRUM_TABLE table;
  table.n_peaks = static_cast<int>(labels.size());
  table.n_columns = 1;
  table.peak_label = Array<std::string>(table.n_peaks);
  table.peak_name = Array<std::string>(table.n_peaks);
  for (int p = 1; p <= table.n_peaks; ++p) {
    table.peak_label(p) = fit_text(labels[static_cast<std::size_t>(p - 1)], PEAK_LABEL_LENGTH);
    table.peak_name(p) = derive_peak_name(table.peak_label(p));
  }
  table.n_candidates = Array<int>(n_residues);
  table.n_candidate_residues = Array<int>(table.n_peaks);
  return table;
}

// Column c of a matrix, as a list.
std::vector<int> column_of(const Matrix<int>& m, int c) {
  std::vector<int> values;
  for (int r = 1; r <= m.rows(); ++r) values.push_back(m(r, c));
  return values;
}

using List = std::vector<int>;

TEST(BuildCandidateTables, PeaksMatchResiduesByTheLettersOfTheirNames) {
  const std::string sequence = "GAGSAg";
  Array<SPECTRUM_TABLE> tables(2);
  tables(1) = table_of({"GA", "S(HA)", "X", "G(ab)", "g"}, 6);
  tables(2) = table_of({"W", "Y(G)"}, 6);  // no name holds a residue's code
  BUILD_CANDIDATE_TABLES(sequence, 6, tables);

  const SPECTRUM_TABLE& t = tables(1);
  EXPECT_EQ(t.n_candidates.values(), (List{2, 1, 2, 1, 1, 1}));
  ASSERT_EQ(t.candidates.rows(), 2);  // the largest count
  ASSERT_EQ(t.candidates.columns(), 6);
  EXPECT_EQ(column_of(t.candidates, 1), (List{1, 4}));  // ascending peak order
  EXPECT_EQ(column_of(t.candidates, 2), (List{1, 0}));
  EXPECT_EQ(column_of(t.candidates, 4), (List{2, 0}));
  EXPECT_EQ(column_of(t.candidates, 6), (List{5, 0}));  // lower case matches only lower case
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
  EXPECT_EQ(none.candidate_residues.columns(), 2);
}

TEST(PreassignedResidue, FirstFourDigitsOfTheName) {
  const struct {
    const char* name;
    int residue;
  } cases[] = {{"A12", 12}, {"A12345", 1234}, {"1A2", 12}, {"A007", 7}, {"GS", 0}, {"", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(preassigned_residue(fit_text(c.name, PEAK_NAME_LENGTH)), c.residue) << c.name;
  }
}

// A group of individuals with empty matrices, n_residues x n_tables.
Array<ASSIGNMENT> empty_group(int group_size, int n_residues, int n_tables) {
  Array<ASSIGNMENT> group(group_size);
  for (ASSIGNMENT& a : group) a.peaks = Matrix<int>(n_residues, n_tables);
  return group;
}

TEST(ApplyPreassignedPeaks, MarksReportsAndPlacesInEveryIndividual) {
  const std::string sequence = "GASGASGASGASGAS";  // residue 12 is an S
  Array<SPECTRUM_TABLE> tables(2);
  tables(1) = table_of({"A12(CB)", "GA", "S7", "G7"}, 15);
  tables(2) = table_of({"S(2)", "A"}, 15);  // digits only inside parentheses
  BUILD_CANDIDATE_TABLES(sequence, 15, tables);
  const Matrix<int> candidates_before = tables(1).candidates;
  const Array<int> counts_before = tables(1).n_candidate_residues;
  Array<ASSIGNMENT> group = empty_group(3, 15, 2);
  std::ostringstream out;
  Stop stop;
  ASSERT_TRUE(APPLY_PREASSIGNED_PEAKS(15, tables, group, 3, out, stop));
  EXPECT_EQ(out.str(),
            " assigned peaks:\n"
            " table:   1  residue:   12  peaks:   1\n"
            " assigned peaks:\n"
            " table:   1  residue:   7  peaks:   3\n"
            " assigned peaks:\n"
            " table:   1  residue:   7  peaks:   4\n");
  EXPECT_EQ(tables(1).n_candidates(12), -1);
  EXPECT_EQ(tables(1).n_candidates(7), -1);
  EXPECT_EQ(tables(1).n_candidates(2), 2);  // an A: A12 and GA
  EXPECT_EQ(tables(2).n_candidates(3), 1);  // S(2) stays a candidate of the S residues only
  // Only the counts change: the candidate lists stay as they were built.
  EXPECT_EQ(tables(1).candidates, candidates_before);
  EXPECT_EQ(tables(1).n_candidate_residues, counts_before);
  for (const ASSIGNMENT& a : group) {
    Matrix<int> expected(15, 2);
    expected(12, 1) = 1;
    expected(7, 1) = 4;  // the later of the two peaks naming residue 7
    EXPECT_EQ(a.peaks, expected);
  }
}

TEST(ApplyPreassignedPeaks, RefusesAResidueOutsideTheSequence) {
  for (const char* name : {"A0", "A16", "G1234"}) {
    Array<SPECTRUM_TABLE> tables(2);
    tables(1) = table_of({"A1"}, 15);
    tables(2) = table_of({"G", "S", name}, 15);
    BUILD_CANDIDATE_TABLES("GASGASGASGASGAS", 15, tables);
    Array<ASSIGNMENT> group = empty_group(2, 15, 2);
    std::ostringstream out;
    Stop stop;
    SCOPED_TRACE(name);
    EXPECT_FALSE(APPLY_PREASSIGNED_PEAKS(15, tables, group, 2, out, stop));
    EXPECT_EQ(stop.status, EXIT_STOP);
    EXPECT_NE(stop.console_line.find("peak 3"), std::string::npos) << stop.console_line;
    EXPECT_NE(stop.console_line.find("table 2"), std::string::npos) << stop.console_line;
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
    tables(1) = table_of({"A7", "G"}, 15);  // residue 7 of another table does not clash
    tables(2) = table_of(c.labels, 15);
    Stop stop;
    SCOPED_TRACE(c.message);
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
    tables(1) = table_of(c.labels, 3);
    BUILD_CANDIDATE_TABLES(c.sequence, 3, tables);
    Array<ASSIGNMENT> group = empty_group(1, 3, 1);
    std::ostringstream out;
    Stop stop;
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
