/*
 * Runs the whole export on a small set written into a scratch folder and checks the files it
 * leaves, its status and its messages. `write_set` puts the fixture on disk, `options_for` forms
 * the paths that point at it, and `run_export` returns a status and reports through two streams.
 * The good cases read the outputs back with the project's own readers or gemmi. The refusal cases
 * spoil one thing between `write_set` and `run_export`, so that order matters. They then check
 * that the message names the culprit and that an earlier export is still there.
 */
#include "export/export_run.hpp"

#include <gemmi/cif.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "export/nef_writer.hpp"
#include "export/sparky_writer.hpp"
#include "formats/file_text.hpp"
#include "formats/nef.hpp"
#include "formats/sparky_list.hpp"
#include "tests/support/scratch_folder.hpp"
#include "tests/export/export_fixture.hpp"

namespace orvelle::exporting {
namespace {

namespace fx = test_fixture;
namespace fs = std::filesystem;
using test::lines_text;
using test::ScratchFolder;

// The fixture's set as files: control file, sequence, the two tables (rows 1 and 2 are the spin
// systems of K11 and A12), connections, two runs and the spin-system file with its peak lists in
// `list_format` (sparky or nef).
void write_set(const ScratchFolder& folder, const std::string& list_format) {
  // These names have to match the files written below, because the export reaches the sequence,
  // tables and connections through this control file. The refusal case that removes sequential.txt
  // relies on that.
  folder.write("control_hybrid.txt",
               lines_text({"ORVELLE_HY_PLAN test", "input files", "sequence.txt", "2", "intra.txt", "sequential.txt",
                           "connections.txt", "NULL", "result_hybrid.txt", "table_hybrid_"}));
  folder.write("sequence.txt", "GKA\n");
  // The header gives the number of rows and of shift columns, here 2 and 4. A test that drops a
  // row has to lower the first number too.
  folder.write("intra.txt", lines_text({"2 4", "8.10 120.00 56.00 33.00 0.04 0.4 0.4 0.4 1 K(1)",
                                        "8.30 121.00 52.50 19.00 0.04 0.4 0.4 0.4 1 A(2)"}));
  // The 56.10 in A12's row is the shift claimed for the CA of the residue before it, K11. It
  // differs from K11's own 56.00 on purpose, so that a mean of the two can be told from either
  // value.
  folder.write("sequential.txt", lines_text({"2 4", "8.10 120.00 45.00 9999 0.04 0.4 0.4 0.4 1 K(1)",
                                             "8.30 121.00 56.10 33.00 0.04 0.4 0.4 0.4 1 A(2)"}));
  folder.write("connections.txt", lines_text({"2", "1 2 3 3 0 -1", "1 2 4 4 0 -1"}));
  fs::create_directories(folder.path() / "run1");
  fs::create_directories(folder.path() / "run2");
  // One line for each table with one number for each residue: the row placed there, or 0 for none.
  // The second run has 0 for A12 in the sequential table, which gives that residue a share of 1 in
  // 2 there. The numbers must stay in step with the fixture's `consensus()`.
  folder.write("run1/result_hybrid.txt", lines_text({"Output_data", "0 1 2", "0 1 2"}));
  folder.write("run2/result_hybrid.txt", lines_text({"Output_data", "0 1 2", "0 1 0"}));
  spin_systems::SpinSystemFile file = fx::spin_system_file();
  std::vector<formats::PeakList> lists = fx::lists();
  // The peak lists are written with an empty label for each dimension, so a label found after the
  // export was put there by it.
  if (list_format == "sparky") {
    for (std::size_t l = 0; l < lists.size(); ++l) {
      folder.write(file.lists[l].path, sparky_list_text(lists[l], std::vector<PeakAtoms>(lists[l].peaks.size(),
                                                                                         PeakAtoms(lists[l].dimensions.size())),
                                                          fx::sequence()));
    }
  } else {
    // `spectra` keeps pointers into `lists` and `none`, so `none` is filled completely before the
    // addresses are taken; growing it later could move its elements.
    std::vector<std::vector<PeakAtoms>> none;
    for (const auto& list : lists) none.emplace_back(list.peaks.size(), PeakAtoms(list.dimensions.size()));
    std::vector<LabelledSpectrum> spectra{{&lists[0], &none[0]}, {&lists[1], &none[1]}};
    // The project's own chain code is B: the labels written into it must use it.
    folder.write("project.nef", nef_text("project", "0", ExportSequence{"GKA", 10, "B"}, {}, spectra, fx::consensus()));
    // The records now have to lead to the project file: the list name becomes the spectrum's frame
    // name, such as nef_nmr_spectrum_hsqc, and both records share one path.
    for (auto& record : file.lists) {
      record.format = "nef";
      record.name = "nef_nmr_spectrum_" + record.name;
      record.path = "project.nef";
    }
  }
  // Written last, because the nef branch changes the records first.
  spin_systems::write_spin_system_file(folder.file("spin_systems.txt"), file);
}

// Forms paths and touches no file, so it can be called before or after the set is spoilt. `pin`
// keeps its default here; a test that wants a pinned set has to set it.
ExportOptions options_for(const ScratchFolder& folder) {
  ExportOptions options;
  options.control_file = folder.file("control_hybrid.txt");
  options.result_files = {folder.file("run1/result_hybrid.txt"), folder.file("run2/result_hybrid.txt")};
  options.out_folder = folder.file("out");
  options.thresholds = consensus::share_only_thresholds(0.9, 0.4);  // the share alone: three residues are too few for a stretch and a settled set
  return options;
}

// The parameter is the peak-list format handed to `write_set`, sparky or nef.
class ExportRun : public ::testing::TestWithParam<std::string> {};

// The whole export from a set with peak lists: the Sparky lists carry the consensus labels, the
// NEF holds the labelled spectra, and the pinned set pre-assigns the high residue only.
TEST_P(ExportRun, WritesEveryOutputFromThePeakLists) {
  ScratchFolder folder;
  write_set(folder, GetParam());
  ExportOptions options = options_for(folder);
  // With thresholds of 0.9 and 0.4, K11 at a share of 1.0 is high and A12 at 0.5 is medium, so
  // this level separates the two residues.
  options.pin = consensus::Confidence::high;
  std::ostringstream out, err;
  ASSERT_EQ(run_export(options, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("wrote " + folder.file("out/shifts.str")), std::string::npos) << out.str();
  for (const char* name : {"consensus.txt", "assignment.nef", "shifts.str", "report.html", "pinned/control_hybrid.txt",
                           "pinned/sequence.txt", "pinned/sequential.txt", "pinned/connections.txt"}) {
    EXPECT_TRUE(fs::exists(fs::path(folder.file("out")) / name)) << name;
  }
  // No entry beside the output folder may keep ".out." in its name after the run. The iterator
  // does not descend, so the contents of out are not looked at.
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".out."), std::string::npos) << entry.path();
  }

