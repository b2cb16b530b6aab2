/*
 * Checks the reader of the connection table, whose rows each join a column of one spectrum with a
 * column of another. A row holds two table numbers, two column numbers and two residue offsets, in
 * that order. The tests cover the free layout of the file, rows whose numbers make no sense for
 * the given spectra and sequence, values that cannot be read, and a file that cannot be opened.
 * Nonsensical rows end with EXIT_STOP, unreadable values with EXIT_READ_ERROR.
 */
#include "input/connection_table.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/text.hpp"
#include "tests/support/scratch_folder.hpp"

namespace orvelle {
namespace {

// Two tables: the first with 2 shift columns, the second with 3.
Array<SPECTRUM_TABLE> two_tables() {
  Array<SPECTRUM_TABLE> tables(2);
  // The column counts differ so that the limits can be told apart: column 3 is refused for table 1
  // but accepted for table 2.
  tables(1).n_columns = 2;
  tables(2).n_columns = 3;
  return tables;
}

struct ConnectionRead {
  bool ok = false;
  std::string out;
  CONNECTION_TABLE connections;
  Stop stop;
};

ConnectionRead read_connections(const std::string& path) {
  ConnectionRead read;
  std::ostringstream out;
  // The 10 is the number of residues in the sequence, which bounds the offsets.
  read.ok = READ_CONNECTION_TABLE(path, "Fail to open connection file: ", two_tables(), 10, out, read.connections,
                                  read.stop);
  read.out = out.str();
  return read;
}

TEST(ReadConnectionTable, RowsInFileOrder) {
  const test::ScratchFolder folder;
  // Six values make a row, wherever the lines break: row 2 takes its last two from the next line.
  // Words after the sixth value are passed over, commas separate as blanks do, and the count 3
  // ends the reading before the line of nines.
  const ConnectionRead read = read_connections(folder.write("conn.txt",
                                                            "3   rows\n"
                                                            "1 2 1 1 0 0  CA of the same residue\n"
                                                            "2 1 3 2\n"
                                                            "  0 1\n"
                                                            "1,1,2,1,-1,0\n"
                                                            "9 9 9 9 9 9 not read\n"));
  ASSERT_TRUE(read.ok) << read.stop.console_line << read.stop.error_text;
  EXPECT_EQ(read.out, " Finish reading connection table, which has  3 rows\n");
  const CONNECTION_TABLE& c = read.connections;
  EXPECT_EQ(c.n_connections, 3);
  ASSERT_EQ(c.rows.rows(), 3);
  ASSERT_EQ(c.rows.columns(), 6);
  // This array counts from 0 and the rows of the table from 1, hence the shift by one below.
  const int expected[3][6] = {{1, 2, 1, 1, 0, 0}, {2, 1, 3, 2, 0, 1}, {1, 1, 2, 1, -1, 0}};
  for (int r = 1; r <= 3; ++r) {
    for (int col = 1; col <= 6; ++col) EXPECT_EQ(c.rows(r, col), expected[r - 1][col - 1]) << r << "," << col;
  }
  EXPECT_EQ(c.rows(2, OFFSET_B), 1);
}

TEST(ReadConnectionTable, EmptyTable) {
  const test::ScratchFolder folder;
  const ConnectionRead none = read_connections(folder.write("none.txt", "0\n"));
  ASSERT_TRUE(none.ok);
  EXPECT_EQ(none.out, " Finish reading connection table, which has  0 rows\n");
  EXPECT_TRUE(none.connections.rows.empty());
}

TEST(ReadConnectionTable, RefusesRowsThatCannotBeScored) {
  // Table numbers run from 1 to 2 and column numbers from 1 to the column count of their own
  // table. Offsets of opposite sign are refused, though one of them may be 0. The extreme pair has
  // a difference that does not fit in an int, so it must be refused without overflow on the way.
  const struct {
    std::string row;
    std::string reason;
  } cases[] = {
      {"0 1 1 1 0 0", "table"},  {"1 3 1 1 0 0", "table"},   {"-1 1 1 1 0 0", "table"},
      {"1 2 3 1 0 0", "column"}, {"1 2 1 4 0 0", "column"},  {"2 1 1 0 0 0", "column"},
      {"1 2 1 1 1 -1", "offset"}, {"1 2 1 1 -1 1", "offset"}, {"1 2 1 1 2147483647 -2147483648", "offset"},
      {"1 2 1 1 2147483647 2147483647", "offset 2147483647 is beyond the sequence's 10 residues"},
      {"1 2 1 1 -11 -11", "offset -11 is beyond"},
  };
  for (const auto& c : cases) {
    const test::ScratchFolder folder;
    // The bad row is the second one, after a good one.
    const ConnectionRead read = read_connections(folder.write("conn.txt", "3\n2 2 3 3 1 0\n" + c.row + "\n1 1 1 1 0 0\n"));
    SCOPED_TRACE(c.row);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.stop.status, EXIT_STOP);
    EXPECT_NE(read.stop.console_line.find("row 2"), std::string::npos) << read.stop.console_line;
    EXPECT_NE(read.stop.console_line.find(c.reason), std::string::npos) << read.stop.console_line;
    // The line that announces the finished table appears only on success.
    EXPECT_EQ(read.out, "");
  }
}

TEST(ReadConnectionTable, BadOrMissingValuesAreReadErrors) {
  const struct {
    std::string content;
    std::string where;
  } cases[] = {
      {"2\n1 2 1 1 0 0\n1 2 x 1 0 0\n", "line 3"},
      {"2\n1 2 1 1 0 0\n1 2 1\n", "line 3"},      // the file ends inside a row
      {"many\n", "line 1"},
      {"", "line 0"},
      {"2000000000\n1 2 1 1 0 0\n", "line 1: the number of rows is 2000000000, outside 0 to 4096"},
      {"-2\n1 2 1 1 0 0\n", "line 1: the number of rows is -2"},
  };
  for (const auto& c : cases) {
    const test::ScratchFolder folder;
    const std::string path = folder.write("conn.txt", c.content);
    const ConnectionRead read = read_connections(path);
    SCOPED_TRACE(c.content);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.stop.status, EXIT_READ_ERROR);
    EXPECT_NE(read.stop.error_text.find(path), std::string::npos) << read.stop.error_text;
    EXPECT_NE(read.stop.error_text.find(c.where), std::string::npos) << read.stop.error_text;
  }
}

TEST(ReadConnectionTable, FileThatCannotBeOpenedIsNamedWithTheProgramsText) {
  const test::ScratchFolder folder;
  const std::string missing = folder.file("none.txt");
  ConnectionRead read;
  std::ostringstream out;
  // The opening words come from the caller, so each program keeps its own wording; the file name
  // is filled up to its full field.
  EXPECT_FALSE(READ_CONNECTION_TABLE(missing, "Fail to open connection table file: ", two_tables(), 10, out,
                                     read.connections, read.stop));
  EXPECT_EQ(read.stop.status, EXIT_STOP);
  EXPECT_EQ(read.stop.console_line, " Fail to open connection table file: " + fit_text(missing, FILE_NAME_LENGTH));
}

}  // namespace
}  // namespace orvelle
