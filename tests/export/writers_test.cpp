/*
 * Writes the same fixture assignment as a Sparky list, NMR-STAR text and NEF text, and checks what
 * comes back from parsing it. Assigned runs the chain from peak lists and consensus to atoms per
 * peak and then to shifts; each writer gets the parts it needs. Sparky and NMR-STAR output also
 * goes through the project's own readers, while the NMR-STAR and NEF texts are opened with gemmi
 * and compared loop by loop through loop_rows.
 */
#include <gemmi/cif.hpp>
#include <gtest/gtest.h>

#include "export/nef_writer.hpp"
#include "export/nmr_star_writer.hpp"
#include "export/sparky_writer.hpp"
#include "formats/nmr_star.hpp"
#include "formats/sparky_list.hpp"
#include "tests/common/scratch_folder.hpp"
#include "tests/export/export_fixture.hpp"

namespace orvelle::exporting {
namespace {

namespace fx = test_fixture;
namespace cif = gemmi::cif;

// Members are initialised in the order they are declared, and atoms reads consensus and lists,
// shifts reads lists and atoms. Moving one up would use a member before it exists.
struct Assigned {
  std::vector<formats::PeakList> lists = fx::lists();
  consensus::Consensus consensus = fx::consensus();
  std::vector<std::vector<PeakAtoms>> atoms = assign_peaks(consensus, fx::spin_system_file(), lists);
  std::vector<AtomShift> shifts = shift_list(peak_observations(lists, atoms));
};

struct LabelCase {
  PeakAtoms atoms;
  const char* label;
};

class SparkyLabelWritten : public ::testing::TestWithParam<LabelCase> {};

TEST_P(SparkyLabelWritten, FollowsSparkysConvention) {
  EXPECT_EQ(sparky_label(GetParam().atoms, fx::sequence()), GetParam().label);
}

const std::optional<AtomRef> kNone;

INSTANTIATE_TEST_SUITE_P(
    Cases, SparkyLabelWritten,
    ::testing::Values(LabelCase{{AtomRef{2, "H"}, AtomRef{2, "N"}}, "K11H-N"},
                      LabelCase{{AtomRef{3, "N"}, AtomRef{2, "CA"}, AtomRef{3, "H"}}, "A12N-K11CA-A12H"},
                      LabelCase{{AtomRef{3, "H"}, kNone, AtomRef{3, "CB"}}, "A12H-?-A12CB"},
                      LabelCase{{kNone, kNone, kNone}, "?-?-?"}));

// Every peak of the written list read back through the Sparky reader: same positions, and the
// assignment the export gave it (none for an unassigned peak).
TEST(SparkyList, ReadsBackAsTheSameAssignment) {
  const Assigned set;
  test_files::ScratchFolder folder;
  const formats::PeakList& input = set.lists[1];
  const std::string path = folder.write("hncacb.list", sparky_list_text(input, set.atoms[1], fx::sequence()));
  const formats::PeakList back = formats::read_sparky_list(path);
  ASSERT_EQ(back.peaks.size(), input.peaks.size());
  ASSERT_EQ(back.dimensions.size(), 3u);
  const ExportSequence sequence = fx::sequence();
  for (std::size_t p = 0; p < input.peaks.size(); ++p) {
    EXPECT_EQ(back.peaks[p].position, input.peaks[p].position) << "peak " << p + 1;
    const PeakAtoms& atoms = set.atoms[1][p];
    // Peaks count as assigned by their first atom, and the loop below dereferences all three, so a
    // partly assigned peak would not fit this test.
    if (!atoms[0]) {
      EXPECT_TRUE(back.peaks[p].assignments.empty()) << "peak " << p + 1;
      continue;
    }
    ASSERT_EQ(back.peaks[p].assignments.size(), 1u) << "peak " << p + 1;
    for (std::size_t d = 0; d < 3; ++d) {
      const formats::AtomLabel& label = back.peaks[p].assignments[0][d];
      EXPECT_EQ(label.sequence_code, std::to_string(sequence.number_of(atoms[d]->residue_index)));
      EXPECT_EQ(label.residue_name, std::string(1, sequence.codes[static_cast<std::size_t>(atoms[d]->residue_index - 1)]));
      EXPECT_EQ(label.atom_name, atoms[d]->atom);
    }
  }
}

// The loop of `category` in the frame `frame` of a parsed STAR text, as a table of its columns.
std::vector<std::vector<std::string>> loop_rows(cif::Block& frame, const std::string& category,
                                                const std::vector<std::string>& tags) {
  // gemmi gives an empty table when one of the tags is absent, so a missing column shows up as
  // missing rows.
  cif::Table table = frame.find(category + ".", tags);
  std::vector<std::vector<std::string>> rows;
  for (auto row : table) {
    std::vector<std::string> values;
    // as_string removes quoting and turns the null values . and ? into an empty string, which is
    // how absent values appear in the expectations below.
    for (std::size_t i = 0; i < tags.size(); ++i) values.push_back(cif::as_string(row[static_cast<int>(i)]));
    rows.push_back(values);
  }
  return rows;
}

TEST(NmrStar, ParsesBackWithItsSequenceAndShifts) {
  const Assigned set;
  // The merits are looked up by 1-based residue index, with entry 0 as padding: entry 2 gives LYS
  // 1.00 and entry 3 gives ALA 0.50.
  const std::string text = nmr_star_text("test set", fx::sequence(), set.shifts, {0.0, 0.0, 1.0, 0.5});
  cif::Document document = cif::read_string(text);
  cif::Block& block = document.blocks.at(0);
  cif::Block* entity = block.find_frame("entity_1");
  ASSERT_NE(entity, nullptr);
  std::string codes = cif::as_string(*entity->find_value("_Entity.Polymer_seq_one_letter_code"));
  // The sequence is a text field that may be broken over lines, so newlines go before the
  // comparison.
  std::erase_if(codes, [](char c) { return c == '\n'; });
  EXPECT_EQ(codes, "GKA");
  EXPECT_EQ(loop_rows(*entity, "_Entity_comp_index", {"ID", "Auth_seq_ID", "Comp_ID"}),
            (std::vector<std::vector<std::string>>{{"1", "10", "GLY"}, {"2", "11", "LYS"}, {"3", "12", "ALA"}}));
  cif::Block* list = block.find_frame("assigned_chem_shift_list_1");
  ASSERT_NE(list, nullptr);
  const auto rows = loop_rows(*list, "_Atom_chem_shift",
                              {"Comp_index_ID", "Comp_ID", "Atom_ID", "Atom_type", "Atom_isotope_number", "Val",
                               "Val_err", "Assign_fig_of_merit", "Auth_seq_ID"});
  ASSERT_EQ(rows.size(), set.shifts.size());
  // Rows 0 to 3 belong to K11, as G10 has no shifts. The proton value has three decimals and the
  // carbons two; CB has no uncertainty and leaves its field null.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"2", "LYS", "H", "H", "1", "8.100", "0.010", "1.00", "11"}));
  EXPECT_EQ(rows[3], (std::vector<std::string>{"2", "LYS", "CB", "C", "13", "33.00", "", "1.00", "11"}));
  EXPECT_EQ(rows[7], (std::vector<std::string>{"3", "ALA", "CB", "C", "13", "19.00", "", "0.50", "12"}));
}

TEST(NmrStar, ReadsBackThroughTheNmrStarReader) {
  const Assigned set;
  test_files::ScratchFolder folder;
  const std::string path = folder.write("shifts.str", nmr_star_text("test set", fx::sequence(), set.shifts, {}));
  const formats::NmrStarEntry entry = formats::read_nmr_star(path);
  std::string codes;
  for (const formats::Residue& residue : entry.sequence.residues) codes += residue.code;
  EXPECT_EQ(codes, "GKA");
  ASSERT_EQ(entry.shift_lists.size(), 1u);
  const auto& entries = entry.shift_lists[0].entries;
  ASSERT_EQ(entries.size(), set.shifts.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The reader returns the running index from 1, not the author's number, so K11 comes back as
    // 2; the Sparky list, in contrast, carries number_of.
    EXPECT_EQ(entries[i].sequence_code, std::to_string(set.shifts[i].atom.residue_index));
    EXPECT_EQ(entries[i].atom_name, set.shifts[i].atom.atom);
    // Half a unit of the second decimal, the largest rounding error of a carbon shift written with
    // two.
    EXPECT_NEAR(entries[i].value, set.shifts[i].value, 0.005);
    EXPECT_EQ(entries[i].uncertainty.has_value(), set.shifts[i].uncertainty.has_value());
  }
}

TEST(Nef, ParsesBackWithSequenceShiftsPeaksAndConfidence) {
  const Assigned set;
  // Holds pointers into `set`, which has to outlive the call to nef_text.
  const std::vector<LabelledSpectrum> spectra{{&set.lists[0], &set.atoms[0]}, {&set.lists[1], &set.atoms[1]}};
  const std::string text = nef_text("test", "1.0", fx::sequence(), set.shifts, spectra, set.consensus);
  cif::Document document = cif::read_string(text);
  cif::Block& block = document.blocks.at(0);
  ASSERT_NE(block.find_frame("nef_nmr_meta_data"), nullptr);
  // The expected format version is 1.1 although "1.0" was passed to nef_text, so that argument
  // does not set this field.
  EXPECT_EQ(cif::as_string(*block.find_frame("nef_nmr_meta_data")->find_value("_nef_nmr_meta_data.format_version")),
            "1.1");
  EXPECT_EQ(loop_rows(*block.find_frame("nef_molecular_system"), "_nef_sequence",
                      {"chain_code", "sequence_code", "residue_name", "linking"}),
            (std::vector<std::vector<std::string>>{{"A", "10", "GLY", "start"}, {"A", "11", "LYS", "middle"},
                                                   {"A", "12", "ALA", "end"}}));
  cif::Block* shifts = block.find_frame(std::string("nef_chemical_shift_list_") + kNefShiftListName);
  ASSERT_NE(shifts, nullptr);
  // Row 2 is K11's CA. Readings of 56.00 and 56.10 have the mean 56.05 and the sample deviation
  // 0.0707, which rounds to the 0.071 expected.
  EXPECT_EQ(loop_rows(*shifts, "_nef_chemical_shift", {"sequence_code", "atom_name", "value", "value_uncertainty"})[2],
            (std::vector<std::string>{"11", "CA", "56.05", "0.071"}));
  cif::Block* hncacb = block.find_frame("nef_nmr_spectrum_hncacb");
  ASSERT_NE(hncacb, nullptr);
  const auto peaks = loop_rows(*hncacb, "_nef_peak",
                               {"peak_id", "position_3", "sequence_code_1", "residue_name_3", "sequence_code_3",
                                "atom_name_3"});
  ASSERT_EQ(peaks.size(), 6u);
  // A sequential peak: its first dimension belongs to A12 and its third to the CA of K11 before
  // it.
  EXPECT_EQ(peaks[4], (std::vector<std::string>{"5", "56.1000", "12", "LYS", "11", "CA"}));
  EXPECT_EQ(peaks[5], (std::vector<std::string>{"6", "40.0000", "", "", "", ""}));  // unassigned stays so
  // The confidence loop covers the whole sequence, so G10 appears with share 0 and class none
  // although it has no shifts.
  const auto confidence = loop_rows(*block.find_frame("orvelle_assignment_confidence"), "_orvelle_residue_confidence",
                                    {"sequence_code", "share", "class"});
  EXPECT_EQ(confidence, (std::vector<std::vector<std::string>>{{"10", "0.000", "none"}, {"11", "1.000", "high"},
                                                               {"12", "0.500", "medium"}}));
}

}  // namespace
}  // namespace orvelle::exporting
