/*
 * Runs read_nmrpipe_table on peak-picker tables and checks columns, nuclei, peaks and assignments.
 * The first test uses two tables of the same peaks, the second a small 3D table with axis lines, a
 * tab-separated row and an unassigned peak. The error suite expects each unusable table to end in
 * a ReadError that names the line and what was expected there.
 */
#include "formats/nmrpipe.hpp"

#include <gtest/gtest.h>

#include <string>

#include "formats/read_error.hpp"

namespace orvelle::formats {
namespace {

const std::string DATA = ORVELLE_TEST_DATA_DIR "/formats/data/";
const std::string SHARED = ORVELLE_TEST_DATA_DIR "/../../shared/data/formats/";

TEST(NmrPipeTable, ReadsThePeakPickersTables) {
  // Both tables must give the same values, so one set of checks serves for the two.
  for (const char* name : {"nmrpipe_gb3_hsqc.tab", "nmrpipe_gb3_hsqc_assigned.tab"}) {
    const PeakList list = read_nmrpipe_table(SHARED + name);
    EXPECT_EQ(list.format, "nmrpipe");
    ASSERT_EQ(list.dimensions.size(), 2u) << name;
    EXPECT_EQ(list.dimensions[0].axis_name, "X_PPM");
    EXPECT_EQ(list.dimensions[0].nucleus, Nucleus::unknown);  // no DATA X_AXIS line
    ASSERT_EQ(list.peaks.size(), 53u) << name;
    const Peak& first = list.peaks[0];  // 1 ... 8.299 123.811 ... +8.378066e+07 ... +5.793851e+09 ... Q2HN-N
    EXPECT_EQ(first.id, "1");
    EXPECT_EQ(first.position, (std::vector<double>{8.299, 123.811}));
    EXPECT_DOUBLE_EQ(first.height.value(), 8.378066e7);
    EXPECT_DOUBLE_EQ(first.volume.value(), 5.793851e9);
    ASSERT_EQ(first.assignments.size(), 1u) << name;
    // The label Q2HN-N splits at the dash into one part per dimension. Q, 2 and HN come from the
    // first part; of the second only the atom is checked.
    EXPECT_EQ(first.assignments[0][0].residue_name + first.assignments[0][0].sequence_code +
                  first.assignments[0][0].atom_name + "/" + first.assignments[0][1].atom_name,
              "Q2HN/N");
  }
}

TEST(NmrPipeTable, TakesNucleiFromDataAxisLinesAndNoneAsUnassigned) {
  const PeakList list = read_nmrpipe_table(DATA + "pipe_3d.tab");
  ASSERT_EQ(list.dimensions.size(), 3u);
  EXPECT_EQ(list.dimensions[0].nucleus, Nucleus::H);
  EXPECT_EQ(list.dimensions[1].nucleus, Nucleus::N);
  EXPECT_EQ(list.dimensions[2].nucleus, Nucleus::C);
  ASSERT_EQ(list.peaks.size(), 3u);
  EXPECT_EQ(list.peaks[0].line, 9);
  EXPECT_EQ(list.peaks[1].position, (std::vector<double>{7.9, 118.1, 61.2}));  // tab-separated
  // Heights keep their sign.
  EXPECT_DOUBLE_EQ(list.peaks[1].height.value(), -2.0e4);
  EXPECT_FALSE(list.peaks[1].volume.has_value());
  // An unassigned peak has no alternatives at all, not one with empty slots.
  EXPECT_TRUE(list.peaks[1].assignments.empty());
  // Index 2 is the third dimension, reached through at(0) so that a missing assignment throws.
  EXPECT_EQ(list.peaks[2].assignments.at(0)[2].sequence_code, "3");
}

struct PipeErrorCase {
  std::string path;
  std::string message_part;
};

class NmrPipeTableError : public ::testing::TestWithParam<PipeErrorCase> {};

TEST_P(NmrPipeTableError, NamesFileLineAndWhatWasExpected) {
  try {
    read_nmrpipe_table(GetParam().path);
    FAIL() << "no error for " << GetParam().path;
  } catch (const ReadError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message_part), std::string::npos) << error.what();
  }
}

// The first number ends in two letters O and is refused as a whole. The short row has five values
// for six names in VARS. The last case is a shift table with the same extension as a peak table,
// so the extension does not make it pass.
INSTANTIATE_TEST_SUITE_P(
    Files, NmrPipeTableError,
    ::testing::Values(
        PipeErrorCase{DATA + "pipe_bad_number.tab",
                      "pipe_bad_number.tab, line 10: expected a number in column Y_PPM, found \"118.1OO\""},
        PipeErrorCase{DATA + "pipe_bad_label.tab", "line 11: expected an ASS label with 3 components"},
        PipeErrorCase{DATA + "pipe_short_row.tab", "line 11: expected 6 values as VARS names, found \"5 values\""},
        PipeErrorCase{DATA + "pipe_no_vars.tab", "line 8: expected a VARS line"},
        PipeErrorCase{SHARED + "nmrpipe_gb3_shifts.tab", "nmrpipe_gb3_shifts.tab, line 3: is no peak table"}));

}  // namespace
}  // namespace orvelle::formats
