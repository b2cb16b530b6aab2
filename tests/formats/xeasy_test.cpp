/*
 * Checks the XEASY readers: peak lists whose assignments are written as atom names or as atom
 * numbers, and the .prot file that gives those numbers their atoms. Numbered lists need the .prot
 * path as second argument; named ones do without. Rows that repeat a peak become alternative
 * assignments of one peak. The error suite runs bad combinations of both files and looks for the
 * message.
 */
#include "formats/xeasy.hpp"

#include <gtest/gtest.h>

#include <string>

#include "formats/read_error.hpp"

namespace orvelle::formats {
namespace {

const std::string DATA = ORVELLE_TEST_DATA_DIR "/formats/data/";
const std::string SHARED = ORVELLE_TEST_DATA_DIR "/../../shared/data/formats/";

// Atom, dot, chain and residue number: "N.A4" is atom N of residue 4 in chain A.
std::string describe(const AtomLabel& label) { return label.atom_name + "." + label.chain_code + label.sequence_code; }

TEST(XeasyPeaks, ReadsNamedAssignmentsAndAlternatives) {
  const PeakList list = read_xeasy_peaks(SHARED + "xeasy_basic.peaks");
  EXPECT_EQ(list.format, "xeasy");
  EXPECT_EQ(list.experiment, "N15TOCSY");
  ASSERT_EQ(list.dimensions.size(), 3u);
  EXPECT_EQ(list.dimensions[0].axis_name, "HN");
  EXPECT_EQ(list.dimensions[0].nucleus, Nucleus::H);
  EXPECT_EQ(list.dimensions[1].nucleus, Nucleus::H);
  EXPECT_EQ(list.dimensions[2].nucleus, Nucleus::N);
  ASSERT_EQ(list.peaks.size(), 3u);  // rows 3 and 4 are one peak
  const Peak& first = list.peaks[0];
  EXPECT_EQ(first.id, "1");
  EXPECT_EQ(first.line, 7);
  EXPECT_EQ(first.position, (std::vector<double>{8.731, 8.723, 115.265}));
  EXPECT_DOUBLE_EQ(first.volume.value(), 5.5);
  ASSERT_EQ(first.assignments.size(), 1u);
  EXPECT_EQ(describe(first.assignments[0][2]), "N.A4");
  // The sequence code holds the number alone; the chain letter has been split off.
  EXPECT_EQ(first.assignments[0][2].sequence_code, "4");
  EXPECT_TRUE(list.peaks[1].assignments.empty());  // - - -
  const Peak& third = list.peaks[2];
  ASSERT_EQ(third.assignments.size(), 2u);
  // The two alternatives differ only in the atom of the second dimension as checked here, HA2
  // against HA3 of residue 6.
  EXPECT_EQ(describe(third.assignments[0][1]), "HA2.A6");
  EXPECT_EQ(describe(third.assignments[1][1]), "HA3.A6");
}

TEST(XeasyPeaks, ResolvesAtomNumbersThroughTheProtFile) {
  const PeakList list = read_xeasy_peaks(DATA + "xeasy_numbers.peaks", SHARED + "xeasy_basic.prot");
  EXPECT_EQ(list.dimensions[1].nucleus, Nucleus::N);
  EXPECT_EQ(list.dimensions[1].axis_name, "N15");
  ASSERT_EQ(list.peaks.size(), 3u);
  // at() throws when a peak has no assignment, so the test fails cleanly instead of reading past
  // the end.
  EXPECT_EQ(describe(list.peaks[0].assignments.at(0)[0]), "HE1.A1");
  EXPECT_EQ(describe(list.peaks[0].assignments.at(0)[1]), "N.A1");
  ASSERT_EQ(list.peaks[1].assignments.size(), 2u);  // the second row, tab-separated, is an alternative
  EXPECT_EQ(describe(list.peaks[1].assignments[0][0]), "QE.A2");
  EXPECT_EQ(describe(list.peaks[1].assignments[1][0]), "HE.A3");
  EXPECT_TRUE(list.peaks[2].assignments.empty());  // 0 0
}

TEST(XeasyProt, ReadsAtomsAndMissingShifts) {
  const auto atoms = read_xeasy_prot(SHARED + "xeasy_basic.prot");
  ASSERT_EQ(atoms.size(), 8u);
  // The index starts at 0 and the atom numbers of this file at 1, so element 4 is atom 5.
  EXPECT_EQ(atoms[4].number, 5);
  EXPECT_DOUBLE_EQ(atoms[4].shift.value(), 27.054);
  EXPECT_EQ(atoms[4].atom_name, "CE");
  EXPECT_EQ(atoms[4].sequence_code, "2");
}

struct XeasyErrorCase {
  std::string peaks;
  std::string prot;
  std::string message_part;
};

class XeasyPeaksError : public ::testing::TestWithParam<XeasyErrorCase> {};

TEST_P(XeasyPeaksError, NamesFileLineAndWhatWasExpected) {
  const XeasyErrorCase& c = GetParam();
  try {
    // An empty name has to stay empty: with the folder put before it, the reader would get a
    // folder as its .prot file.
    read_xeasy_peaks(DATA + c.peaks, c.prot.empty() ? "" : SHARED + c.prot);
    FAIL() << "no error for " << c.peaks;
  } catch (const ReadError& error) {
    EXPECT_NE(std::string(error.what()).find(c.message_part), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, XeasyPeaksError,
    ::testing::Values(
        XeasyErrorCase{"xeasy_unknown_atom.peaks", "xeasy_basic.prot",
                       "xeasy_unknown_atom.peaks, line 5: expected an atom number of the .prot file, found \"57\""},
        XeasyErrorCase{"xeasy_numbers.peaks", "",
                       "line 5: expected atom names (ATOM.RESIDUE); for atom numbers give the .prot file"},
        XeasyErrorCase{"xeasy_no_header.peaks", "", "line 4: expected the header line '# Number of dimensions N'"},
        XeasyErrorCase{"xeasy_bad_number.peaks", "xeasy_basic.prot",
                       "line 8: expected a ppm value in dimension 2, found \"12O.000\""},
        XeasyErrorCase{"xeasy_short_row.peaks", "xeasy_basic.prot", "line 8: expected a peak number, 2 shifts"}));

}  // namespace
}  // namespace orvelle::formats
