/*
 * Checks that rewriting a NEF file changes the assignments of labelled peaks and the exporter's
 * own frames while the rest of the content stays as it was. A sample project is read, `labels_for`
 * makes labels for a few of its peaks, and the text that comes back is compared with the input
 * twice: frame by frame through gemmi, and peak by peak through the project's NEF reader. Two
 * smaller groups of tests cover replacing a frame from an earlier export and refusing malformed
 * text with the line number.
 */
#include "export/nef_round_trip.hpp"

#include <gemmi/cif.hpp>
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/file_text.hpp"
#include "formats/nef.hpp"
#include "tests/support/scratch_folder.hpp"

namespace orvelle::exporting {
namespace {

namespace cif = gemmi::cif;

// The build has to define the macro; the sample is looked up two levels above that folder.
const std::string kSample =
    (std::filesystem::path(ORVELLE_TEST_DATA_DIR) / ".." / ".." / "shared" / "data" / "formats" / "sec5_ccpn.nef").string();

// An item of a parsed STAR block as text, so that two items compare value for value.
std::string item_text(const cif::Item& item) {
  // gemmi keeps values as they stand in the text, quotes included, so a changed quoting style
  // counts as a difference too.
  switch (item.type) {
    case cif::ItemType::Pair: return item.pair[0] + "=" + item.pair[1] + "\n";
    // The tags come first and then the values in one flat run, row after row, so a moved column or
    // a reordered row changes the text.
    case cif::ItemType::Loop: {
      std::string text = "loop";
      for (const std::string& tag : item.loop.tags) text += " " + tag;
      for (const std::string& value : item.loop.values) text += "|" + value;
      return text + "\n";
    }
    // Frames nest their own items, so the function calls itself for each of them.
    case cif::ItemType::Frame: {
      std::string text = "frame " + item.frame.name + "\n";
      for (const cif::Item& inner : item.frame.items) text += item_text(inner);
      return text;
    }
    // Other kinds of item, such as comments, add nothing and so cannot make two frames differ.
    default: return "";
  }
}

// Every item of the frame but its `_nef_peak` loop.
std::string frame_without_peaks(const cif::Block& frame) {
  std::string text;
  for (const cif::Item& item : frame.items) {
    // `rfind` with position 0 tests for a prefix. The first tag is enough, as the tags of one loop
    // share a category. The peaks left out here are compared on their own in the round-trip test.
    if (item.type == cif::ItemType::Loop && item.loop.tags.front().rfind("_nef_peak.", 0) == 0) continue;
    text += item_text(item);
  }
  return text;
}

// The pointers lead into `document`, which has to outlive them; do not pass a temporary. A
// document without blocks makes `at(0)` throw.
std::vector<const cif::Item*> frames_of(const cif::Document& document) {
  std::vector<const cif::Item*> frames;
  for (const cif::Item& item : document.blocks.at(0).items) {
    if (item.type == cif::ItemType::Frame) frames.push_back(&item);
  }
  return frames;
}

// Labels peaks 1, 2 and 5 of the HNCACB: H and N at residue 20 and the carbon at residue 19 or
// 20; the HSQC's first peak at residue 20; every other peak left as the file had it.
std::vector<SpectrumAtoms> labels_for(const formats::NefProject& project) {
  std::vector<SpectrumAtoms> spectra;
  for (const formats::PeakList& list : project.spectra) {
    // Starts with no label on any dimension, which is how a peak is marked to keep the file's
    // assignments.
    SpectrumAtoms spectrum{list.name, std::vector<PeakAtoms>(list.peaks.size(), PeakAtoms(list.dimensions.size()))};
    for (std::size_t d = 0; d < list.dimensions.size(); ++d) {
      const formats::Nucleus nucleus = list.dimensions[d].nucleus;
      // Any nucleus other than H and N is treated as carbon and named CA.
      const std::string atom = nucleus == formats::Nucleus::H ? "H" : nucleus == formats::Nucleus::N ? "N" : "CA";
      // The numbers 20 and 19 are positions in the sequence counted from 1, not residue numbers.
      // Indices 0, 1 and 4 are peaks 1, 2 and 5: the first gets CA of 20, the second CB of 20, the
      // third CA of 19. A chosen peak gets a label in each dimension, which the round-trip test
      // relies on when it looks at the first one alone.
      if (list.name == "nef_nmr_spectrum_hncacb") {
        spectrum.atoms[0][d] = AtomRef{20, atom};
        spectrum.atoms[1][d] = AtomRef{20, atom == "CA" ? "CB" : atom};
        spectrum.atoms[4][d] = AtomRef{atom == "CA" ? 19 : 20, atom};
      }
      if (list.name == "nef_nmr_spectrum_hsqc") spectrum.atoms[0][d] = AtomRef{20, atom};
    }
    // One entry for each spectrum, in the project's order, so that the test can use the same index
    // for both.
    spectra.push_back(spectrum);
  }
  return spectra;
}

TEST(NefRoundTrip, KeepsEveryFrameButThePeakAssignmentsAndAddsItsOwn) {
  const formats::NefProject input = formats::read_nef(kSample);
  // Codes, first number and chain come from the sample itself, so the labels are written in the
  // file's own numbering. The chain of the first residue is used for the whole sequence.
  ExportSequence sequence;
  for (const formats::Residue& residue : input.sequence.residues) sequence.codes += residue.code;
  sequence.first_number = input.sequence.first_number();
  sequence.chain = input.sequence.residues.front().chain_code;
  const std::vector<SpectrumAtoms> spectra = labels_for(input);
  const StarFrame added{"orvelle_assignment_confidence", "_orvelle_assignment_confidence",
                        {{"sf_category", "orvelle_assignment_confidence"}, {"high_threshold", "0.950"}}, {}};
  const std::string text = nef_round_trip_text(formats::read_regular_file(kSample), kSample, spectra, sequence, {added});

  // A spectrum without labels comes out byte for byte, comments and alignment included.
  const std::string input_text = formats::read_regular_file(kSample);
  // `labels_for` gives the hncoca spectrum no label. The text compared runs from the frame's
  // opening line up to its closing save_, found by searching on from inside the opening line.
  const std::size_t hncoca = input_text.find("save_nef_nmr_spectrum_hncoca");
  const std::string frame_text = input_text.substr(hncoca, input_text.find("save_\n", hncoca + 10) - hncoca);
  EXPECT_NE(text.find(frame_text), std::string::npos);

  test::ScratchFolder folder;
  const std::string out_path = folder.write("assignment.nef", text);
  const cif::Document before = cif::read_file(kSample);
  const cif::Document after = cif::read_file(out_path);
  const auto frames_before = frames_of(before);
  const auto frames_after = frames_of(after);
  // One more frame than before, the added one. The loop below pairs frames by index and so also
  // demands that the old order is kept.
  ASSERT_EQ(frames_after.size(), frames_before.size() + 1);
  for (std::size_t f = 0; f < frames_before.size(); ++f) {
    const cif::Block& old_frame = frames_before[f]->frame;
    const cif::Block& new_frame = frames_after[f]->frame;
    ASSERT_EQ(new_frame.name, old_frame.name);
    // Spectrum frames are compared without their peak loop, which may change; other frames have to
    // match in full.
    if (old_frame.name.rfind("nef_nmr_spectrum_", 0) == 0) {
      EXPECT_EQ(frame_without_peaks(new_frame), frame_without_peaks(old_frame)) << old_frame.name;
    } else {
      EXPECT_EQ(item_text(*frames_after[f]), item_text(*frames_before[f])) << old_frame.name;
    }
  }
  EXPECT_EQ(frames_after.back()->frame.name, "orvelle_assignment_confidence");

  // The peaks: same peaks at the same positions; the labelled ones carry their labels alone, the
  // others the file's assignments.
  const formats::NefProject output = formats::read_nef(out_path);
  ASSERT_EQ(output.spectra.size(), input.spectra.size());
  for (std::size_t s = 0; s < input.spectra.size(); ++s) {
    const auto& old_peaks = input.spectra[s].peaks;
    const auto& new_peaks = output.spectra[s].peaks;
    ASSERT_EQ(new_peaks.size(), old_peaks.size()) << input.spectra[s].name;
    for (std::size_t p = 0; p < old_peaks.size(); ++p) {
      // Compared exactly, as positions are to be carried over and not rounded or formatted again.
      EXPECT_EQ(new_peaks[p].position, old_peaks[p].position);
      EXPECT_EQ(new_peaks[p].id, old_peaks[p].id);
      const PeakAtoms& atoms = spectra[s].atoms[p];
      // An empty first dimension means the whole peak is unlabelled, since `labels_for` fills
      // either all dimensions of a peak or none.
      if (!atoms[0]) {
        ASSERT_EQ(new_peaks[p].assignments.size(), old_peaks[p].assignments.size());
        for (std::size_t a = 0; a < old_peaks[p].assignments.size(); ++a) {
          for (std::size_t d = 0; d < old_peaks[p].assignments[a].size(); ++d) {
            EXPECT_EQ(new_peaks[p].assignments[a][d].sequence_code, old_peaks[p].assignments[a][d].sequence_code);
            EXPECT_EQ(new_peaks[p].assignments[a][d].atom_name, old_peaks[p].assignments[a][d].atom_name);
          }
        }
        continue;
      }
      // Exactly one assignment is expected even if the file had several for this peak: new labels
      // replace the old ones and are not added to them.
      ASSERT_EQ(new_peaks[p].assignments.size(), 1u) << input.spectra[s].name << " peak " << p + 1;
      for (std::size_t d = 0; d < atoms.size(); ++d) {
        const formats::AtomLabel& label = new_peaks[p].assignments[0][d];
        // `number_of` turns the position into the residue number that the file uses. With a first
        // number of 10, for example, position 2 is residue 11.
        EXPECT_EQ(label.sequence_code, std::to_string(sequence.number_of(atoms[d]->residue_index)));
        EXPECT_EQ(label.atom_name, atoms[d]->atom);
        EXPECT_EQ(label.chain_code, sequence.chain);
      }
    }
  }
}

// The text already holds a frame with the added frame's name. The old one has to go and the new
// one comes after save_other, which leaves two frames and not three, with 0.9 in place of 0.5.
TEST(NefRoundTrip, ReplacesItsOwnFramesOfAnEarlierExport) {
  const std::string text =
      "data_x\nsave_orvelle_assignment_confidence\n   _orvelle_assignment_confidence.high_threshold 0.5\nsave_\n"
      "save_other\n   _other.tag 1\nsave_\n";
  const StarFrame added{"orvelle_assignment_confidence", "_orvelle_assignment_confidence", {{"high_threshold", "0.9"}}, {}};
  const cif::Document document = cif::read_string(nef_round_trip_text(text, "x.nef", {}, ExportSequence{}, {added}));
  const auto frames = frames_of(document);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0]->frame.name, "other");
  EXPECT_EQ(cif::as_string(*frames[1]->frame.find_value("_orvelle_assignment_confidence.high_threshold")), "0.9");
}

// Malformed text together with the part of the message that must appear, line number included.
struct BadStarCase {
  const char* name;
  const char* text;
  const char* expected;
};

class BadNefText : public ::testing::TestWithParam<BadStarCase> {};

TEST_P(BadNefText, IsRefusedNamingTheLine) {
  // Caught by hand instead of with a throw assertion, so that the message can be searched. `FAIL`
  // covers the case where nothing is thrown.
  try {
    nef_round_trip_text(GetParam().text, "in.nef", {}, ExportSequence{}, {});
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().expected), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadNefText,
    ::testing::Values(BadStarCase{"open_quote", "data_x\nsave_a\n _a.b 'open\nsave_\n", "in.nef, line 3: a quoted"},
                      BadStarCase{"open_text_field", "data_x\n_a.b\n;text\n", "line 3: a text field"},
                      BadStarCase{"ragged_loop", "data_x\nloop_\n _a.b\n _a.c\n 1 2 3\nstop_\n", "line 2: the loop"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvelle::exporting
