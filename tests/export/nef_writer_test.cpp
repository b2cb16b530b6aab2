/*
 * Writes the fixture's assigned set as NEF text, parses it again with gemmi and checks the
 * sequence, shifts, peaks and confidence tables by value. Each spectrum pairs a peak list with its
 * atom labels by pointer, so the assigned set has to outlive the call that writes the text.
 */
#include "export/nef_writer.hpp"

#include <gtest/gtest.h>

#include "tests/export/writer_support.hpp"

namespace orvelle::exporting {
namespace {

namespace fx = test_fixture;
namespace cif = gemmi::cif;
using fx::Assigned;
using fx::loop_rows;

TEST(Nef, ParsesBackWithSequenceShiftsPeaksAndConfidence) {
  const Assigned set;
  const std::vector<LabelledSpectrum> spectra{{&set.lists[0], &set.atoms[0]}, {&set.lists[1], &set.atoms[1]}};
  const std::string text = nef_text("test", "1.0", fx::sequence(), set.shifts, spectra, set.consensus);
  cif::Document document = cif::read_string(text);
  cif::Block& block = document.blocks.at(0);
  ASSERT_NE(block.find_frame("nef_nmr_meta_data"), nullptr);
  EXPECT_EQ(cif::as_string(*block.find_frame("nef_nmr_meta_data")->find_value("_nef_nmr_meta_data.format_version")),
            "1.1");
  EXPECT_EQ(loop_rows(*block.find_frame("nef_molecular_system"), "_nef_sequence",
                      {"chain_code", "sequence_code", "residue_name", "linking"}),
            (std::vector<std::vector<std::string>>{{"A", "10", "GLY", "start"}, {"A", "11", "LYS", "middle"},
                                                   {"A", "12", "ALA", "end"}}));
  cif::Block* shifts = block.find_frame(std::string("nef_chemical_shift_list_") + kNefShiftListName);
  ASSERT_NE(shifts, nullptr);
  // Row 2 is K11's CA, after its H and N. Peaks at 56.00 and 56.10 give the mean 56.05 and a
  // sample deviation of 0.0707, written as 0.071.
  EXPECT_EQ(loop_rows(*shifts, "_nef_chemical_shift", {"sequence_code", "atom_name", "value", "value_uncertainty"})[2],
            (std::vector<std::string>{"11", "CA", "56.05", "0.071"}));
  cif::Block* hncacb = block.find_frame("nef_nmr_spectrum_hncacb");
  ASSERT_NE(hncacb, nullptr);
  const auto peaks = loop_rows(*hncacb, "_nef_peak",
                               {"peak_id", "position_3", "sequence_code_1", "residue_name_3", "sequence_code_3",
                                "atom_name_3"});
  ASSERT_EQ(peaks.size(), 6u);
  // One peak spans two residues: its proton belongs to A12, while its carbon is the CA of K11
  // before it.
  EXPECT_EQ(peaks[4], (std::vector<std::string>{"5", "56.1000", "12", "LYS", "11", "CA"}));
  EXPECT_EQ(peaks[5], (std::vector<std::string>{"6", "40.0000", "", "", "", ""}));  // unassigned stays so
  // A12 agrees in both runs in one table and in one of two in the other. Its share is the lower
  // value, 0.5, not the mean of 0.75.
  const auto confidence = loop_rows(*block.find_frame("orvelle_assignment_confidence"), "_orvelle_residue_confidence",
                                    {"sequence_code", "share", "class", "stretch"});
  EXPECT_EQ(confidence, (std::vector<std::vector<std::string>>{{"10", "0.000", "none", ""}, {"11", "1.000", "high", ""},
                                                               {"12", "0.500", "medium", ""}}));
  const auto probabilities = loop_rows(*block.find_frame("orvelle_assignment_confidence"),
                                       "_orvelle_residue_confidence", {"probability"});
  ASSERT_EQ(probabilities.size(), set.consensus.residues.size());
  // The tolerance is half a unit in the third decimal, which allows for rounding in the text.
  for (std::size_t i = 0; i < probabilities.size(); ++i) {
    EXPECT_NEAR(std::stod(probabilities[i][0]), set.consensus.residues[i].probability, 5e-4);
  }
}

}  // namespace
}  // namespace orvelle::exporting
