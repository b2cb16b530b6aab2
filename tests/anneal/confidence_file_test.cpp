/*
 * Pins the text format of the confidence file from both sides: one small Confidence and its exact
 * text are kept as a pair, the writer must turn the first into the second and the reader the
 * second into the first. The refusal tests start from the same text, change or drop one line, and
 * expect a std::runtime_error that names the file, the line and what was expected there. A change
 * of the format therefore means changing small_case(), kSmallText and the line numbers of the
 * broken cases together.
 */
#include "anneal/confidence_file.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "tests/support/scratch_folder.hpp"

namespace orvelle::anneal {
namespace {

// Two residues by two tables, with the edge cases among them: no peak as the best placement, a
// best share of 0, no alternatives, and the full three. The shares need at most four decimals, so
// writing and reading give back equal doubles.
Confidence small_case() {
  Confidence c;
  c.calibrated = false;
  c.sampling_sweeps = 500;
  c.temperature = 1.5;
  c.n_residues = 2;
  c.n_tables = 2;
  // Entries run residue by residue, with the tables inside a residue. The share 0.005 lies below
  // the 0.01 of the file's heading and still has to be written and read: neither direction filters
  // by it.
  c.entries = {{1, 1, 0, 1.0, {}},
               {1, 2, 7, 0.985, {{0, 0.01}, {5, 0.005}}},
               {2, 1, 3, 0.25, {{4, 0.5}, {0, 0.125}, {9, 0.0625}}},
               {2, 2, 0, 0.0, {{12, 1.0}}}};
  return c;
}

const char* const kSmallText =
    "ORVELLE_CONFIDENCE 1\n"
    "objective score uncalibrated\n"
    "sampling_sweeps 500 temperature 1.5\n"
    "residues 2 tables 2\n"
    "# residue table best_peak share alternatives: peak:share ... (peak 0 = no peak), best alternatives first, "
    "at most 3, shares of at least 0.01\n"
    "1 1 0 1.0000\n"
    "1 2 7 0.9850 0:0.0100 5:0.0050\n"
    "2 1 3 0.2500 4:0.5000 0:0.1250 9:0.0625\n"
    "2 2 0 0.0000 12:1.0000\n";

TEST(ConfidenceFile, WritesTheFormatAndReadsItBack) {
  EXPECT_EQ(format_confidence(small_case()), kSmallText);
  test::ScratchFolder folder;
  const std::string name = folder.write("result_confidence.txt", kSmallText);
  EXPECT_EQ(read_confidence_file(name), small_case());

  // The objective words follow from the flag alone, and the temperature 1.0 is written as "1".
  Confidence calibrated = small_case();
  calibrated.calibrated = true;
  calibrated.temperature = 1.0;
  const std::string text = format_confidence(calibrated);
  EXPECT_NE(text.find("objective likelihood calibrated\nsampling_sweeps 500 temperature 1\n"), std::string::npos);
  std::istringstream in(text);
  EXPECT_EQ(parse_confidence(in, "x"), calibrated);
}

TEST(ConfidenceFile, NameIsTheResultFileStemWithASuffix) {
  // Only a dot inside the last path component starts an extension: day.1 is a folder and keeps its
  // dot, and the leading dot of .hidden belongs to the name.
  for (const auto& [result, confidence] :
       {std::pair{"result_anneal.txt", "result_anneal_confidence.txt"},
        std::pair{"runs/day.1/out", "runs/day.1/out_confidence.txt"},
        std::pair{"runs/a.b/out.dat", "runs/a.b/out_confidence.txt"},
        std::pair{".hidden", ".hidden_confidence.txt"}}) {
    EXPECT_EQ(confidence_file_name(result), confidence) << result;
  }
}

TEST(ConfidenceFile, ResidueShareIsTheLowestOverItsTables) {
  // Residue 1 has 1.0 and 0.985, residue 2 has 0.25 and 0.0; the lower of each pair is its share.
  EXPECT_EQ(residue_shares(small_case()), (std::vector<double>{0.985, 0.0}));
}

// Each case replaces one line of the small file (line numbers from 1) and must be refused at it.
struct BrokenLine {
  int line;
  std::string text;  // empty: the file ends before this line
  std::string expected;
};

class ConfidenceFileReader : public testing::TestWithParam<BrokenLine> {};

TEST_P(ConfidenceFileReader, RefusesWhatIsNotTheFormatNamingFileAndLine) {
  const BrokenLine& c = GetParam();
  std::istringstream original(kSmallText);
  std::string text, line;
  // Copies the text line by line with the chosen line replaced. For an empty replacement the copy
  // stops before it, and the error must then carry the number of the line that is absent.
  for (int number = 1; std::getline(original, line); ++number) {
    if (number == c.line) {
      if (c.text.empty()) break;
      line = c.text;
    }
    text += line + "\n";
  }
  std::istringstream in(text);
  try {
    parse_confidence(in, "run/result_confidence.txt");
    FAIL() << "accepted:\n" << text;
  } catch (const std::runtime_error& error) {
    const std::string message = error.what();
    // The name given to parse_confidence serves the message; no file is opened under it.
    EXPECT_NE(message.find("run/result_confidence.txt, line " + std::to_string(c.line) + ": expected "),
              std::string::npos)
        << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
  }
}

// Covers a wrong version and title, objective words that do not go together, values out of range,
// a missing and a surplus word, an entry out of order, an alternative without its colon, a fourth
// alternative and an early end.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfidenceFileReader,
    testing::Values(BrokenLine{1, "ORVELLE_CONFIDENCE 2", "ORVELLE_CONFIDENCE 1"},
                    BrokenLine{1, "Output_data", "ORVELLE_CONFIDENCE 1"},
                    BrokenLine{2, "objective likelihood uncalibrated", "objective likelihood calibrated"},
                    BrokenLine{3, "sampling_sweeps 0 temperature 1", "sampling_sweeps N"},
                    BrokenLine{3, "sampling_sweeps 10 temperature -1", "T above 0"},
                    BrokenLine{4, "residues 2 tables", "residues N tables T"},
                    BrokenLine{4, "residues 2 tables 2 extra", "not \"extra\""},
                    BrokenLine{7, "2 2 7 0.9850", "residue 1 and table 2"},
                    BrokenLine{7, "1 2 7 1.5", "share (0 to 1)"},
                    BrokenLine{7, "1 2 7 0.9 5-0.1", "not \"5-0.1\""},
                    BrokenLine{8, "2 1 3 0.2 4:0.5 0:0.1 9:0.06 8:0.02", "at most 3 alternatives"},
                    BrokenLine{9, "", "residue 2 and table 2"}));

// Two residues by two tables make four entries, so a fifth is refused even though its line is well
// formed.
TEST(ConfidenceFile, ExtraLinesAndAMissingFileAreRefused) {
  std::istringstream longer(std::string(kSmallText) + "3 1 0 1.0000\n");
  EXPECT_THROW(parse_confidence(longer, "x"), std::runtime_error);
  try {
    read_confidence_file("no/such/result_confidence.txt");
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("no/such/result_confidence.txt"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace orvelle::anneal