  // The exported file is named after the list record, so the nef case carries the frame prefix
  // that `write_set` added.
  const formats::PeakList hncacb = formats::read_sparky_list(folder.file("out/sparky/" + std::string(GetParam() == "nef" ? "nef_nmr_spectrum_" : "") + "hncacb.list"));
  ASSERT_EQ(hncacb.peaks.size(), 6u);
  // Peak 5 is the one at 8.30, 121.00, 56.10. It is labelled although A12 is of medium confidence,
  // so labelling is not limited to high residues as pinning is here.
  ASSERT_EQ(hncacb.peaks[4].assignments.size(), 1u);
  EXPECT_EQ(hncacb.peaks[4].assignments[0][2].sequence_code, "11");  // A12's CA(i-1) is K11's CA
  // The noise peak at 9.00, 125.00 matches no spin system and has to stay unlabelled.
  EXPECT_TRUE(hncacb.peaks[5].assignments.empty());

  const formats::NefProject nef = formats::read_nef(folder.file("out/assignment.nef"));
  ASSERT_EQ(nef.spectra.size(), 2u);
  ASSERT_EQ(nef.spectra[1].peaks[0].assignments.size(), 1u);
  EXPECT_EQ(nef.spectra[1].peaks[0].assignments[0][2].atom_name, "CA");
  EXPECT_EQ(nef.spectra[1].peaks[0].assignments[0][2].sequence_code, "11");
  // `write_set` gave the project chain B while the fixture's sequence says A, so the two cases
  // tell a chain taken from the project from the one used without it.
  EXPECT_EQ(nef.spectra[1].peaks[0].assignments[0][2].chain_code, GetParam() == "nef" ? "B" : "A");
  ASSERT_FALSE(nef.shift_lists.empty());

  const std::string intra = formats::read_regular_file(folder.file("out/pinned/intra.txt"));
  // The appended 2 is K11's position in the sequence counted from 1, not its residue number 11.
  // The line break in both searched texts matters: it shows that nothing follows the label, so
  // A(2) really has no residue added.
  EXPECT_NE(intra.find(" K(1)2\n"), std::string::npos) << intra;  // K11 is high (1.0)
  EXPECT_NE(intra.find(" A(2)\n"), std::string::npos) << intra;   // A12 is medium (0.5)
  // The pinned set has to stand on its own: the list path in its spin-system file must lead to a
  // file when taken from the pinned folder.
  const spin_systems::SpinSystemFile pinned = spin_systems::read_spin_system_file(folder.file("out/pinned/spin_systems.txt"));
  EXPECT_TRUE(fs::exists(fs::path(folder.file("out/pinned")) / pinned.lists[0].path));
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportRun, ::testing::Values("sparky", "nef"));

