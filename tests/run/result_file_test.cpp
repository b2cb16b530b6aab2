/*
 * Checks the text of a result file, its writing to disk and its return through the reader that
 * loads a starting group. The literal records pin result_file_text first; the write test then uses
 * that function as the reference for what is on disk, and reads the same file back into fresh
 * collections. Peak matrices are addressed by residue and then table, both counted from 1, and a
 * peak number of 0 means that no peak is placed.
 */
#include "run/result_file.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "model/initial_data_file.hpp"
#include "tests/support/run_fixture.hpp"

namespace orvelle {
namespace {

using namespace test;

// Each member is given as one column of peak numbers per table. Array counts from 1 and the vector
// from 0, hence g - 1.
Array<ASSIGNMENT> group_of(const std::vector<Columns>& members) {
  Array<ASSIGNMENT> group(static_cast<int>(members.size()));
  for (int g = 1; g <= group.size(); ++g) group(g).peaks = peaks_of(members[static_cast<std::size_t>(g - 1)]);
  return group;
}

TEST(ResultFileText, TitleThenOneRecordPerIndividualAndTable) {
  const Array<ASSIGNMENT> group = group_of({{{0, 12, 7, 0, 3}, {4, 0, 0, 9, 1}}, {{0, 12, 7, 0, 5}, {4, 0, 2, 9, 1}}});
  EXPECT_EQ(result_file_text(group, 2, 5, 2),
            " Output_data\n"
            "   0  12  7  0  3\n"
            "   4  0  0  9  1\n"
            "   0  12  7  0  5\n"
            "   4  0  2  9  1\n");
  // Only the first group_size individuals are written.
  EXPECT_EQ(result_file_text(group, 1, 5, 2), " Output_data\n   0  12  7  0  3\n   4  0  0  9  1\n");
}

// A record without residues holds no numbers but still takes up its line: 2 individuals with 3
// tables give 1 + 2 * 3 = 7 lines.
TEST(ResultFileText, NoResiduesGiveBlankRecords) {
  Array<ASSIGNMENT> group(2);
  for (ASSIGNMENT& a : group) a.peaks = Matrix<int>(0, 3);
  const std::vector<std::string> lines = lines_of(result_file_text(group, 2, 0, 3));
  ASSERT_EQ(lines.size(), 1u + 2u * 3u);
  EXPECT_EQ(lines[0], " Output_data");
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(trim_blanks(lines[i]), "") << "record " << i;
}

TEST(WriteResultFile, WritesReplacesAndIsReadBackValueForValue) {
  // Long records (500 residues, peak numbers up to four digits) must come back exactly through
  // the reader of a later run's starting group.
  const int n_residues = 500, n_tables = 2, m = 3;
  Array<SPECTRUM_TABLE> tables(n_tables);
  for (SPECTRUM_TABLE& t : tables) t.n_peaks = 9999;
  Array<ASSIGNMENT> group(m);
  for (int g = 1; g <= m; ++g) {
    group(g).peaks = Matrix<int>(n_residues, n_tables);
    for (int t = 1; t <= n_tables; ++t) {
      // The remainder keeps the numbers within 0 to 9999, so none exceeds the n_peaks set above.
      // With r, t and g all 1 the sum is 112679 and the peak number 2679.
      for (int r = 1; r <= n_residues; ++r) group(g).peaks(r, t) = (r * 7919 + t * 104729 + g * 31) % 10000;
    }
  }
  ScratchFolder folder;
  const std::string path = folder.file("result.txt");
  folder.write("result.txt", "an older file that is longer than nothing\n");
  std::string error;
  // The name arrives as a 128-character field, padded with blanks.
  ASSERT_TRUE(WRITE_RESULT_FILE(fit_text(path, FILE_NAME_LENGTH), group, m, n_residues, n_tables, error)) << error;
  EXPECT_EQ(read_file(path), result_file_text(group, m, n_residues, n_tables));
  // Replacing the older file must not leave a second file, such as a temporary one, in the folder.
  EXPECT_EQ(folder.names(), std::vector<std::string>{"result.txt"});

  RUN_COLLECTIONS read_back;
  CREATE_RUN_COLLECTIONS(m, m, n_residues, n_tables, read_back);
  std::ostringstream out;
  Stop stop;
  ASSERT_TRUE(READ_INITIAL_DATA_FILE(Program::pure, path, tables, n_residues, n_tables, m, out, read_back, stop))
      << stop.console_line << stop.error_text;
  for (int g = 1; g <= m; ++g) EXPECT_EQ(read_back.GROUP(g).peaks, group(g).peaks) << "individual " << g;
}

TEST(WriteResultFile, FolderThatDoesNotExistFailsNamingTheFile) {
  ScratchFolder folder;
  const std::string path = folder.file("missing/result.txt");
  const Array<ASSIGNMENT> group = group_of({{{1, 2}}});
  std::string error;
  EXPECT_FALSE(WRITE_RESULT_FILE(path, group, 1, 2, 1, error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  // The failed call must not have created the absent folder either.
  EXPECT_TRUE(folder.names().empty());
}

}  // namespace
}  // namespace orvelle
