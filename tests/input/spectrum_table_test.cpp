/*
 * Checks the reading of a peak table: a header with the peak and column counts, then one record
 * for each peak, from which shifts, tolerances, capacity, label and a shortened name are filled
 * in. The name rule is tested alone through derive_peak_name and again on tables read from files.
 * The file tests go through read_spectrum_file, which keeps the report, the table and the Stop
 * together. Bad content and a file that cannot be opened end in different statuses and fill
 * different message fields of the Stop.
 */
#include "input/spectrum_table.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/text.hpp"
#include "tests/support/scratch_folder.hpp"

namespace orvelle {
namespace {

TEST(PeakName, DropsParenthesisedParts) {
  // In "V(x(y)z)" the V is kept, skipping runs from the first "(" to the ")" after y, z is kept
  // and the last ")" is dropped, which gives "Vz". A ")" with no open "(" is dropped too, as at
  // the start of ")A(B)C".
  const struct {
    std::string label;
    std::string name;
  } cases[] = {
      {"GS(HA2)", "GS"},
      {"A17(CB)", "A17"},
      {"V(x(y)z)", "Vz"},  // no nesting: the first ")" ends the skipping
      {"AB(CD", "AB"},     // an unclosed "(" drops the rest
      {")A(B)C", "AC"},
      {"G S(x) T", "G S T"},
      {"", ""},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRST"},  // cut to 20
  };
  for (const auto& c : cases) {
    EXPECT_EQ(derive_peak_name(fit_text(c.label, PEAK_LABEL_LENGTH)), fit_text(c.name, PEAK_NAME_LENGTH))
        << c.label;
  }
}

struct SpectrumRead {
  bool ok = false;
  std::string out;
  SPECTRUM_TABLE table;
  Stop stop;
};

// k is the spectrum number shown in the messages; n_residues does not come from the file and sets
// the size of n_candidates.
SpectrumRead read_spectrum_file(int k, const std::string& path, int n_residues) {
  SpectrumRead read;
  std::ostringstream out;
  read.ok = READ_SPECTRUM_TABLE(k, path, n_residues, out, read.table, read.stop);
  read.out = out.str();
  return read;
}

TEST(ReadSpectrumTable, ReadsRecordsLaidOutInEveryWay) {
  // 108 characters, so both limits apply: the label is cut to 100, and the name, "Vz" followed by
  // the L's, to 20.
  const std::string long_label = "V(x(y)z)" + std::string(100, 'L');
  const test::ScratchFolder folder;
  // With two columns a record is two shifts, two tolerances, the capacity and the label. Values
  // may be parted by blanks, commas or tabs and may run on to the next line. Quotes keep the
  // blanks inside a label, and 2*0.2 stands for two tolerances of 0.2. Text after the last value
  // is ignored.
  const std::string path = folder.write("spec1.txt",
                                        "4 2   peaks and columns\n"
                                        "120.5 8.25 0.5 0.05 1 GS(HA2) a comment\n"
                                        "118.0 7.9\n"
                                        "  0.4 0.04 2 A17(CB)\n"
                                        "121.25,8.5,\t0.3,0.03,1,'G S(x) T' comment\n"
                                        "1001 7.5 2*0.2 3 " +
                                            long_label + "\n");
  const SpectrumRead read = read_spectrum_file(1, path, 7);
  ASSERT_TRUE(read.ok) << read.stop.error_text;
  EXPECT_EQ(read.out, " Finish reading spectrum  1 (  4 peaks,  2 chemical shift columns)\n");
  const SPECTRUM_TABLE& t = read.table;
  EXPECT_EQ(t.n_peaks, 4);
  EXPECT_EQ(t.n_columns, 2);
  EXPECT_EQ(t.shift(1, 1), 120.5f);
  EXPECT_EQ(t.shift(1, 2), 8.25f);
  EXPECT_EQ(t.tolerance(1, 1), 0.5f);
  EXPECT_EQ(t.tolerance(1, 2), 0.05f);
  EXPECT_EQ(t.shift(2, 2), 7.9f);  // the record over two lines
  EXPECT_EQ(t.tolerance(2, 1), 0.4f);
  EXPECT_EQ(t.capacity(2), 2);
  EXPECT_EQ(t.shift(3, 1), 121.25f);
  EXPECT_EQ(t.tolerance(3, 2), 0.03f);
  EXPECT_EQ(t.shift(4, 1), 1001.0f);
  EXPECT_EQ(t.tolerance(4, 1), 0.2f);
  EXPECT_EQ(t.tolerance(4, 2), 0.2f);
  EXPECT_EQ(t.capacity(4), 3);
  EXPECT_EQ(t.peak_label(1), fit_text("GS(HA2)", PEAK_LABEL_LENGTH));
  EXPECT_EQ(t.peak_label(3), fit_text("G S(x) T", PEAK_LABEL_LENGTH));
  EXPECT_EQ(t.peak_label(4), long_label.substr(0, 100));
  EXPECT_EQ(t.peak_name(1), fit_text("GS", PEAK_NAME_LENGTH));
  EXPECT_EQ(t.peak_name(2), fit_text("A17", PEAK_NAME_LENGTH));
  EXPECT_EQ(t.peak_name(3), fit_text("G S T", PEAK_NAME_LENGTH));
  EXPECT_EQ(t.peak_name(4), "Vz" + std::string(18, 'L'));
  // One entry for each of the 7 residues passed in, while the next array has one for each of the 4
  // peaks.
  EXPECT_EQ(t.n_candidates.size(), 7);
  EXPECT_EQ(t.n_candidate_residues.size(), 4);
}

TEST(ReadSpectrumTable, HeaderOnly) {
  const test::ScratchFolder folder;
  const SpectrumRead read = read_spectrum_file(2, folder.write("spec2.txt", "0 3\n"), 5);
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.out, " Finish reading spectrum  2 (  0 peaks,  3 chemical shift columns)\n");
  // Without peaks the matrix still keeps its 3 columns.
  EXPECT_EQ(read.table.shift.rows(), 0);
  EXPECT_EQ(read.table.shift.columns(), 3);
  EXPECT_TRUE(read.table.peak_name.empty());
  EXPECT_EQ(read.table.n_candidates.size(), 5);
}

TEST(ReadSpectrumTable, BadOrMissingValuesAreReadErrors) {
  const struct {
    const char* name;
    std::string content;
    std::string where;  // the line the message names
    std::string item;
  } cases[] = {
      {"text_for_a_shift", "2 1\n1.0 0.1 1 A\n1.0 x 1 B\n", "line 3", "peak 2"},
      {"real_for_the_capacity", "1 1\n1.0 0.1 1.5 A\n", "line 2", "peak 1"},
      {"header_not_a_number", "two 1\n", "line 1", "header"},
      {"file_ends_inside_the_table", "2 1\n1.0 0.1 1 A\n\n", "line 3", "peak 2"},
      {"file_ends_inside_a_record", "1 2\n1.0 2.0 0.1\n", "line 2", "peak 1"},
      {"negative_peak_count", "-1 4\n", "line 1", "number of peaks is -1, outside 0 to 50000"},
      {"negative_column_count", "1 -4\n1.0 0.1 1 A\n", "line 1", "number of shift columns is -4"},
      {"peak_count_over_the_limit", "2000000000 1\n1.0 0.1 1 A\n", "line 1", "outside 0 to 50000"},
      {"column_count_over_the_limit", "1 100000000\n", "line 1", "columns is 100000000, outside 0 to 32"},
  };
  for (const auto& c : cases) {
    const test::ScratchFolder folder;
    const std::string path = folder.write("peaks.txt", c.content);
    const SpectrumRead read = read_spectrum_file(1, path, 3);
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.stop.status, EXIT_READ_ERROR);
    EXPECT_NE(read.stop.error_text.find(path), std::string::npos) << read.stop.error_text;
    EXPECT_NE(read.stop.error_text.find(c.where), std::string::npos) << read.stop.error_text;
    EXPECT_NE(read.stop.error_text.find(c.item), std::string::npos) << read.stop.error_text;
    // The "Finish reading" line may appear only after a complete read.
    EXPECT_EQ(read.out, "");
  }
}

TEST(ReadSpectrumTable, FileThatCannotBeOpened) {
  const test::ScratchFolder folder;
  const std::string missing = folder.file("none.txt");
  const SpectrumRead read = read_spectrum_file(3, missing, 3);
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.stop.status, EXIT_STOP);
  EXPECT_EQ(read.stop.console_line, " Fail to open spectrum file   3 : " + fit_text(missing, FILE_NAME_LENGTH));
}

}  // namespace
}  // namespace orvelle
