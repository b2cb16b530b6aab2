/*
 * Checks the text helpers under the readers: number parsing, splitting into lines and fields, the
 * file-type check before reading, and the cap on peaks. The parsing and splitting tests work on
 * literals, while the file tests use a temporary FIFO and paths of the system.
 */
#include "formats/file_text.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "formats/read_error.hpp"

namespace orvelle::formats {
namespace {

struct NumberCase {
  std::string field;
  std::optional<double> value;
};

class ParseDouble : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ParseDouble, TakesTheWholeFieldOrNothing) { EXPECT_EQ(parse_double(GetParam().field), GetParam().value); }

// Trailing characters refuse the whole field instead of yielding the leading number: "8.3ppm" is
// not 8.3, and "12O.5" holds a letter O. A leading plus is accepted; nan and inf are refused.
INSTANTIATE_TEST_SUITE_P(Fields, ParseDouble,
                         ::testing::Values(NumberCase{"8.301", 8.301}, NumberCase{"+8.378066e+07", 8.378066e7},
                                           NumberCase{"-1.5e5", -1.5e5}, NumberCase{"120", 120.0},
                                           NumberCase{"12O.5", std::nullopt}, NumberCase{"8.3ppm", std::nullopt},
                                           NumberCase{"", std::nullopt}, NumberCase{"nan", std::nullopt},
                                           NumberCase{"inf", std::nullopt}, NumberCase{"?", std::nullopt}));

TEST(FileText, SplitsLinesAndFieldsOnBlanksTabsAndCrlf) {
  // The carriage return goes with the line end, and the empty line is kept as an entry of its own.
  const auto lines = split_lines("a\tb  c\r\n\nlast");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(split_fields(lines[0]), (std::vector<std::string_view>{"a", "b", "c"}));
  EXPECT_EQ(lines[2], "last");
}

TEST(FileText, RefusesAFifoWithoutOpeningIt) {
  const std::string path = testing::TempDir() + "orvelle_formats_fifo";
  // A FIFO left by an interrupted run would make mkfifo fail.
  std::filesystem::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Opening a FIFO with no writer would block forever; the check must come first.
  EXPECT_THROW(read_regular_file(path), ReadError);
  std::filesystem::remove(path);
}

TEST(FileText, RefusesADeviceAndADirectory) {
  for (const char* path : {"/dev/null", "/"}) {
    try {
      read_regular_file(path);
      FAIL() << path;
    } catch (const ReadError& error) {
      EXPECT_NE(std::string(error.what()).find("is no regular file"), std::string::npos) << error.what();
    }
  }
}

TEST(FileText, CapsTheNumberOfPeaks) {
  // With MAX_PEAKS - 1 peaks held there is room for exactly one more; at MAX_PEAKS the next one is
  // refused.
  EXPECT_NO_THROW(check_room_for_peak(MAX_PEAKS - 1, "big.list", 7));
  EXPECT_THROW(check_room_for_peak(MAX_PEAKS, "big.list", 7), ReadError);
}

}  // namespace
}  // namespace orvelle::formats