TEST(ExportRunTablesAlone, WritesTheShiftListFromTheRows) {
  ScratchFolder folder;
  write_set(folder, "sparky");
  // The .list files stay on disk, so it is the missing spin-system file alone that makes the
  // export fall back on the table rows.
  fs::remove(folder.file("spin_systems.txt"));
  std::ostringstream out, err;
  ASSERT_EQ(run_export(options_for(folder), out, err), 0) << err.str();
  EXPECT_FALSE(fs::exists(folder.file("out/sparky")));
  gemmi::cif::Document star = gemmi::cif::read_file(folder.file("out/shifts.str"));
  // Seq_ID counts from 1, so G10 is 1 and K11 is 2 in the rows compared below.
  gemmi::cif::Table shifts = star.blocks[0].find_frame("assigned_chem_shift_list_1")->find("_Atom_chem_shift.", {"Seq_ID", "Atom_ID", "Val"});
  std::vector<std::string> rows;
  for (auto row : shifts) rows.push_back(row[0] + " " + row[1] + " " + row[2]);
  // Columns named from their shifts and the connection table: G10's CA from K11's sequential
  // row, K11's CA the mean of its own 56.00 and A12's claim 56.10.
  EXPECT_EQ(rows.front(), "1 CA 45.00");
  EXPECT_NE(std::find(rows.begin(), rows.end(), "2 CA 56.05"), rows.end());
}

// One way to break a good set. The name also becomes the test's name, so it may hold letters,
// digits and underscores but no spaces.
struct BadInputCase {
  const char* name;
  // Called after the set is written and before the export; it may change files, options or both.
  std::function<void(const ScratchFolder&, ExportOptions&)> spoil;
  // The cases below expect 2 for input that is refused and 1 for an output folder that cannot be
  // made.
  int status;
  const char* named;     // file named in the message, relative to the folder
  const char* expected;  // part of the message
};

class ExportRefuses : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(ExportRefuses, NamesTheFileAndWritesNothing) {
  ScratchFolder folder;
  write_set(folder, "sparky");
  ExportOptions options = options_for(folder);
  // An output folder with a known file in it stands for an earlier export, which a failed run must
  // not remove or change.
  fs::create_directories(folder.file("out"));
  folder.write("out/earlier.txt", "an earlier export\n");
  GetParam().spoil(folder, options);
  std::ostringstream out, err;
  EXPECT_EQ(run_export(options, out, err), GetParam().status);
  // The message has to hold the full path, not just the bare file name.
  EXPECT_NE(err.str().find(folder.file(GetParam().named)), std::string::npos) << err.str();
  EXPECT_NE(err.str().find(GetParam().expected), std::string::npos) << err.str();
  EXPECT_EQ(formats::read_regular_file(folder.file("out/earlier.txt")), "an earlier export\n");
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".out."), std::string::npos) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportRefuses,
    ::testing::Values(
        BadInputCase{"result_of_another_set",
                     [](const ScratchFolder& f, ExportOptions&) {
                       // Four numbers for a sequence of three residues, so the result cannot
                       // belong to this set.
                       f.write("run2/result_hybrid.txt", lines_text({"Output_data", "0 1 2 3", "0 1 2 3"}));
                     },
                     2, "run2/result_hybrid.txt", "expected 3 peak numbers"},
        BadInputCase{"spin_systems_of_other_tables",
                     [](const ScratchFolder& f, ExportOptions&) {
                       // The results are rewritten as well, so that no run still points at the row
                       // that was removed. That leaves the spin-system file, which still lists row
                       // 2 of table 1, as the one thing out of step.
                       f.write("intra.txt", lines_text({"1 4", "8.10 120.00 56.00 33.00 0.04 0.4 0.4 0.4 1 K(1)"}));
                       f.write("run1/result_hybrid.txt", lines_text({"Output_data", "0 1 0", "0 1 2"}));
                       f.write("run2/result_hybrid.txt", lines_text({"Output_data", "0 1 0", "0 1 2"}));
                     },
                     2, "spin_systems.txt", "row 2 of table 1"},
        BadInputCase{"spin_systems_of_other_table_files",
                     [](const ScratchFolder& f, ExportOptions&) {
                       // The row counts still agree, so the table's file name is the one
                       // difference that can be noticed.
                       auto file = spin_systems::read_spin_system_file(f.file("spin_systems.txt"));
                       file.tables[1].file = "cbcaconh.txt";
                       spin_systems::write_spin_system_file(f.file("spin_systems.txt"), file);
                     },
                     2, "spin_systems.txt", "its table 2 is cbcaconh.txt"},
        BadInputCase{"unparsable_nef",
                     [](const ScratchFolder& f, ExportOptions&) {
                       // The set is written again in nef form so that the spin-system file points
                       // at project.nef, which is then replaced by text with an unclosed quote.
                       write_set(f, "nef");
                       f.write("project.nef", "data_x\nsave_nef_nmr_spectrum_hsqc\n  loop_\n _nef_peak.index 'open\n");
                     },
                     2, "project.nef", "project.nef"},
        BadInputCase{"missing_control_names",
                     [](const ScratchFolder& f, ExportOptions&) { fs::remove(f.file("sequential.txt")); }, 2,
                     "sequential.txt", "sequential.txt"},
        BadInputCase{"output_not_writable",
                     [](const ScratchFolder& f, ExportOptions& o) {
                       // A regular file stands where the parent folder should be, so the output
                       // folder cannot be created below it.
                       f.write("plain", "a file\n");
                       o.out_folder = f.file("plain/out");
                     },
                     1, "plain/out", "--out"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvelle::exporting
