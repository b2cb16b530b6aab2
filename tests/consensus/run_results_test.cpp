/*
 * Checks reading a run back from disk against one fixed set shape. Small texts are written to a
 * scratch folder and read either through read_run, which also picks up a confidence file beside
 * the result, or through the reader of one file kind. Broken inputs go through two parameterized
 * suites that share expect_refused, so each refusal must name both the file and the reason.
 */
#include "consensus/run_results.hpp"

#include <gtest/gtest.h>

#include "anneal/confidence_file.hpp"
#include "tests/support/scratch_folder.hpp"

namespace orvelle::consensus {
namespace {

using test::lines_text;
using test::ScratchFolder;

// The set of every case: 3 residues, table 1 with 4 peaks, table 2 with 2.
const SetShape kShape{3, {4, 2}};

TEST(ResultFile, ReadsIndividualOneOfEveryTable) {
  ScratchFolder folder;
  // With two tables an individual takes two records, so the first two lines after the title are
  // individual one and the last two must not show up in `best`.
  const std::string path =
      folder.write("result.txt", lines_text({" Output_data", " 0 4 1", " 2 0 1", " 1 2 3", " 0 0 0"}));
  const RunResult run = read_run(path, kShape);
  EXPECT_EQ(run.best, (std::vector<std::vector<int>>{{0, 4, 1}, {2, 0, 1}}));
  // The folder holds nothing but the result file, so the confidence stays empty instead of being
  // an error.
  EXPECT_FALSE(run.confidence);
}

// `name` becomes the suffix of the test name, so it must be unique in its suite and use only
// letters, digits and underscores.
struct BadResultCase {
  const char* name;
  std::vector<std::string> lines;
  const char* expected;  // part of the message
};

// Checks that `read` throws a message that names `path` and says `expected`.
template <typename Read>
void expect_refused(const Read& read, const std::string& path, const std::string& expected) {
  // Only std::runtime_error is caught here; any other exception type leaves the function and fails
  // the test.
  try {
    read();
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find(expected), std::string::npos) << message;
  }
}

class BadResultFile : public ::testing::TestWithParam<BadResultCase> {};

TEST_P(BadResultFile, IsRefusedNamingTheFile) {
  ScratchFolder folder;
  const std::string path = folder.write("result.txt", lines_text(GetParam().lines));
  expect_refused([&] { read_result_file(path, kShape); }, path, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadResultFile,
    ::testing::Values(BadResultCase{"no_title", {"0 1 2", "0 1 2"}, "Output_data"},
                      BadResultCase{"odd_line_count", {"Output_data", "0 1 2", "0 1 2", "0 1 2"}, "multiple of 2"},
                      BadResultCase{"too_few_values", {"Output_data", "0 1 2", "0 1"}, "line 3: expected 3 peak"},
                      BadResultCase{"peak_beyond_table", {"Output_data", "0 1 2", "0 3 0"}, "peak 3 at residue 2 of table 2"},
                      BadResultCase{"text_value", {"Output_data", "0 1 x", "0 1 0"}, "whole peak numbers"},
                      BadResultCase{"later_individual_checked", {"Output_data", "0 1 2", "0 1 0", "5 1 2", "0 1 0"},
                                    "peak 5 at residue 1 of table 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// A confidence file of `residues` x `tables` entries: best peak 1 at share 1 everywhere but at
// residue 2 of table 1, where `best` and `alternatives` are written.
std::string confidence_text(int residues, int tables, int best, std::vector<anneal::PeakShare> alternatives) {
  anneal::Confidence confidence;
  confidence.n_residues = residues;
  confidence.n_tables = tables;
  confidence.sampling_sweeps = 100;
  for (int r = 1; r <= residues; ++r) {
    for (int t = 1; t <= tables; ++t) {
      anneal::ConfidenceEntry entry{r, t, 1, 1.0, {}};
      // The other entry gets share 0.9, so alternatives of 0.06 and 0.04 bring the sum to 1.
      if (r == 2 && t == 1) entry = {r, t, best, 0.9, alternatives};
      confidence.entries.push_back(entry);
    }
  }
  return anneal::format_confidence(confidence);
}

TEST(ConfidenceFile, IsFoundBesideTheResultAndRead) {
  ScratchFolder folder;
  const std::string result = folder.write("result_anneal.txt", lines_text({"Output_data", "0 4 1", "2 0 1"}));
  // read_run gets only the result path, so this name must be the result's stem followed by
  // `_confidence`.
  folder.write("result_anneal_confidence.txt", confidence_text(3, 2, 4, {{0, 0.06}, {3, 0.04}}));
  const RunResult run = read_run(result, kShape);
  ASSERT_TRUE(run.confidence);
  // Indices are table, then residue, both from zero: [0][1] is table 1, residue 2. The best peak
  // joins its alternatives in one map, and peak 0 keeps its own share.
  EXPECT_EQ(run.confidence->shares[0][1], (std::map<int, double>{{0, 0.06}, {3, 0.04}, {4, 0.9}}));
  EXPECT_EQ(run.confidence->shares[1][0], (std::map<int, double>{{1, 1.0}}));
}

struct BadConfidenceCase {
  const char* name;
  std::string text;
  const char* expected;  // part of the message
};

class BadConfidenceFile : public ::testing::TestWithParam<BadConfidenceCase> {};

TEST_P(BadConfidenceFile, IsRefusedNamingTheFile) {
  ScratchFolder folder;
  const std::string path = folder.write("c.txt", GetParam().text);
  expect_refused([&] { read_confidence_file(path, kShape); }, path, GetParam().expected);
}

// Each text breaks one limit of the 3 x 2 shape: 4 residues instead of 3, then best peak 5 and
// alternative 7 where table 1 ends at 4. The last text bypasses the formatter to get a wrong first
// line.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadConfidenceFile,
    ::testing::Values(BadConfidenceCase{"other_set", confidence_text(4, 2, 1, {}), "4 residues"},
                      BadConfidenceCase{"best_peak_out_of_table", confidence_text(3, 2, 5, {}), "peak 5 at residue 2"},
                      BadConfidenceCase{"alternative_out_of_table", confidence_text(3, 2, 1, {{7, 0.1}}),
                                        "peak 7 at residue 2"},
                      BadConfidenceCase{"no_header", "residues 3 tables 2\n", "line 1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvelle::consensus
