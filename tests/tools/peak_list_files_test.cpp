/*
 * Simulates peak lists from a small table of chemical shifts and checks each text made from them:
 * Sparky lists, NEF, truth lists, FASTA and a summary. The round-trip tests write the text to a
 * folder of their own, read it back with the project's reader and compare it peak by peak with the
 * simulated set, which serves as the expected value. The NEF text is also parsed as plain STAR, so
 * that a mistake shared by writer and reader would still show. The last tests write whole folders
 * and check which files appear and what an error names.
 */
#include "tools/peak_list_files.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gemmi/cif.hpp>
#include <gemmi/numb.hpp>

#include "formats/nef.hpp"
#include "formats/sequence_readers.hpp"
#include "formats/sparky_list.hpp"

namespace orvelle::tools {
namespace {

// The function returns a value, so it can use only the non-fatal EXPECT_TRUE, since ASSERT_TRUE
// needs a void function. If the read fails, the test is marked as failed but runs on with whatever
// residues were filled in.
std::vector<ResidueShifts> fixture_residues() {
  std::vector<ResidueShifts> residues;
  std::string error;
  EXPECT_TRUE(READ_SHIFT_LIST(std::string(ORVELLE_TEST_DATA_DIR) + "/tools/data/ubiquitin_33_41.csv", residues, error))
      << error;
  return residues;  // K E G I P P D Q Q, numbered 1 to 9
}

// A fresh folder for the files of one test.
std::filesystem::path fresh_folder(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / ("peak_list_files_" + name);
  // Temporary files outlive a test run, so an earlier folder is removed first; a leftover file
  // could otherwise satisfy or spoil the checks on which files exist. Each caller needs its own
  // name, because a second call with the same name wipes the first folder.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// A file that can't be opened gives an empty text rather than an error, so callers notice it when
// their search in the text fails.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

PeakListSet simulated_set_of(const std::vector<ResidueShifts>& residues) {
  PeakListOptions options;
  // The NEF test pairs its classifications with the lists by position, so this order and the order
  // of that array must change together.
  options.experiments = {Experiment::hsqc, Experiment::hncacb, Experiment::cbcaconh, Experiment::hnca,
                         Experiment::hncoca, Experiment::hnco, Experiment::hncaco};
  // Noise peaks are asked for here so that the tests also run their branches for peaks without
  // atoms.
  return simulate_peak_lists(residues, options, PeakNoise{3, 0.1, 2, 0.01, 0.1, 0.1});
}

PeakListSet simulated_set() { return simulated_set_of(fixture_residues()); }

TEST(SimulatedSparkyLabel, NamesTheResidueWhereItChangesAndQuestionMarksForNoise) {
  const PeakListSet set = simulate_peak_lists(fixture_residues(), PeakListOptions{}, PeakNoise{});
  const struct {
    std::vector<AtomRef> atoms;
    std::size_t dimensions;
    std::string label;
  } cases[] = {
      {{{4, "N"}, {4, "H"}}, 2, "I4N-H"},
      {{{4, "N"}, {4, "CA"}, {4, "H"}}, 3, "I4N-CA-H"},
      {{{4, "N"}, {3, "CA"}, {4, "H"}}, 3, "I4N-G3CA-I4H"},
      {{{8, "NE2"}, {8, "CG"}, {8, "HE21"}}, 3, "Q8NE2-CG-HE21"},
      {{}, 3, "?-?-?"},
      {{}, 2, "?-?"},
  };
  for (const auto& c : cases) {
    ListPeak peak;
    peak.atoms = c.atoms;
    // A noise peak has no atoms, so the number of question marks can come only from the length of
    // the position. The values themselves play no part in the label.
    peak.position.assign(c.dimensions, 0.0);
    EXPECT_EQ(sparky_label(set, peak), c.label);
  }
}

// Every list, written and read back by the project's Sparky reader, gives the simulated positions,
// heights and (when labelled) the true atoms.
TEST(SimulatedSparkyList, IsReadBackWithItsPositionsHeightsAndLabels) {
  const PeakListSet set = simulated_set();
  const std::filesystem::path folder = fresh_folder("sparky");
  for (const bool labelled : {false, true}) {
    for (const SimulatedPeakList& list : set.lists) {
      // Both passes use the same file names, so the labelled lists replace the unlabelled ones
      // written before them.
      const std::string path = (folder / (std::string(experiment_name(list.experiment)) + ".list")).string();
      ASSERT_FALSE(write_file_whole(path, sparky_list_text(set, list, labelled)));
      const formats::PeakList read = formats::read_sparky_list(path);
      ASSERT_EQ(read.dimensions.size(), list.axes.size());
      ASSERT_EQ(read.peaks.size(), list.peaks.size());
      for (std::size_t p = 0; p < list.peaks.size(); ++p) {
        const ListPeak& peak = list.peaks[p];
        const formats::Peak& back = read.peaks[p];
        // The comparison is exact, without a tolerance: the digits written must read back as the
        // very same double as the simulated position. A writer that prints fewer digits than the
        // simulation keeps would fail here.
        EXPECT_EQ(back.position, peak.position);
        ASSERT_TRUE(back.height.has_value());
        EXPECT_EQ(*back.height, peak.height);
        // Noise labels made of question marks must be read as no assignment at all. Leaving the
        // loop here also matters because a noise peak has no atoms to index below.
        if (!labelled || peak.is_noise()) {
          EXPECT_TRUE(back.assignments.empty()) << path << " peak " << p + 1;
          continue;
        }
        ASSERT_EQ(back.assignments.size(), 1u);
        for (std::size_t d = 0; d < list.axes.size(); ++d) {
          const formats::AtomLabel& label = back.assignments[0][d];
          EXPECT_EQ(label.sequence_code, std::to_string(peak.atoms[d].residue));
          EXPECT_EQ(label.atom_name, peak.atoms[d].atom);
          // Residue numbers serve as indices here, which works only because the fixture is
          // numbered from 1 without gaps: residue 4 is element 3, the I. A set made from selected
          // residues would still carry the original numbers.
          const char code = fixture_residues()[static_cast<std::size_t>(peak.atoms[d].residue - 1)].code;
          EXPECT_EQ(label.residue_name, std::string(1, code));
        }
      }
    }
  }
}

// The NEF file parsed as STAR: the sequence with three-letter names and the list's numbers, and per
// spectrum its classification, axis codes, the H-N transfer and one peak row per simulated peak.
TEST(SimulatedNefFile, HoldsTheSequenceAndOneSpectrumFramePerList) {
  // Leaving out residue 1 makes number and row differ, so a writer that counts rows instead of
  // using the residue numbers is caught. Row 0 is residue 2 (E), row 3 is residue 5 (P) and row 7
  // is residue 9.
  const PeakListSet set = simulated_set_of(selected_residues(2, 9, fixture_residues()));
  const std::string classifications[] = {"H[N]", "H[N[{CA|ca[Cali]}]]", "H[N[co[{CA|ca[C]}]]]", "H[N[CA]]",
                                         "H[N[co[CA]]]", "H[N[CO]]", "H[N[ca[CO]]]"};
  for (const bool labelled : {false, true}) {
    gemmi::cif::Document document = gemmi::cif::read_string(nef_text(set, labelled));
    ASSERT_EQ(document.blocks.size(), 1u);
    gemmi::cif::Block& block = document.blocks[0];
    gemmi::cif::Block* system = block.find_frame("nef_molecular_system");
    ASSERT_NE(system, nullptr);
    gemmi::cif::Table sequence = system->find("_nef_sequence.", {"sequence_code", "residue_name", "linking"});
    // The length is asserted before any row is read. gemmi gives a table of length zero when one
    // of the tags is missing, so this also checks that the columns exist.
    ASSERT_EQ(sequence.length(), 8u);
    EXPECT_EQ(sequence[0][0], "2");
    EXPECT_EQ(sequence[0][1], "GLU");
    EXPECT_EQ(sequence[0][2], "start");
    EXPECT_EQ(sequence[3][1], "PRO");
    EXPECT_EQ(sequence[7][0], "9");
    EXPECT_EQ(sequence[7][2], "end");

    for (std::size_t k = 0; k < set.lists.size(); ++k) {
      const SimulatedPeakList& list = set.lists[k];
      const std::string name = "nef_nmr_spectrum_" + std::string(experiment_name(list.experiment));
      gemmi::cif::Block* frame = block.find_frame(name);
      ASSERT_NE(frame, nullptr) << name;
      // as_string strips any STAR quoting, so the check holds whether or not the writer quotes the
      // brackets. It turns a missing tag into an empty string, which then fails the comparison.
      EXPECT_EQ(gemmi::cif::as_string(frame->find_value("_nef_nmr_spectrum.experiment_classification")),
                classifications[k]);
      gemmi::cif::Table axes = frame->find("_nef_spectrum_dimension.", {"dimension_id", "axis_code"});
      ASSERT_EQ(axes.length(), list.axes.size());
      std::string codes;
      for (std::size_t d = 0; d < axes.length(); ++d) codes += axes[d][1] + " ";
      EXPECT_EQ(codes, list.axes.size() == 2 ? "15N 1H " : "15N 13C 1H ");
      gemmi::cif::Table transfer = frame->find("_nef_spectrum_dimension_transfer.", {"dimension_1", "dimension_2", "transfer_type"});
      ASSERT_EQ(transfer.length(), 1u);
      EXPECT_EQ(transfer[0][0], "1");
      // Nitrogen is the first dimension and hydrogen the last, so the transfer joins 1 and 2 in a
      // two-dimensional list and 1 and 3 in a three-dimensional one.
      EXPECT_EQ(transfer[0][1], std::to_string(list.axes.size()));
      EXPECT_EQ(transfer[0][2], "onebond");

      const std::size_t n = list.axes.size();
      // Two fixed columns come first, then four for each dimension, so the fields of dimension d
      // (from 0) start at column 2 + 4 * d. For d = 2 the position is column 10, the sequence code
      // 11, the residue name 12 and the atom name 13. The indices below depend on this order.
      std::vector<std::string> tags = {"peak_id", "height"};
      for (std::size_t d = 1; d <= n; ++d) {
        for (const char* field : {"position_", "sequence_code_", "residue_name_", "atom_name_"}) {
          tags.push_back(field + std::to_string(d));
        }
      }
      gemmi::cif::Table peaks = frame->find("_nef_peak.", tags);
      ASSERT_EQ(peaks.length(), list.peaks.size()) << name;
      for (std::size_t p = 0; p < list.peaks.size(); ++p) {
        const ListPeak& peak = list.peaks[p];
        EXPECT_EQ(peaks[p][0], std::to_string(p + 1));
        EXPECT_EQ(gemmi::cif::as_number(peaks[p][1]), peak.height);
        for (std::size_t d = 0; d < n; ++d) {
          EXPECT_EQ(gemmi::cif::as_number(peaks[p][2 + 4 * d]), peak.position[d]);
          // An unassigned peak must hold a dot, the STAR null value, in its label columns. The
          // flag also keeps the atoms of a noise peak from being indexed.
          const bool assigned = labelled && !peak.is_noise();
          EXPECT_EQ(peaks[p][3 + 4 * d], assigned ? std::to_string(peak.atoms[d].residue) : ".");
          EXPECT_EQ(peaks[p][5 + 4 * d], assigned ? peak.atoms[d].atom : ".");
        }
      }
    }
  }
}

// The NEF file read back by the project's NEF reader: the sequence with its numbers, every spectrum
// with its classification and nuclei, and every peak with its position, height and labels.
TEST(SimulatedNefFile, IsReadBackByTheNefReader) {
  const std::vector<ResidueShifts> residues = selected_residues(2, 9, fixture_residues());
  const PeakListSet set = simulated_set_of(residues);
  const std::filesystem::path folder = fresh_folder("nef");
  for (const bool labelled : {false, true}) {
    const std::string path = (folder / "peaks.nef").string();
    ASSERT_FALSE(write_file_whole(path, nef_text(set, labelled)));
    const formats::NefProject project = formats::read_nef(path);
    ASSERT_EQ(project.sequence.residues.size(), residues.size());
    for (std::size_t k = 0; k < residues.size(); ++k) {
      EXPECT_EQ(project.sequence.residues[k].number, residues[k].number);
      EXPECT_EQ(project.sequence.residues[k].code, residues[k].code);
    }
    ASSERT_EQ(project.spectra.size(), set.lists.size());
    for (std::size_t k = 0; k < set.lists.size(); ++k) {
      const SimulatedPeakList& list = set.lists[k];
      const formats::PeakList& spectrum = project.spectra[k];
      ASSERT_EQ(spectrum.dimensions.size(), list.axes.size());
      for (std::size_t d = 0; d < list.axes.size(); ++d) {
        // An axis that is neither H nor N is expected to be carbon, whichever kind of carbon it
        // stands for.
        const formats::Nucleus expected = list.axes[d] == Axis::H   ? formats::Nucleus::H
                                          : list.axes[d] == Axis::N ? formats::Nucleus::N
                                                                    : formats::Nucleus::C;
        EXPECT_EQ(spectrum.dimensions[d].nucleus, expected);
      }
      ASSERT_EQ(spectrum.peaks.size(), list.peaks.size());
      for (std::size_t p = 0; p < list.peaks.size(); ++p) {
        const ListPeak& peak = list.peaks[p];
        const formats::Peak& back = spectrum.peaks[p];
        EXPECT_EQ(back.id, std::to_string(p + 1));
        EXPECT_EQ(back.position, peak.position);
        ASSERT_TRUE(back.height.has_value());
        EXPECT_EQ(*back.height, peak.height);
        const bool assigned = labelled && !peak.is_noise();
        // An unassigned peak may come back as no assignment, as an assignment without labels or as
        // one whose first label is empty; all three count as unassigned. The order of the tests
        // keeps each index within bounds.
        const bool read_assigned = !back.assignments.empty() && !back.assignments[0].empty() &&
                                   !back.assignments[0][0].empty();
        // This has to be fatal, because the loop below indexes the first assignment without
        // looking again.
        ASSERT_EQ(read_assigned, assigned) << spectrum.name << " peak " << p + 1;
        if (!assigned) continue;
        for (std::size_t d = 0; d < list.axes.size(); ++d) {
          EXPECT_EQ(back.assignments[0][d].sequence_code, std::to_string(peak.atoms[d].residue));
          EXPECT_EQ(back.assignments[0][d].atom_name, peak.atoms[d].atom);
        }
      }
    }
  }
}

TEST(SimulatedTruthList, GivesTheAtomsOfEveryPeakInListOrder) {
  const PeakListSet set = simulated_set();
  for (const SimulatedPeakList& list : set.lists) {
    std::istringstream text(truth_list_text(list));
    std::string line;
    ASSERT_TRUE(std::getline(text, line));
    // Searching backwards from position 0 can match only at the start of the line, so the result
    // is 0 for a header line and npos otherwise.
    EXPECT_EQ(line.rfind("# ", 0), 0u);
    for (std::size_t p = 0; p < list.peaks.size(); ++p) {
      ASSERT_TRUE(std::getline(text, line));
      std::istringstream fields(line);
      std::size_t number = 0;
      fields >> number;
      EXPECT_EQ(number, p + 1);
      if (list.peaks[p].is_noise()) {
        std::string word;
        fields >> word;
        EXPECT_EQ(word, "noise");
        continue;
      }
      for (const AtomRef& atom : list.peaks[p].atoms) {
        AtomRef read;
        fields >> read.residue >> read.atom;
        EXPECT_EQ(read.residue, atom.residue);
        EXPECT_EQ(read.atom, atom.atom);
      }
      // The stream is already at its end if the line stops right after the last atom; otherwise
      // trailing blanks are skipped first. A further word on the line leaves the stream short of
      // its end and fails the check.
      EXPECT_TRUE(fields.eof() || (fields >> std::ws).eof()) << line;
    }
    // With one header and one line per peak consumed, a further line would mean that the list
    // holds more than the simulated peaks.
    EXPECT_FALSE(std::getline(text, line));
  }
}

TEST(SimulatedFasta, NamesTheFirstResidueNumberOfTheList) {
  const PeakListSet set = simulate_peak_lists(selected_residues(3, 9, fixture_residues()), PeakListOptions{}, PeakNoise{});
  const std::string text = fasta_text(set, "ubiquitin");
  EXPECT_EQ(text, ">ubiquitin first=3\nGIPPDQQ\n");
  const std::string path = (fresh_folder("fasta") / "sequence.fasta").string();
  ASSERT_FALSE(write_file_whole(path, text));
  // The reader is given 3 as the number of the first residue, so the seven residues run from 3 to
  // 9.
  const formats::Sequence sequence = formats::read_fasta(path, 3);
  ASSERT_EQ(sequence.residues.size(), 7u);
  EXPECT_EQ(sequence.residues.front().code, 'G');
  EXPECT_EQ(sequence.residues.back().number, 9);
}

TEST(WriteSimulatedPeakLists, WritesTheFilesOfTheChosenFormats) {
  const PeakListSet set = simulated_set();
  const struct {
    bool sparky, nef;
    std::vector<std::string> present, absent;
  } cases[] = {
      {true, false, {"hsqc.list", "hnco.list", "hsqc_truth.txt", "sequence.fasta", "peak_lists.txt"}, {"peaks.nef"}},
      {false, true, {"peaks.nef", "hncacb_truth.txt", "sequence.fasta", "peak_lists.txt"}, {"hsqc.list"}},
  };
  for (const auto& c : cases) {
    PeakListOptions options;
    options.sparky = c.sparky;
    options.nef = c.nef;
    const std::filesystem::path folder = fresh_folder(c.sparky ? "sparky_only" : "nef_only");
    ASSERT_FALSE(write_peak_lists(folder.string(), set, options, "fixture.csv"));
    for (const std::string& name : c.present) EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    for (const std::string& name : c.absent) EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    // Unfinished output would show up as an entry ending in .tmp, so none may remain after a
    // successful write.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
    const std::string summary = file_text(folder / "peak_lists.txt");
    EXPECT_NE(summary.find("residues 1 to 9"), std::string::npos) << summary;
    char side_chain[64];
    // The line feeds at both ends make the search match a whole line, so neither a longer residue
    // number ending in 8 nor extra digits after the third decimal can pass.
    std::snprintf(side_chain, sizeof side_chain, "\n8 NE2 %.3f\n", set.true_shift({8, "NE2"}));
    EXPECT_NE(summary.find(side_chain), std::string::npos) << summary;
  }
}

TEST(WriteSimulatedPeakLists, NamesWhatItCannotWrite) {
  const std::filesystem::path base = fresh_folder("unwritable");
  ASSERT_FALSE(write_file_whole((base / "file").string(), "a file where a folder is expected\n"));
  ASSERT_TRUE(std::filesystem::create_directories(base / "hsqc.list"));  // a folder where the list goes
  PeakListOptions options;
  options.sparky = true;
  const struct {
    // In the first case a regular file stands in the middle of the path, so the folder can't be
    // created and the folder is named. In the second the folder exists, but a directory holds the
    // name of the list, so the list itself is named.
    std::filesystem::path folder, named;
  } cases[] = {{base / "file" / "sub", base / "file" / "sub"}, {base, base / "hsqc.list"}};
  for (const auto& c : cases) {
    const std::optional<std::string> error = write_peak_lists(c.folder.string(), simulated_set(), options, "fixture.csv");
    ASSERT_TRUE(error);
    EXPECT_NE(error->find(c.named.string()), std::string::npos) << *error;
  }
  // The failed write of the second case must also clear away its temporary file.
  EXPECT_FALSE(std::filesystem::exists(base / "hsqc.list.tmp"));
}

}  // namespace
}  // namespace orvelle::tools
