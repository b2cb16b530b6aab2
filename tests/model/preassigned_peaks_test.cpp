/*
 * Checks how residue numbers written in peak labels become fixed placements in a group of
 * individuals. Labelled tables get their candidate lists first; the pre-assignment step then
 * overwrites candidate counts with -1, writes the peaks into the individuals and reports them. A
 * number outside the sequence makes that step return false with a filled Stop.
 */
#include "model/preassigned_peaks.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "input/candidates.hpp"
#include "tests/support/random_model.hpp"

namespace orvelle {
namespace {

TEST(ApplyPreassignedPeaks, MarksReportsAndPlacesInEveryIndividual) {
  const std::string sequence = "GASGASGASGASGAS";  // residue 12 is an S
  Array<SPECTRUM_TABLE> tables(2);
  // Digits outside parentheses name a residue, so peak 1 goes to residue 12 although its label
  // says A and that residue is an S; peaks 3 and 4 both name residue 7.
  tables(1) = test::labelled_table({"A12(CB)", "GA", "S7", "G7"}, 15);
  tables(2) = test::labelled_table({"S(2)", "A"}, 15);  // digits only inside parentheses
  BUILD_CANDIDATE_TABLES(sequence, 15, tables);
  // Copied after the build and before the call, so the comparisons below see just what
  // pre-assignment changes.
  const Matrix<int> candidates_before = tables(1).candidates;
  const Array<int> counts_before = tables(1).n_candidate_residues;
  Array<ASSIGNMENT> group = test::empty_group(3, 15, 2);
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
  // With 15 residues, 0 lies just below the range, 16 just above it and 1234 far beyond.
  for (const char* name : {"A0", "A16", "G1234"}) {
    Array<SPECTRUM_TABLE> tables(2);
    tables(1) = test::labelled_table({"A1"}, 15);
    tables(2) = test::labelled_table({"G", "S", name}, 15);
    BUILD_CANDIDATE_TABLES("GASGASGASGASGAS", 15, tables);
    Array<ASSIGNMENT> group = test::empty_group(2, 15, 2);
    std::ostringstream out;
    Stop stop;
    SCOPED_TRACE(name);
    EXPECT_FALSE(APPLY_PREASSIGNED_PEAKS(15, tables, group, 2, out, stop));
    EXPECT_EQ(stop.status, EXIT_STOP);
    EXPECT_NE(stop.console_line.find("peak 3"), std::string::npos) << stop.console_line;
    EXPECT_NE(stop.console_line.find("table 2"), std::string::npos) << stop.console_line;
  }
}

}  // namespace
}  // namespace orvelle
