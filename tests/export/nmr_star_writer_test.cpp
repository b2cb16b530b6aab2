/*
 * Writes the fixture's shifts as NMR-STAR text and checks it in two ways: value by value through
 * gemmi, and through the project's own NMR-STAR reader, so that writer and reader are held to the
 * same conventions.
 */
#include "export/nmr_star_writer.hpp"

#include <gtest/gtest.h>

#include "formats/nmr_star.hpp"
#include "tests/support/scratch_folder.hpp"
#include "tests/export/writer_support.hpp"

namespace orvelle::exporting {
namespace {

namespace fx = test_fixture;
namespace cif = gemmi::cif;
using fx::Assigned;
using fx::loop_rows;

TEST(NmrStar, ParsesBackWithItsSequenceAndShifts) {
  const Assigned set;
  // The last argument is indexed by residue position from 1, so its first entry belongs to no
  // residue. G10 has 0.0, K11 1.0 and A12 0.5, which come back as the figures of merit below.
  const std::string text = nmr_star_text("test set", fx::sequence(), set.shifts, {0.0, 0.0, 1.0, 0.5});
  cif::Document document = cif::read_string(text);
  cif::Block& block = document.blocks.at(0);
  cif::Block* entity = block.find_frame("entity_1");
  ASSERT_NE(entity, nullptr);
  std::string codes = cif::as_string(*entity->find_value("_Entity.Polymer_seq_one_letter_code"));
  // The sequence may be broken over lines in the text, so line breaks are dropped before
  // comparing.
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
  // K11's proton is seen at 8.10, 8.11 and 8.09, which gives the mean 8.100 and a deviation of
  // 0.010. Its CB rests on one peak, so the error is left empty.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"2", "LYS", "H", "H", "1", "8.100", "0.010", "1.00", "11"}));
  EXPECT_EQ(rows[3], (std::vector<std::string>{"2", "LYS", "CB", "C", "13", "33.00", "", "1.00", "11"}));
  EXPECT_EQ(rows[7], (std::vector<std::string>{"3", "ALA", "CB", "C", "13", "19.00", "", "0.50", "12"}));
}

TEST(NmrStar, ReadsBackThroughTheNmrStarReader) {
  const Assigned set;
  test::ScratchFolder folder;
  const std::string path = folder.write("shifts.str", nmr_star_text("test set", fx::sequence(), set.shifts, {}));
  const formats::NmrStarEntry entry = formats::read_nmr_star(path);
  std::string codes;
  for (const formats::Residue& residue : entry.sequence.residues) codes += residue.code;
  EXPECT_EQ(codes, "GKA");
  ASSERT_EQ(entry.shift_lists.size(), 1u);
  const auto& entries = entry.shift_lists[0].entries;
  ASSERT_EQ(entries.size(), set.shifts.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The reader returns the position counted from 1, so K11 comes back as 2 and not as 11.
    EXPECT_EQ(entries[i].sequence_code, std::to_string(set.shifts[i].atom.residue_index));
    EXPECT_EQ(entries[i].atom_name, set.shifts[i].atom.atom);
    // Half a unit in the second decimal, the precision carbon shifts are written with.
    EXPECT_NEAR(entries[i].value, set.shifts[i].value, 0.005);
    EXPECT_EQ(entries[i].uncertainty.has_value(), set.shifts[i].uncertainty.has_value());
  }
}

}  // namespace
}  // namespace orvelle::exporting
