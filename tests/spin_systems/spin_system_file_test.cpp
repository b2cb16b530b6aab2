/*
 * Checks that a spin system file survives a write and a read, and that bad input is refused with a
 * useful message. One sample record set is written to a scratch folder, read back and compared
 * field by field. The parameterized suite instead feeds handwritten text to the reader and matches
 * parts of the exception message. The remaining tests cover a writer refusal, CRLF line ends and a
 * missing path.
 */
#include "spin_systems/spin_system_file.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/support/scratch_folder.hpp"

namespace orvelle::spin_systems {
namespace {

SpinSystemFile sample_file() {
  SpinSystemFile file;
  file.first_residue_number = -3;
  file.sequence = "MQIFVKTLTG";
  // The space in "hncacb frame" shows that fields may not be split at blanks.
  file.lists = {{1, "sparky", "hsqc", "hsqc", {"H", "N"}, "peaks/hsqc.list"},
                {2, "nef", "hncacb frame", "hncacb", {"H", "N", "C"}, "/data/project.nef"}};
  file.tables = {{1, "intra.txt", {"H", "N", "CA", "CB"}}, {2, "sequential.txt", {"H", "N", "CA-1", "CB-1"}}};
  // 8.1234567 has eight significant digits: printed with a stream's default six it would come back
  // as 8.12346 and fail the exact comparison.
  file.systems = {{1, 8.1234567, 118.25, "complete"}, {2, 7.9, 121.0625, "ambiguous"}};
  file.rows = {{1, 1, 1}, {2, 1, 2}};
  // The first two entries differ only in the peak, 7 against 9, so a reader that merged them would
  // return two shifts instead of three.
  file.shifts = {{1, 1, 3, 2, 7}, {1, 1, 3, 2, 9}, {2, 1, 4, 2, 11}};
  file.peaks = {{1, 1, 4, "12", "root", 1}, {2, 7, 9, ".", "attached", 1}, {2, 8, 10, "x", "sidechain", 0}};
  file.labels = {{2, 7, {"A:5:ALA:H", "A:5:ALA:N", ".:5:.:CA"}}};
  return file;
}

TEST(SpinSystemFile, WrittenFileReadsBackRecordForRecord) {
  test::ScratchFolder folder;
  const SpinSystemFile written = sample_file();
  write_spin_system_file(folder.file("spin_systems.txt"), written);
  const SpinSystemFile read = read_spin_system_file(folder.file("spin_systems.txt"));

  EXPECT_EQ(read.first_residue_number, -3);
  EXPECT_EQ(read.sequence, written.sequence);
  // ASSERT rather than EXPECT, because the indexing below would run past the end of a shorter
  // vector.
  ASSERT_EQ(read.lists.size(), 2u);
  EXPECT_EQ(read.lists[1].name, "hncacb frame");
  EXPECT_EQ(read.lists[1].nuclei, written.lists[1].nuclei);
  EXPECT_EQ(read.lists[0].path, "peaks/hsqc.list");
  ASSERT_EQ(read.tables.size(), 2u);
  EXPECT_EQ(read.tables[1].columns, written.tables[1].columns);
  ASSERT_EQ(read.systems.size(), 2u);
  EXPECT_EQ(read.systems[0].h, 8.1234567);  // exact: the shortest text that reads back the same
  EXPECT_EQ(read.systems[1].n, 121.0625);
  EXPECT_EQ(read.systems[1].status, "ambiguous");
  ASSERT_EQ(read.rows.size(), 2u);
  EXPECT_EQ(read.rows[1].system, 2);
  ASSERT_EQ(read.shifts.size(), 3u);
  EXPECT_EQ(read.shifts[2].peak, 11);
  EXPECT_EQ(read.shifts[2].column, 4);
  ASSERT_EQ(read.peaks.size(), 3u);
  EXPECT_EQ(read.peaks[1].id, ".");
  EXPECT_EQ(read.peaks[1].line, 9);
  EXPECT_EQ(read.peaks[2].role, "sidechain");
  ASSERT_EQ(read.labels.size(), 1u);
  EXPECT_EQ(read.labels[0].labels, written.labels[0].labels);
  EXPECT_EQ(folder.listing(), "spin_systems.txt;");  // no temporary file left beside it
}

TEST(SpinSystemFile, WriterRefusesTextWithATab) {
  test::ScratchFolder folder;
  SpinSystemFile file = sample_file();
  // Tabs separate the fields of a record, so this name would read back as two fields.
  file.lists[0].name = "two\tparts";
  EXPECT_THROW(write_spin_system_file(folder.file("s.txt"), file), std::runtime_error);
}

struct BadFileCase {
  const char* name;
  const char* text;
  const char* expected;  // part of the message
};

class SpinSystemFileErrors : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(SpinSystemFileErrors, MessageNamesLineAndWhatWasExpected) {
  test::ScratchFolder folder;
  const std::string path = folder.write("s.txt", GetParam().text);
  try {
    read_spin_system_file(path);
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find(GetParam().expected), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpinSystemFileErrors,
    ::testing::Values(
        BadFileCase{"WrongVersion", "ORVELLE_SPIN_SYSTEMS 2\n", "line 1: expected the first line"},
        BadFileCase{"EmptyFile", "", "expected the first line"},
        BadFileCase{"UnknownRecord", "ORVELLE_SPIN_SYSTEMS 1\n# c\nsystems\t1\t8\t120\tcomplete\n",
                    "line 3: expected a record"},
        BadFileCase{"TooFewFields", "ORVELLE_SPIN_SYSTEMS 1\nrow\t1\t2\n", "line 2: expected a row record with 3"},
        BadFileCase{"TextForNumber", "ORVELLE_SPIN_SYSTEMS 1\nsystem\t1\tx\t120\tcomplete\n", "the H shift"},
        BadFileCase{"TrailingCharacters", "ORVELLE_SPIN_SYSTEMS 1\nshift\t1\t1\t3\t2\t7b\n", "the peak number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpinSystemFile, ReadsCrLfLinesAndMissingFileIsAnError) {
  test::ScratchFolder folder;
  // The system is the last field, so a carriage return left on the line would stick to the 3.
  const std::string path = folder.write("s.txt", "ORVELLE_SPIN_SYSTEMS 1\r\nrow\t1\t2\t3\r\n");
  EXPECT_EQ(read_spin_system_file(path).rows.at(0).system, 3);
  EXPECT_THROW(read_spin_system_file(folder.file("none.txt")), std::runtime_error);
}

}  // namespace
}  // namespace orvelle::spin_systems
