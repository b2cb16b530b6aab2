/*
 * Checks how a sequence file is turned into a string of residues, their count, a report line and,
 * on failure, a Stop. Each test writes its input into a scratch folder and goes through
 * read_sequence_file, which collects all the outputs of READ_SEQUENCE in one SequenceRead. The two
 * failure tests also require that nothing was reported.
 */
#include "input/sequence.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/text.hpp"
#include "tests/support/scratch_folder.hpp"

namespace orvelle {
namespace {

struct SequenceRead {
  bool ok = false;
  std::string out;
  std::string sequence;
  // Starts at -1 so that the count of 0 expected for an empty file has to come from the reader.
  int n_residues = -1;
  Stop stop;
};

SequenceRead read_sequence_file(const std::string& path) {
  SequenceRead read;
  std::ostringstream out;
  read.ok = READ_SEQUENCE(path, out, read.sequence, read.n_residues, read.stop);
  read.out = out.str();
  return read;
}

TEST(ReadSequence, JoinsTheFirstWordOfEveryLine) {
  const struct {
    const char* name;
    std::string content;
    std::string sequence;
  } cases[] = {
      {"lines_of_different_lengths", "ABC\nDEFG\nH", "ABCDEFGH"},
      {"leading_blanks_and_blank_lines", "  AB\n\n\t \n\tCD\n", "ABCD"},
      {"only_the_first_word_of_a_line", "AB CD\nEF,GH\nIJ/KL\n", "ABEFIJ"},
      {"case_kept", "abC\n", "abC"},
      {"windows_line_ends", "AB\r\nCD\r\n", "ABCD"},
      {"empty_file", "", ""},
  };
  for (const auto& c : cases) {
    const test::ScratchFolder folder;
    const SequenceRead read = read_sequence_file(folder.write("seq.txt", c.content));
    ASSERT_TRUE(read.ok) << c.name;
    EXPECT_EQ(read.sequence, c.sequence) << c.name;
    EXPECT_EQ(read.n_residues, static_cast<int>(c.sequence.size())) << c.name;
  }
}

TEST(ReadSequence, ReportsTheResiduesOnOneLine) {
  const test::ScratchFolder folder;
  const SequenceRead read = read_sequence_file(folder.write("seq.txt", "GSH\nMK\n"));
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.out, " Input sequence has   5  residues: GSHMK\n");
}

TEST(ReadSequence, FiveHundredResiduesAtMost) {
  const test::ScratchFolder folder;
  const std::string line(100, 'A');
  std::string five_hundred;
  // Five lines of 100 give exactly 500 residues; the line ends do not count towards the limit.
  for (int k = 0; k < 5; ++k) five_hundred += line + "\n";
  const SequenceRead full = read_sequence_file(folder.write("500.txt", five_hundred));
  ASSERT_TRUE(full.ok);
  EXPECT_EQ(full.n_residues, 500);

  // One more residue makes 501, which is refused as a whole instead of being cut to 500.
  const SequenceRead over = read_sequence_file(folder.write("501.txt", five_hundred + "G\n"));
  EXPECT_FALSE(over.ok);
  EXPECT_EQ(over.stop.status, EXIT_STOP);
  EXPECT_NE(over.stop.console_line.find("500"), std::string::npos) << over.stop.console_line;
  EXPECT_EQ(over.out, "");
}

TEST(ReadSequence, FileThatCannotBeOpened) {
  const test::ScratchFolder folder;
  const std::string missing = folder.file("none.txt");
  const SequenceRead read = read_sequence_file(missing);
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.stop.status, EXIT_STOP);
  // The scratch path varies in length, so the expected text passes it through fit_text as well.
  EXPECT_EQ(read.stop.console_line, " Fail to open sequence file: " + fit_text(missing, FILE_NAME_LENGTH));
  EXPECT_EQ(read.out, "");
}

}  // namespace
}  // namespace orvelle
