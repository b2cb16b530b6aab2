/*
 * Checks the Sparky peak list writer from two sides. The label cases compare the text for single
 * peaks with Sparky's notation, and the round trip writes a whole list to a scratch folder, reads
 * it with the Sparky reader and compares positions and atoms with the input. Peaks and atoms are
 * parallel: the same index must pick both.
 */
#include "export/sparky_writer.hpp"

#include <gtest/gtest.h>

#include "formats/sparky_list.hpp"
#include "tests/support/scratch_folder.hpp"
#include "tests/export/writer_support.hpp"

namespace orvelle::exporting {
namespace {

namespace fx = test_fixture;
namespace cif = gemmi::cif;
using fx::Assigned;
using fx::loop_rows;

struct LabelCase {
  PeakAtoms atoms;
  const char* label;
};

class SparkyLabelWritten : public ::testing::TestWithParam<LabelCase> {};

TEST_P(SparkyLabelWritten, FollowsSparkysConvention) {
  EXPECT_EQ(sparky_label(GetParam().atoms, fx::sequence()), GetParam().label);
}

const std::optional<AtomRef> kNone;

// AtomRef counts residues from 1, so index 2 is K11. A residue already named by the dimension
// before is left out, as in K11H-N, but is written again after an empty dimension, which itself
// becomes a question mark.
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
  test::ScratchFolder folder;
  const formats::PeakList& input = set.lists[1];
  const std::string path = folder.write("hncacb.list", sparky_list_text(input, set.atoms[1], fx::sequence()));
  const formats::PeakList back = formats::read_sparky_list(path);
  ASSERT_EQ(back.peaks.size(), input.peaks.size());
  ASSERT_EQ(back.dimensions.size(), 3u);
  const ExportSequence sequence = fx::sequence();
  for (std::size_t p = 0; p < input.peaks.size(); ++p) {
    EXPECT_EQ(back.peaks[p].position, input.peaks[p].position) << "peak " << p + 1;
    const PeakAtoms& atoms = set.atoms[1][p];
    // The first atom stands for the whole peak: the loop below reads all three, so a peak in this
    // fixture must have all its atoms or none.
    if (!atoms[0]) {
      EXPECT_TRUE(back.peaks[p].assignments.empty()) << "peak " << p + 1;
      continue;
    }
    ASSERT_EQ(back.peaks[p].assignments.size(), 1u) << "peak " << p + 1;
    for (std::size_t d = 0; d < 3; ++d) {
      const formats::AtomLabel& label = back.peaks[p].assignments[0][d];
      EXPECT_EQ(label.sequence_code, std::to_string(sequence.number_of(atoms[d]->residue_index)));
      // Codes start at 0 and residue indices at 1, so index 3 reads codes[2].
      EXPECT_EQ(label.residue_name, std::string(1, sequence.codes[static_cast<std::size_t>(atoms[d]->residue_index - 1)]));
      EXPECT_EQ(label.atom_name, atoms[d]->atom);
    }
  }
}

}  // namespace
}  // namespace orvelle::exporting
