/*
 * Checks the reading of Sparky peak lists, from single assignment labels up to whole files. The
 * label tests call parse_sparky_label directly with a dimension count; the list tests read files
 * and look at dimensions, positions, optional height and volume, and assignments. The error suite
 * reads files that must fail and looks for parts of the message. describe() flattens a label to
 * one string for all comparisons of assignments.
 */
#include "formats/sparky_list.hpp"

#include <gtest/gtest.h>

#include <string>

#include "formats/read_error.hpp"

namespace orvelle::formats {
namespace {

const std::string DATA = ORVELLE_TEST_DATA_DIR "/formats/data/";
const std::string SHARED = ORVELLE_TEST_DATA_DIR "/../../shared/data/formats/";

struct LabelCase {
  std::string label;
  // Given apart from the label, because the label alone does not settle it: a single "?" can stand
  // for two unassigned dimensions.
  std::size_t dimensions;
  // residue name, sequence code and atom of each component, `|`-joined: "Y|3|N"; "" for none
  std::vector<std::string> expected;
};

std::string describe(const AtomLabel& label) {
  // An unassigned component becomes "" and not "||", so the expected lists can tell it from a
  // label with blank parts.
  if (label.empty()) return "";
  return label.residue_name + "|" + label.sequence_code + "|" + label.atom_name;
}

class SparkyLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(SparkyLabel, SplitsResidueAndAtom) {
  const LabelCase& c = GetParam();
  const auto labels = parse_sparky_label(c.label, c.dimensions);
  // Must stop the test on failure, since the loop below dereferences the optional.
  ASSERT_TRUE(labels.has_value()) << c.label;
  std::vector<std::string> described;
  for (const AtomLabel& label : *labels) described.push_back(describe(label));
  EXPECT_EQ(described, c.expected) << c.label;
}

// A component without a residue takes the nearest one named before it: in Q4N-Y3CA-H the last H
// belongs to Y3, not Q4. A "?" in between does not clear that residue, so G9N-?-H gives G9 for the
// H. Residue names are kept as written, "Ala" as well as "A", and primes and double quotes stay
// part of the atom name.
INSTANTIATE_TEST_SUITE_P(Forms, SparkyLabel,
                         ::testing::Values(LabelCase{"Y3N-CA-H", 3, {"Y|3|N", "Y|3|CA", "Y|3|H"}},
                                           LabelCase{"Q4N-Y3CA-Q4H", 3, {"Q|4|N", "Y|3|CA", "Q|4|H"}},
                                           LabelCase{"Q4N-Y3CA-H", 3, {"Q|4|N", "Y|3|CA", "Y|3|H"}},
                                           LabelCase{"?-?-?",
                                                     3,
                                                     {
                                                         "",
                                                         "",
                                                         "",
                                                     }},
                                           LabelCase{"?", 2, {"", ""}}, LabelCase{"G9N-?-H", 3, {"G|9|N", "", "G|9|H"}},
                                           LabelCase{"G16H3'-H8", 2, {"G|16|H3'", "G|16|H8"}},
                                           LabelCase{"T17H2\"-H1'", 2, {"T|17|H2\"", "T|17|H1'"}},
                                           LabelCase{"K10QB-HA", 2, {"K|10|QB", "K|10|HA"}},
                                           LabelCase{"M1MG-CG", 2, {"M|1|MG", "M|1|CG"}},
                                           LabelCase{"Ala12N-HN", 2, {"Ala|12|N", "Ala|12|HN"}}));

// Two components for three dimensions, an empty component between two hyphens, and three
// components for two dimensions are each refused by an empty optional, not by an exception. Only
// the lone "?" may differ from the dimension count.
TEST(SparkyLabel, RefusesWrongComponentCount) {
  EXPECT_FALSE(parse_sparky_label("Y3N-CA", 3).has_value());
  EXPECT_FALSE(parse_sparky_label("Y3N--H", 3).has_value());
  EXPECT_FALSE(parse_sparky_label("?-?-?", 2).has_value());
}

TEST(SparkyList, ReadsTheSavedSampleWithOptionalColumns) {
  const PeakList list = read_sparky_list(SHARED + "sparky_manual.list");
  EXPECT_EQ(list.format, "sparky");
  EXPECT_EQ(list.name, "sparky_manual");
  ASSERT_EQ(list.dimensions.size(), 2u);
  EXPECT_EQ(list.dimensions[1].axis_name, "w2");
  ASSERT_EQ(list.peaks.size(), 5u);
  const Peak& first = list.peaks[0];
  // The line number is that of the file, not the position among the peaks.
  EXPECT_EQ(first.line, 3);
  // Vectors compare exactly, so the reader has to arrive at the same double as the literal does.
  EXPECT_EQ(first.position, (std::vector<double>{4.905, 8.010}));
  ASSERT_TRUE(first.volume.has_value());
  EXPECT_DOUBLE_EQ(*first.volume, 7.15e6);
  // A column that is not there leaves the optional unset; it does not become zero.
  EXPECT_FALSE(first.height.has_value());
  EXPECT_DOUBLE_EQ(list.peaks[2].volume.value(), 1.68e6);  // a volume without its fit method
  ASSERT_EQ(list.peaks[2].assignments.size(), 1u);
  // The first index picks the alternative assignment, the second the dimension.
  EXPECT_EQ(describe(list.peaks[2].assignments[0][1]), "G|16|H8");
}

TEST(SparkyList, ReadsTabsHeightVolumeAndUnassignedPeaks) {
  const PeakList list = read_sparky_list(DATA + "sparky_tabs_3d.list");
  ASSERT_EQ(list.dimensions.size(), 3u);
  ASSERT_EQ(list.peaks.size(), 3u);
  const Peak& first = list.peaks[0];
  // 55.1234567 needs all its decimals: a value rounded or passed through a float would not compare
  // equal.
  EXPECT_EQ(first.position, (std::vector<double>{120.512, 55.1234567, 8.301}));
  EXPECT_DOUBLE_EQ(first.height.value(), -1.5e5);
  EXPECT_DOUBLE_EQ(first.volume.value(), 3.2e6);
  // An unassigned peak has no alternatives at all, rather than one made of empty labels.
  EXPECT_TRUE(list.peaks[1].assignments.empty());
  EXPECT_DOUBLE_EQ(list.peaks[1].height.value(), 2.0e4);
  EXPECT_FALSE(list.peaks[1].volume.has_value());
  EXPECT_EQ(list.peaks[2].line, 5);
  EXPECT_EQ(describe(list.peaks[2].assignments[0][1]), "Y|3|CA");
}

TEST(SparkyList, ListWithoutHeaderTakesItsDimensionsFromTheFirstRow) {
  const PeakList list = read_sparky_list(DATA + "sparky_no_header.list");
  // With no header to go by, three dimensions must follow from the first row, even though that
  // peak is itself unassigned.
  ASSERT_EQ(list.dimensions.size(), 3u);
  ASSERT_EQ(list.peaks.size(), 2u);
  EXPECT_TRUE(list.peaks[0].assignments.empty());
  EXPECT_EQ(list.peaks[1].position, (std::vector<double>{110.9, 45.1, 7.83}));
  EXPECT_EQ(describe(list.peaks[1].assignments[0][2]), "G|9|H");
}

struct ErrorCase {
  std::string file;
  std::string message_part;
};

class SparkyListError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SparkyListError, NamesFileLineAndWhatWasExpected) {
  // For the case with an empty file name this is the data folder itself, which exists but is not a
  // regular file.
  const std::string path = DATA + GetParam().file;
  try {
    read_sparky_list(path);
    FAIL() << "no error for " << path;
  } catch (const ReadError& error) {
    // The whole path is expected in the message, folder included, not just the file name.
    EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find(GetParam().message_part), std::string::npos) << error.what();
  }
}

// "12O.5" holds the letter O, so a reader that stopped at the first odd character would wrongly
// accept 12. A row that is too short reports the end of the line as the thing found.
INSTANTIATE_TEST_SUITE_P(
    Files, SparkyListError,
    ::testing::Values(ErrorCase{"sparky_bad_number.list", "line 4: expected a ppm value in column w2, found \"12O.5\""},
                      ErrorCase{"sparky_empty.list", "holds no peaks"},
                      ErrorCase{"sparky_short_row.list",
                                "line 4: expected a ppm value in column w3, found \"the end of the line\""},
                      ErrorCase{"missing.list", "cannot find"}, ErrorCase{"", "no regular file"}));

}  // namespace
}  // namespace orvelle::formats
