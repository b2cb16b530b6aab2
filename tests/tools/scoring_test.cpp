/*
 * Checks how results are scored against a known truth: reading the truth file, reading a result
 * file whose layout depends on that truth, scoring single individuals and choosing the best one.
 * The readers work on files, so write_scratch first puts each text on disk and hands back its
 * path. The truth must be read before a result, since its numbers of residues, tables and peaks
 * decide how many values make a record and which are allowed.
 */
#include "tools/scoring.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace orvelle::tools {
namespace {

// A folder per process: test processes run side by side and must not share files.
std::string write_scratch(const std::string& name, const std::string& content) {
  // Returns the path of the written file. Writing the same name again replaces the earlier
  // content, which the loops over bad files rely on. The stream is a temporary, so it is closed
  // and flushed at the end of its statement, before a reader opens the path.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orvelle_scoring_test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / name;
  std::ofstream(path, std::ios::binary) << content;
  return path.string();
}

// Four residues, two tables. Table 1: peak 1 at residue 2, peak 2 at 1, peak 3 at 4, peak 4 noise.
// Table 2: peak 1 at residue 4, peak 2 at 2. Residue 3 has no peak at all.
const char* TRUTH = "# comment\nresidues 4 tables 2\n1 1 2\n1 2 1\n1 3 4\n1 4 0\n2 1 4\n2 2 2\n";

// After the header, each row of the text gives table, peak and residue, with residue 0 for a noise
// peak.
Truth read_truth() {
  Truth truth;
  std::string error;
  EXPECT_TRUE(READ_TRUTH(write_scratch("truth.txt", TRUTH), truth, error)) << error;
  return truth;
}

TEST(Scoring, CountsResiduesRightPeaksRightAndWrongAndEmptyResidues) {
  const Truth truth = read_truth();
  const struct {
    const char* name;
    // Each entry is the peak number placed at that residue, 0 for none. In the swapped case
    // residues 1 and 2 hold each other's peak in table 1, giving 2 wrong; table 2 and residue 4
    // stay correct, giving 3 right, and only residue 4 is right in every table.
    Individual individual;  // [table][residue]
    int residues_right, peaks_right, peaks_wrong, residues_empty;
  } cases[] = {
      {"the truth", {{2, 1, 0, 3}, {0, 2, 0, 1}}, 3, 5, 0, 0},
      {"nothing placed", {{0, 0, 0, 0}, {0, 0, 0, 0}}, 0, 0, 0, 3},
      // residue 2 misses its second peak; the noise peak at residue 3 is wrong but residue 3 has
      // no true peak, so it counts neither as right nor as empty
      {"partial", {{2, 1, 4, 0}, {0, 0, 0, 0}}, 1, 2, 1, 1},
      {"swapped", {{1, 2, 0, 3}, {0, 2, 0, 1}}, 1, 3, 2, 0},
  };
  for (const auto& c : cases) {
    const IndividualScore s = SCORE_INDIVIDUAL(truth, c.individual);
    // These two totals depend on the truth alone, so they are the same in every case: residues 1,
    // 2 and 4 have peaks, 3 in table 1 and 2 in table 2.
    EXPECT_EQ(s.residues_with_peaks, 3) << c.name;
    EXPECT_EQ(s.true_peaks, 5) << c.name;
    EXPECT_EQ(s.residues_right, c.residues_right) << c.name;
    EXPECT_EQ(s.peaks_right, c.peaks_right) << c.name;
    EXPECT_EQ(s.peaks_wrong, c.peaks_wrong) << c.name;
    EXPECT_EQ(s.residues_empty, c.residues_empty) << c.name;
  }
}

TEST(Scoring, ReadsRecordsOverSeveralLinesAndRefusesValuesThatDoNotFit) {
  const Truth truth = read_truth();
  std::vector<Individual> individuals;
  std::string error;
  // A record is 4 residues x 2 tables = 8 numbers, table 1 first. Line ends carry no meaning and
  // commas separate like blanks, so the 16 numbers here make two individuals.
  ASSERT_TRUE(READ_RESULT(write_scratch("r.txt", " Output_data\n  2  1\n  0  3\n  0  2  0  1\n 1,2,0,3\n 0 2 0 1\n"), truth,
                          individuals, error))
      << error;
  ASSERT_EQ(individuals.size(), 2u);
  EXPECT_EQ(individuals[0], (Individual{{2, 1, 0, 3}, {0, 2, 0, 1}}));
  EXPECT_EQ(individuals[1], (Individual{{1, 2, 0, 3}, {0, 2, 0, 1}}));

  // Seven numbers do not fill a record of 8. Peak 3 would be valid in table 1, which has four
  // peaks, but table 2 has two: the range is checked per table.
  const struct {
    const char* content;
    const char* message;
  } bad[] = {
      {" Output\n  2  1  0  3  0  2  0  1\n", "expected the title Output_data"},
      {" Output_data\n  2  1  0  3  0  2  0\n", "found 7 numbers"},
      {" Output_data\n  2  1  0  3  0  3  0  1\n", "individual 1, table 2, residue 2: peak 3 is outside 0 to 2"},
      {" Output_data\n  2  1  x  3  0  2  0  1\n", "line 2: expected a peak number, found \"x\""},
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(READ_RESULT(write_scratch("bad.txt", b.content), truth, individuals, error)) << b.content;
    EXPECT_NE(error.find(b.message), std::string::npos) << error;
  }
}

// Rows must list the peaks of a table in order from 1, and a residue may hold one peak per table.
// Messages are matched as substrings, so the text around them may change.
TEST(Scoring, RefusesAMalformedTruthFile) {
  const struct {
    const char* content;
    const char* message;
  } bad[] = {
      {"1 1 2\n", "line 1: expected \"residues N tables T\""},
      {"residues 4 tables 2\n1 2 1\n", "line 2: expected peak 1 of table 1"},
      {"residues 4 tables 2\n1 1 2\n1 2 2\n", "residue 2 is given twice"},
      {"residues 4 tables 2\n3 1 2\n", "a table in 1 to 2"},
  };
  for (const auto& b : bad) {
    Truth truth;
    std::string error;
    EXPECT_FALSE(READ_TRUTH(write_scratch("bad_truth.txt", b.content), truth, error)) << b.content;
    EXPECT_NE(error.find(b.message), std::string::npos) << error;
  }
}

TEST(Scoring, TheBestIndividualHasTheMostResiduesRightThenTheMostPeaksRight) {
  std::vector<IndividualScore> scores(4);
  scores[0].residues_right = 2;
  scores[1].residues_right = 3;
  scores[2].residues_right = 3;
  scores[2].peaks_right = 1;
  scores[3].residues_right = 3;
  scores[3].peaks_right = 1;
  // Entries 2 and 3 tie on both criteria, and the earlier index wins. Indices count from 0, which
  // leaves -1 free to report an empty list.
  EXPECT_EQ(BEST_INDIVIDUAL(scores), 2);
  EXPECT_EQ(BEST_INDIVIDUAL({}), -1);
}

}  // namespace
}  // namespace orvelle::tools
