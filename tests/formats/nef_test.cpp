/*
 * Reads whole NEF projects from disk with read_nef and compares sequence, spectra and shift lists
 * with values known from the files. One project is checked in breadth, spectrum by spectrum, and
 * the commented example covers alternatives, nulls and residue codes with a letter. The error
 * suite reads small broken files and expects a ReadError that gives path, line and cause.
 */
#include "formats/nef.hpp"

#include <gtest/gtest.h>

#include <string>

#include "formats/read_error.hpp"

namespace orvelle::formats {
namespace {

// ORVELLE_TEST_DATA_DIR has to expand to a string literal, as it is joined to the next one at
// compile time.
const std::string DATA = ORVELLE_TEST_DATA_DIR "/formats/data/";
const std::string SHARED = ORVELLE_TEST_DATA_DIR "/../../shared/data/formats/";

// "HNC"-style letters of the dimensions' nuclei, `?` for unknown.
std::string nuclei_of(const PeakList& list) {
  std::string letters;
  for (const Dimension& d : list.dimensions) {
    letters += d.nucleus == Nucleus::H ? 'H' : d.nucleus == Nucleus::N ? 'N' : d.nucleus == Nucleus::C ? 'C' : '?';
  }
  return letters;
}

// What one spectrum must hold; nuclei is in the form nuclei_of returns, one letter per dimension.
struct SpectrumCase {
  std::string name;
  std::string experiment;
  std::size_t peaks;
  std::string nuclei;
};

TEST(Nef, ReadsTheProjectUnderWay) {
  const NefProject project = read_nef(SHARED + "sec5_ccpn.nef");
  const auto& residues = project.sequence.residues;
  // Residues 3 to 97 without a gap make 97 - 3 + 1 = 95; the loop below checks that each number
  // follows the one before.
  ASSERT_EQ(residues.size(), 95u);
  EXPECT_EQ(residues.front().number, 3);
  EXPECT_EQ(residues.back().number, 97);
  for (std::size_t i = 1; i < residues.size(); ++i) EXPECT_EQ(residues[i].number, residues[i - 1].number + 1);

  // Listed in the order in which the spectra must come out, since the two are compared index by
  // index.
  const std::vector<SpectrumCase> expected{
      {"nef_nmr_spectrum_hsqc", "H[N]", 108, "HN"},
      {"nef_nmr_spectrum_hncoca", "H[N[co[CA]]]", 92, "HCN"},
      {"nef_nmr_spectrum_hncacb", "H[N[{CA|ca[Cali]}]]", 337, "HCN"},
      {"nef_nmr_spectrum_hnca", "H[N[CA]]", 175, "HCN"},
      {"nef_nmr_spectrum_cbcaconh", "H[N[co[{CA|ca[C]}]]]", 179, "HCN"},
  };
  // Must stop the test on a mismatch, because the loop indexes project.spectra by the expected
  // count.
  ASSERT_EQ(project.spectra.size(), expected.size());
  for (std::size_t s = 0; s < expected.size(); ++s) {
    const PeakList& list = project.spectra[s];
    EXPECT_EQ(list.name, expected[s].name);
    EXPECT_EQ(list.experiment, expected[s].experiment) << list.name;
    EXPECT_EQ(list.peaks.size(), expected[s].peaks) << list.name;
    EXPECT_EQ(nuclei_of(list), expected[s].nuclei) << list.name;
    // One coordinate per dimension in each peak, so position can be indexed by dimension.
    for (const Peak& peak : list.peaks) ASSERT_EQ(peak.position.size(), list.dimensions.size()) << list.name;
  }
  const PeakList& hsqc = project.spectra[0];
  // The pairs hold zero-based dimension indices: {0, 1} joins the H and the N dimension.
  EXPECT_EQ(hsqc.onebond_transfers, (std::vector<std::pair<int, int>>{{0, 1}}));
  // peak 1: '#13' @1 . H / '#13' @1 . N, an observed spin system not placed in the sequence
  const Peak& first = hsqc.peaks[0];
  EXPECT_EQ(first.id, "1");
  EXPECT_DOUBLE_EQ(first.height.value(), 761426.125);
  // A volume that is not given stays an empty optional rather than becoming zero.
  EXPECT_FALSE(first.volume.has_value());
  EXPECT_EQ(first.position, (std::vector<double>{8.594381894, 133.2596959}));
  ASSERT_EQ(first.assignments.size(), 1u);
  // The first index picks the alternative assignment, the second the dimension: [0][0] is the H
  // side and [0][1] the N side.
  EXPECT_EQ(first.assignments[0][0].chain_code, "#13");
  EXPECT_EQ(first.assignments[0][0].sequence_code, "@1");
  EXPECT_EQ(first.assignments[0][1].atom_name, "N");
  const Peak& sixth = hsqc.peaks[5];  // A 54 TRP H / A 54 TRP N
  EXPECT_EQ(sixth.assignments[0][1].residue_name, "TRP");
  EXPECT_EQ(sixth.assignments[0][1].sequence_code, "54");
  // Stops here when there is no shift list, as the next line takes the first one.
  ASSERT_FALSE(project.shift_lists.empty());
  EXPECT_FALSE(project.shift_lists[0].entries.empty());
}

TEST(Nef, ReadsTheFormatsExampleWithAlternativesAndNulls) {
  const NefProject project = read_nef(SHARED + "nef_commented_example.nef");
  EXPECT_EQ(project.shift_lists.size(), 2u);
  ASSERT_EQ(project.spectra.size(), 2u);
  const PeakList& noesy = project.spectra[0];
  EXPECT_EQ(noesy.experiment, "H_H[N].through-space");
  EXPECT_EQ(project.spectra[1].experiment, "HNCCCCCCCCCCCCC");  // classification null: the type
  EXPECT_EQ(noesy.onebond_transfers, (std::vector<std::pair<int, int>>{{1, 2}}));
  ASSERT_GE(noesy.peaks.size(), 5u);
  const Peak& first = noesy.peaks[0];  // five rows with peak_id 1
  // Rows that share a peak_id fold into one peak with one alternative per row, so five rows add
  // four alternatives and no further peaks.
  ASSERT_EQ(first.assignments.size(), 5u);
  // Sequence codes are kept as text because they may carry a letter, as in 24B.
  EXPECT_EQ(first.assignments[1][1].sequence_code, "24B");
  EXPECT_EQ(first.assignments[1][0].atom_name, "HBy");
  EXPECT_DOUBLE_EQ(first.volume.value(), 73000000);
  const Peak& second = noesy.peaks[1];  // peak 3: its first dimension null
  // The id comes from the file and is not the index: the second peak is number 3.
  EXPECT_EQ(second.id, "3");
  // The null dimension keeps an empty slot, so index 1 still means the second dimension.
  EXPECT_TRUE(second.assignments[0][0].empty());
  EXPECT_EQ(second.assignments[0][1].residue_name, "GLY");
  const auto& residues = project.sequence.residues;
  ASSERT_GT(residues.size(), 13u);
  // Code and number are held apart: 24B stays whole in sequence_code, while number keeps just the
  // 24.
  EXPECT_EQ(residues[12].sequence_code, "24B");
  EXPECT_EQ(residues[12].code, 'Q');
  EXPECT_EQ(residues[12].number, 24);
}

TEST(Nef, ShiftEntriesKeepTheirAtomAndUncertainty) {
  const NefProject project = read_nef(SHARED + "nef_commented_example.nef");
  const auto& entries = project.shift_lists[0].entries;
  // at() turns a list that is too short into an exception, where operator[] would be undefined
  // behaviour.
  EXPECT_TRUE(entries.at(0).residue_name.empty());  // `.`: a spin system of unknown residue type
  EXPECT_EQ(entries.at(0).sequence_code, "SS@12");
  const ShiftEntry& entry = entries.at(8);  // A 15 GLY QA 3.42 0.02
  // Joining the four fields checks them in one comparison.
  EXPECT_EQ(entry.chain_code + entry.sequence_code + entry.residue_name + entry.atom_name, "A15GLYQA");
  EXPECT_DOUBLE_EQ(entry.value, 3.42);
  EXPECT_DOUBLE_EQ(entry.uncertainty.value(), 0.02);
}

struct NefErrorCase {
  std::string file;
  std::string message_part;
};

class NefError : public ::testing::TestWithParam<NefErrorCase> {};

TEST_P(NefError, NamesFileAndLine) {
  try {
    read_nef(DATA + GetParam().file);
    FAIL() << "no error for " << GetParam().file;
  } catch (const ReadError& error) {
    // The path is part of the searched text, so the line number must follow it directly.
    EXPECT_NE(std::string(error.what()).find(DATA + GetParam().file + GetParam().message_part), std::string::npos)
        << error.what();
  }
}

// The cases run from a bad value and broken syntax to a loop without a needed tag, where the
// message lists the tags and the frame. The last one feeds in a Sparky list, which already fails
// as STAR syntax.
INSTANTIATE_TEST_SUITE_P(
    Files, NefError,
    ::testing::Values(NefErrorCase{"nef_bad_value.nef", ", line 5: expected a ppm value"},
                      NefErrorCase{"nef_broken_loop.nef", ", line 4: cannot read the STAR"},
                      NefErrorCase{"nef_missing_position.nef",
                                   ", line 10: expected a loop with the tags _nef_peak.peak_id, _nef_peak.position_1, "
                                   "_nef_peak.position_2 (frame nef_nmr_spectrum_a)"},
                      NefErrorCase{"sparky_tabs_3d.list", ", line 1: cannot read the STAR syntax"}));

}  // namespace
}  // namespace orvelle::formats
