/*
 * Checks the loading of a starting group from a result file and the warnings about starting
 * entries that break the assignment rules. The fixture builds small tables and an empty group, and
 * its tests write a file, call read and then look at run_, out_ and stop_. Those members live
 * through a whole test, so loops over several files clear stop_ before each read. The conflict
 * test needs no file: it fills the group directly and compares the warning text.
 */
#include "model/initial_data_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "common/text.hpp"
#include "tests/support/random_model.hpp"

namespace orvelle {
namespace {

const std::string kTitleMessage =
    " The title of the input initial data file does not begin with \"Output_data\", please check.";

// Three residues, table 1 with 3 peaks and table 2 with 2, a group of two.
class ReadInitialDataFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    directory_ = std::filesystem::temp_directory_path() /
                 ("orvelle_initial_data_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory_);
    tables_ = Array<SPECTRUM_TABLE>(2);
    tables_(1) = test::make_plain_table(3);
    tables_(2) = test::make_plain_table(2);
    // The group size, residue count and table count here must agree with those that read passes
    // on.
    CREATE_RUN_COLLECTIONS(2, 1, 3, 2, run_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string write_file(const std::string& content) {
    const std::string name = (directory_ / "result.dat").string();
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before a test opens it. A second call in the same test replaces the content.
    std::ofstream(name) << content;
    return name;
  }

  bool read(Program program, const std::string& name) {
    return READ_INITIAL_DATA_FILE(program, name, tables_, 3, 2, 2, out_, run_, stop_);
  }

  std::filesystem::path directory_;
  Array<SPECTRUM_TABLE> tables_;
  RUN_COLLECTIONS run_;
  std::ostringstream out_;
  Stop stop_;
};

// One record of three residues for each table, with the tables of individual 1 before those of
// individual 2. " 2 0 1" is therefore individual 1, table 2: peak 2 at residue 1, nothing at
// residue 2, peak 1 at residue 3.
const char* const kFourRecords = " 1 0 3\n 2 0 1\n 0 1 2\n 0 2 0\n";

TEST_F(ReadInitialDataFile, TitleTestOfEachProgram) {
  // The hybrid and anneal programs accept a title that begins with "Output_data", so
  // "Output_data2" passes; the pure program wants the whole title to match. Quotes and the blanks
  // inside them do not count, but letter case does.
  const struct {
    Program program;
    const char* title;
    bool accepted;
  } cases[] = {{Program::hybrid, "Output_data", true},  {Program::hybrid, "Output_data2", true},
               {Program::hybrid, "Output_dat", false},  {Program::hybrid, "output_data", false},
               {Program::pure, "Output_data", true},    {Program::pure, "Output_data2", false},
               {Program::pure, "'  Output_data '", true}, {Program::anneal, "Output_data2", true},
               {Program::anneal, "Output_dat", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    stop_ = Stop{};
    const std::string name = write_file(std::string(" ") + c.title + "\n" + kFourRecords);
    EXPECT_EQ(read(c.program, name), c.accepted);
    if (c.accepted) {
      // This 2 stands in the last of the four records.
      EXPECT_EQ(run_.GROUP(2).peaks(2, 2), 2);
    } else {
      EXPECT_EQ(stop_.status, EXIT_STOP);
      EXPECT_EQ(stop_.console_line, kTitleMessage);
    }
  }
}

TEST_F(ReadInitialDataFile, RecordsOverLinesAndOnlyTheFirstGroupSize) {
  // Individual 1's table-2 record runs over two lines and has text after its last value; a
  // third individual follows (its 3 is no peak of table 2, so reading it would be refused).
  const std::string name =
      write_file("Output_data\n 1 0 3\n 2 0\n 1 left over\n\n 0 1 2\n 0 2 0\n 3 3 3\n 3 3 3\n");
  run_.GROUP(1).peaks(2, 1) = 2;  // a pre-assigned entry: the file's value replaces it
  ASSERT_TRUE(read(Program::hybrid, name)) << stop_.console_line << stop_.error_text;
  // Residue 2 of table 1 has no entry here: the 0 in " 1 0 3" overwrites the 2 set above, so zeros
  // are stored like other values.
  EXPECT_EQ(run_.GROUP(1).peaks, test::make_individual(3, 2, {{1, 1, 1}, {3, 1, 3}, {1, 2, 2}, {3, 2, 1}}).peaks);
  EXPECT_EQ(run_.GROUP(2).peaks, test::make_individual(3, 2, {{2, 1, 1}, {3, 1, 2}, {2, 2, 2}}).peaks);
  EXPECT_EQ(out_.str(), " Initialize the group using the input file: " + fit_text(name, FILE_NAME_LENGTH) + "\n");
}

TEST_F(ReadInitialDataFile, ValueOutsideItsTableIsRefusedWithItsPlace) {
  // An entry may run from 0, for no peak, to the number of peaks in its table: 3 is too large for
  // table 2, which has 2 peaks, and 4 for table 1, which has 3.
  const struct {
    const char* records;
    const char* place;
  } cases[] = {{" 1 0 3\n 3 0 1\n 0 1 2\n 0 2 0\n", "individual 1, table 2, residue 1"},
               {" 1 0 3\n 2 0 1\n 0 1 2\n 0 2 -1\n", "individual 2, table 2, residue 3"},
               {" 1 0 4\n 2 0 1\n 0 1 2\n 0 2 0\n", "individual 1, table 1, residue 3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place);
    stop_ = Stop{};
    const std::string name = write_file(std::string("Output_data\n") + c.records);
    EXPECT_FALSE(read(Program::hybrid, name));
    EXPECT_EQ(stop_.status, EXIT_STOP);
    EXPECT_NE(stop_.console_line.find(name), std::string::npos) << stop_.console_line;
    EXPECT_NE(stop_.console_line.find(c.place), std::string::npos) << stop_.console_line;
  }
}

TEST_F(ReadInitialDataFile, ShortFileOrNonIntegerIsAReadError) {
  // In turn: the last record lacks its third value, a letter stands in place of a number, and no
  // records follow the title.
  for (const char* records : {" 1 0 3\n 2 0 1\n 0 1 2\n 0 2\n", " 1 0 3\n 2 0 1\n 0 1 x\n 0 2 0\n", ""}) {
    SCOPED_TRACE(records);
    stop_ = Stop{};
    EXPECT_FALSE(read(Program::pure, write_file(std::string("Output_data\n") + records)));
    EXPECT_EQ(stop_.status, EXIT_READ_ERROR);
    EXPECT_FALSE(stop_.error_text.empty());
  }
}

TEST_F(ReadInitialDataFile, MissingFileStops) {
  const std::string name = (directory_ / "absent.dat").string();
  EXPECT_FALSE(read(Program::hybrid, name));
  EXPECT_EQ(stop_.status, EXIT_STOP);
  EXPECT_EQ(stop_.console_line, " Fail to open the initializing file: " + fit_text(name, FILE_NAME_LENGTH));
}

// Table 1: peaks 1 to 3 of capacity 1, candidates of residues {1, 2}, {2, 3}, {3}; table 2: peak
// 2 pre-assigned to residue 3 by its name, peak 1 a candidate of residues 1 and 2.
TEST(ReportStartConflicts, CountsEntriesThatBreakCandidacyCapacityOrAPreassignment) {
  Array<SPECTRUM_TABLE> tables(2);
  tables(1) = test::make_plain_table(3);
  test::set_candidates(tables(1), 3, {{1, 2}, {2, 3}, {3}});
  tables(2) = test::make_plain_table(2);
  // The name ending in 3 ties this peak to residue 3. Its candidate list below is empty, yet
  // placing it there is not counted as a conflict.
  tables(2).peak_name(2) = fit_text("X3", PEAK_NAME_LENGTH);
  test::set_candidates(tables(2), 3, {{1, 2}, {}});
  // In the last case peak 2 fills all three residues of table 1. It is no candidate of residue 1,
  // which makes 1 entry, and three uses against a capacity of 1 make 2 beyond it.
  const struct {
    const char* name;
    std::vector<std::vector<int>> individual;  // (table) -> peaks of residues 1 to 3
    std::string report;
  } cases[] = {
      {"respects_everything", {{1, 2, 3}, {1, 0, 2}}, ""},
      {"empty_start_loses_the_preassignment", {{0, 0, 0}, {0, 0, 0}},
       " Warning: start.txt, table 2: 0 entries where the peak is not a candidate, 0 uses beyond a peak's "
       "capacity, 1 pre-assigned residues holding another entry"},
      {"peak_where_it_is_no_candidate", {{3, 0, 0}, {1, 0, 2}},
       " Warning: start.txt, table 1: 1 entries where the peak is not a candidate, 0 uses beyond"},
      {"capacity_one_peak_everywhere", {{2, 2, 2}, {1, 1, 2}},
       " Warning: start.txt, table 1: 1 entries where the peak is not a candidate, 2 uses beyond a peak's "
       "capacity, 0 pre-assigned"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RUN_COLLECTIONS run;
    CREATE_RUN_COLLECTIONS(1, 0, 3, 2, run);
    for (int t = 1; t <= 2; ++t) {
      // The group counts tables and residues from 1, the vectors of the case from 0.
      for (int r = 1; r <= 3; ++r) run.GROUP(1).peaks(r, t) = c.individual[t - 1][r - 1];
    }
    std::ostringstream out;
    REPORT_START_CONFLICTS("start.txt", tables, run, 1, 3, 2, out);
    // The empty report needs its own test, because any output begins with an empty string.
    if (c.report.empty()) {
      EXPECT_EQ(out.str(), "");
    } else {
      // rfind from position 0 matches only at the start, so the text must begin with the expected
      // warning. A table without conflicts therefore may not print a line ahead of it, while
      // whatever follows is left open.
      EXPECT_EQ(out.str().rfind(c.report, 0), 0u) << out.str();
    }
  }
}

}  // namespace
}  // namespace orvelle
