/*
 * Checks that simulated peak lists can be turned into a complete input folder that the programs'
 * own readers accept. The path is the same in most tests: lists are grouped into spin systems,
 * make_input_set builds tables, labels and records from them, and write_input_set puts these on
 * disk. Spin system i has row i in the intra table but row i - 1 in the sequential one, because
 * the first residue has nothing before it. Other tests cover labels, kept assignments, refused
 * input and the handling of an existing folder.
 */
#include "prepare/input_set.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "anneal/anneal_control.hpp"
#include "common/text.hpp"
#include "input/connection_table.hpp"
#include "input/control_file.hpp"
#include "input/sequence.hpp"
#include "input/spectrum_table.hpp"
#include "prepare/summary.hpp"
#include "tests/support/scratch_folder.hpp"
#include "tests/spin_systems/grouping_fixture.hpp"

namespace orvelle::prepare {
namespace {

using spin_systems::SpectrumInput;

formats::Sequence sequence_of(const std::string& codes, int first_number) {
  formats::Sequence sequence;
  sequence.file = "seq.fasta";
  // Numbers rise by one from first_number, so with 10 the fifth residue is 14.
  for (std::size_t i = 0; i < codes.size(); ++i) sequence.residues.push_back({first_number + static_cast<int>(i), codes[i], "", "", ""});
  return sequence;
}

// Keeps the lists and the grouping beside the result, so that a test can trace a written shift
// back to its peak or build a second set from a changed grouping.
struct Prepared {
  std::vector<SpectrumInput> spectra;
  spin_systems::Grouping grouping;
  InputSet set;
};

// Twelve residues of which the fourth is a glycine and the seventh a serine.
Prepared prepare_twelve(const PrepareOptions& options = {}, int first_number = 1,
                        void (*edit)(std::vector<SpectrumInput>&) = nullptr) {  // edits the lists before grouping
  spin_systems::test_lists::Simulated s;
  s.residues = spin_systems::test_lists::twelve_residues();
  Prepared p;
  p.spectra = spin_systems::test_lists::hncacb_set(s);
  // The edit has to come before the grouping, so that the grouping and the input set both see the
  // changed lists.
  if (edit) edit(p.spectra);
  p.grouping = spin_systems::group_spin_systems(p.spectra, {});
  p.set = make_input_set(sequence_of("MKLGEVSKLEDA", first_number), p.spectra, p.grouping, options);
  return p;
}

// A file that cannot be opened gives an empty string, so a missing file fails any comparison with
// non-empty text.
std::string text_of(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(InputSet, ProgramsReadEveryFileWritten) {
  const test::ScratchFolder folder;
  const Prepared p = prepare_twelve();
  const std::string out = folder.file("protein");
  write_input_set(out, p.set, "summary\n", false);

  std::ostringstream echo;
  Stop stop;
  std::string codes;
  int n_residues = 0;
  // The sequence is read first because the table readers need its length, and the connection
  // reader needs the finished tables.
  ASSERT_TRUE(READ_SEQUENCE(out + "/sequence.txt", echo, codes, n_residues, stop)) << stop.error_text;
  EXPECT_EQ(codes, "MKLGEVSKLEDA");
  Array<SPECTRUM_TABLE> tables(2);
  for (int k = 1; k <= 2; ++k)
    ASSERT_TRUE(READ_SPECTRUM_TABLE(k, out + "/" + p.set.tables[k - 1].file, n_residues, echo, tables(k), stop))
        << stop.error_text << stop.console_line;
  EXPECT_EQ(tables(1).n_peaks, 12);  // every residue shows its own CA
  EXPECT_EQ(tables(2).n_peaks, 11);  // the first residue has no residue before it
  EXPECT_EQ(tables(1).n_columns, 4);
  // The glycine row: no CB, labelled G with its spin-system tag; the serine row names S.
  EXPECT_FLOAT_EQ(tables(1).shift(4, 3), 45.1f);
  // The absent CB of the glycine is written as a value that the reader places above its limit for
  // real shifts.
  EXPECT_GT(tables(1).shift(4, 4), ABSENT_SHIFT);
  EXPECT_EQ(trim_trailing(tables(1).peak_label(4)), "G(4)");
  EXPECT_NE(tables(1).peak_label(7).find("S(7)"), std::string::npos);
  // The sequential row of the residue after the glycine carries its CA and its intra row's types.
  EXPECT_FLOAT_EQ(tables(2).shift(4, 3), 45.1f);
  // Row 4 of the sequential table and row 5 of the intra table both belong to spin system 5.
  EXPECT_EQ(tables(2).peak_label(4), tables(1).peak_label(5));
  EXPECT_FLOAT_EQ(tables(1).tolerance(1, 1), static_cast<float>(p.grouping.tolerance.h));

  CONNECTION_TABLE connections;
  ASSERT_TRUE(READ_CONNECTION_TABLE(out + "/connections.txt", "", tables, n_residues, echo, connections, stop))
      << stop.error_text;
  EXPECT_EQ(connections.n_connections, 4);

  for (const Program program : {Program::hybrid, Program::pure}) {
    // The reader takes the control file's path from the console, as if the user had typed it.
    std::istringstream console(out + "/" + (program == Program::hybrid ? "control_hybrid.txt" : "control_pure.txt") + "\n");
    RUN_PARAMETERS parameters;
    ASSERT_TRUE(READ_CONTROL_FILE(program, console, echo, parameters, stop)) << stop.error_text << stop.console_line;
    EXPECT_EQ(parameters.n_tables, 2);
    // The control file names its tables without a folder, although the control file itself was
    // given with its path.
    EXPECT_EQ(trim_trailing(parameters.spectrum_file_names[1]), "sequential.txt");
  }
  std::istringstream console(out + "/control_anneal.txt\n");
  ANNEAL_PARAMETERS anneal;
  ASSERT_TRUE(READ_ANNEAL_CONTROL_FILE(console, echo, anneal, stop)) << stop.error_text << stop.console_line;
  EXPECT_EQ(anneal.objective, ObjectiveKind::likelihood);
  // One entry per table. The intra table has its CA in column 3; the sequential table gets 0
  // because its carbons belong to the residue before.
  EXPECT_EQ(anneal.ca_column, (std::vector<int>{3, 0}));
  EXPECT_EQ(anneal.cb_column, (std::vector<int>{4, 0}));
  EXPECT_EQ(text_of(out + "/answers_anneal.txt"), "control_anneal.txt\n12345\n");
  EXPECT_EQ(text_of(out + "/summary.txt"), "summary\n");
}

// Only a complete spin system's CA and CB narrow its label; a partial or ambiguous one names
// every type of the sequence but proline, in both tables.
TEST(InputSet, LabelsNarrowOnlyByTheCarbonsOfCompleteSpinSystems) {
  // Flags to force on one spin system, and the label that its rows must then carry.
  struct Case {
    int system;  // 0-based: 3 the glycine, 6 the serine
    bool complete, ambiguous;
    const char* intra_label;
  };
  // The sequence MKLGEVSKLEDA has nine different types, so a label that is not narrowed lists all
  // nine in alphabetical order, each with the spin system's number in parentheses.
  const Case cases[] = {
      {3, true, false, "G(4)"},
      {3, false, false, "A(4)D(4)E(4)G(4)K(4)L(4)M(4)S(4)V(4)"},
      {6, true, true, "A(7)D(7)E(7)G(7)K(7)L(7)M(7)S(7)V(7)"},
      {6, false, true, "A(7)D(7)E(7)G(7)K(7)L(7)M(7)S(7)V(7)"},
  };
  const Prepared p = prepare_twelve();
  // Confirms that the serine starts out complete and unambiguous, so the flags set below are what
  // widens its label.
  ASSERT_TRUE(p.grouping.systems[6].complete && !p.grouping.systems[6].ambiguous);
  EXPECT_EQ(p.set.tables[0].rows[6].label.find('G'), std::string::npos);  // a serine's carbons rule out glycine
  for (const Case& c : cases) {
    // Each case changes its own copy, so the flags of one case do not carry over to the next.
    spin_systems::Grouping grouping = p.grouping;
    grouping.systems[c.system].complete = c.complete;
    grouping.systems[c.system].ambiguous = c.ambiguous;
    const InputSet set = make_input_set(sequence_of("MKLGEVSKLEDA", 1), p.spectra, grouping, {});
    EXPECT_EQ(set.tables[0].rows[c.system].label, c.intra_label) << "system " << c.system + 1;
    EXPECT_EQ(set.tables[1].rows[c.system - 1].label, c.intra_label) << "system " << c.system + 1;  // no row for the first
  }
}

TEST(InputSet, CarbonylListsAddTwoTablesAndTheirConnections) {
  const test::ScratchFolder folder;
  // The edit is passed as a plain function pointer, so the lambda can capture nothing and builds
  // its own simulated residues.
  const Prepared p = prepare_twelve({}, 1, [](std::vector<SpectrumInput>& spectra) {
    spin_systems::test_lists::Simulated s;
    s.residues = spin_systems::test_lists::twelve_residues();
    spin_systems::test_lists::add_carbonyl_lists(s, spectra);
  });
  const std::string out = folder.file("protein");
  write_input_set(out, p.set, "", false);
  std::ostringstream echo;
  Stop stop;
  Array<SPECTRUM_TABLE> tables(4);
  for (int k = 1; k <= 4; ++k)
    ASSERT_TRUE(READ_SPECTRUM_TABLE(k, out + "/" + p.set.tables[k - 1].file, 12, echo, tables(k), stop)) << stop.error_text;
  EXPECT_EQ(p.set.tables[2].file, "carbonyl_intra.txt");
  EXPECT_EQ(tables(3).n_peaks, 12);
  // As with the carbons, the first residue has no preceding carbonyl, which leaves 11 rows.
  EXPECT_EQ(tables(4).n_peaks, 11);
  EXPECT_FLOAT_EQ(tables(3).shift(6, 3), 175.5f);  // C' of residue index 5
  EXPECT_FLOAT_EQ(tables(4).shift(5, 3), 175.2f);  // the same residue's row (the first residue has none): the C' before it
  CONNECTION_TABLE connections;
  ASSERT_TRUE(READ_CONNECTION_TABLE(out + "/connections.txt", "", tables, 12, echo, connections, stop))
      << stop.error_text;
  EXPECT_EQ(connections.n_connections, 9);
  std::istringstream console(out + "/control_anneal.txt\n");
  ANNEAL_PARAMETERS anneal;
  ASSERT_TRUE(READ_ANNEAL_CONTROL_FILE(console, echo, anneal, stop)) << stop.error_text << stop.console_line;
  // Column 3 of the carbonyl tables holds C', not CA, so both of their entries are 0.
  EXPECT_EQ(anneal.ca_column, (std::vector<int>{3, 0, 0, 0}));
}

TEST(InputSet, SpinSystemRecordsNameThePeaksOfEveryRow) {
  const test::ScratchFolder folder;
  const Prepared p = prepare_twelve();
  write_input_set(folder.file("protein"), p.set, "", false);
  const spin_systems::SpinSystemFile file = spin_systems::read_spin_system_file(folder.file("protein/spin_systems.txt"));
  ASSERT_EQ(file.systems.size(), 12u);
  ASSERT_EQ(file.tables.size(), 2u);
  EXPECT_EQ(file.tables[1].columns, (std::vector<std::string>{"H", "N", "CA-1", "CB-1"}));
  // 12 intra rows and 11 sequential rows.
  EXPECT_EQ(file.rows.size(), 23u);
  // Every peak of the three lists has a record, whether or not a table row uses it.
  EXPECT_EQ(file.peaks.size(), p.spectra[0].list.peaks.size() + p.spectra[1].list.peaks.size() + p.spectra[2].list.peaks.size());
  // Every shift named for a carbon column comes from a peak at that carbon shift.
  for (const spin_systems::ShiftRecord& shift : file.shifts) {
    // The records count lists, peaks, tables, rows and columns from 1, while the vectors start at
    // 0.
    const formats::Peak& peak = p.spectra[shift.list - 1].list.peaks[shift.peak - 1];
    const TableRow& row = p.set.tables[shift.table - 1].rows[shift.row - 1];
    // A shift record may only name a column that has a value in its row, since the optional is
    // dereferenced here.
    const double written = *row.shift[shift.column - 1];
    // Columns 1 and 2 are H and N, the first two positions of a peak. Columns 3 and 4 are CA and
    // CB, and both are measured in the peak's third position.
    const double measured = shift.column <= 2 ? peak.position[shift.column - 1] : peak.position[2];
    EXPECT_NEAR(measured, written, 1e-9) << "table " << shift.table << " row " << shift.row << " column " << shift.column;
  }
}

TEST(InputSet, KeptAssignmentsPreAssignFromTheFilesNumbering) {
  PrepareOptions options;
  options.keep_assignments = true;
  const auto label_fifth = [](std::vector<SpectrumInput>& spectra) {
    // The HSQC peak of the fifth residue carries an assignment to residue 14 of a sequence numbered from 10.
    spectra[0].list.peaks[4].assignments = {{{"A", "14", "GLU", "H"}, {"A", "14", "GLU", "N"}}};
  };
  // With numbering from 10, residue 14 is position 14 - 10 + 1 = 5, which is an E in the sequence.
  const Prepared p = prepare_twelve(options, 10, label_fifth);
  EXPECT_EQ(p.set.preassigned_systems, 1);
  // The parentheses hold the spin system and the digits after them the residue position; both are
  // 5 here, and the position is not the file's number 14.
  EXPECT_EQ(p.set.tables[0].rows[4].label, "E(5)5");
  EXPECT_EQ(p.set.tables[1].rows[3].label, "E(5)5");  // the sequential row of the same system
  ASSERT_EQ(p.set.spin_systems.labels.size(), 1u);
  // The record keeps the assignment in the file's own numbering, with its parts joined by colons.
  EXPECT_EQ(p.set.spin_systems.labels[0].labels, (std::vector<std::string>{"A:14:GLU:H", "A:14:GLU:N"}));
  EXPECT_THROW(prepare_twelve(options, 30, label_fifth), std::runtime_error);  // residue 14 is not in 30-41
}

TEST(InputSet, RefusesEmptyAndOverlongSequences) {
  spin_systems::test_lists::Simulated s;
  s.residues = spin_systems::test_lists::twelve_residues();
  const auto spectra = spin_systems::test_lists::hncacb_set(s);
  const auto grouping = spin_systems::group_spin_systems(spectra, {});
  EXPECT_THROW(make_input_set(sequence_of("", 1), spectra, grouping, {}), std::runtime_error);
  // 500 residues is the longest sequence accepted; the next line checks the limit itself.
  EXPECT_THROW(make_input_set(sequence_of(std::string(501, 'K'), 1), spectra, grouping, {}), std::runtime_error);
  EXPECT_NO_THROW(make_input_set(sequence_of(std::string(500, 'K'), 1), spectra, grouping, {}));
}

TEST(InputSet, RefusesATableNoSpinSystemHasARowFor) {
  spin_systems::test_lists::Simulated s;
  s.residues = spin_systems::test_lists::twelve_residues();
  // Takes the first list of the set alone and adds an HNCA list, so that no other list can supply
  // a shift of the preceding residue.
  std::vector<SpectrumInput> spectra = {spin_systems::test_lists::hncacb_set(s)[0]};
  formats::PeakList hnca = spin_systems::test_lists::empty_list("hnca", 3);
  spin_systems::test_lists::ListMaker maker(s);
  for (const auto& r : s.residues) maker.add(hnca, r, r.ca, 10.0, true);  // CA(i) only: nothing for i-1
  spectra.push_back(spin_systems::test_lists::spectrum(spin_systems::Experiment::hnca, hnca));
  const auto grouping = spin_systems::group_spin_systems(spectra, {});
  // The message is checked as well, because the same exception type is also used for other
  // refusals.
  try {
    make_input_set(sequence_of("MKLGEVSKLEDA", 1), spectra, grouping, {});
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("no spin system has a shift for sequential.txt"), std::string::npos) << error.what();
  }
}

TEST(WriteInputSet, NonEmptyFolderOnlyWithForceAndNothingLeftOnFailure) {
  const test::ScratchFolder folder;
  const Prepared p = prepare_twelve();
  const std::string out = folder.file("protein");
  std::filesystem::create_directories(out);
  folder.write("protein/old.txt", "old");
  // Without force, a folder that holds a file is refused and its content stays as it was.
  EXPECT_THROW(write_input_set(out, p.set, "", false), std::runtime_error);
  EXPECT_TRUE(std::filesystem::exists(out + "/old.txt"));
  // Force replaces the whole folder, so old files that the new set does not contain disappear too.
  // The trailing slash must not change where the set goes.
  write_input_set(out + "/", p.set, "", true);
  EXPECT_FALSE(std::filesystem::exists(out + "/old.txt"));
  EXPECT_TRUE(std::filesystem::exists(out + "/intra.txt"));
  EXPECT_EQ(folder.listing(), "protein;");  // no temporary folder beside it
  // The parent folder does not exist; the call has to fail without creating it.
  EXPECT_THROW(write_input_set(folder.file("none/protein"), p.set, "", false), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(folder.file("none")));
}

}  // namespace
}  // namespace orvelle::prepare
