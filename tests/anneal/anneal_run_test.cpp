/*
 * Runs the whole annealing program in process through RUN_ANNEAL, on the files of a synthetic
 * protein in a scratch folder, and checks the exit status, the console text and the files left
 * behind. The fixture's constructor writes the inputs; run() writes a control file, feeds its name
 * and a seed as console input, and keeps both output streams for the test to search. A test
 * changes an input file before it calls run(), and copies what it wants to compare before it calls
 * run() again, because the next run writes to the same names. The model stays in memory beside its
 * files, so an assignment read back from a result file can be evaluated again and held against the
 * printed counts.
 */
#include "anneal/anneal_run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "anneal/confidence_file.hpp"
#include "common/text.hpp"
#include "model/initial_data_file.hpp"
#include "tests/anneal/anneal_fixture.hpp"
#include "tests/support/scratch_folder.hpp"

namespace orvelle {
namespace {

using anneal_testing::SyntheticProtein;
using anneal_testing::synthetic_protein;
using test::ScratchFolder;

// The table as an input file: a line with the two counts, then per peak its shifts, its
// tolerances, the capacity and the label. The stream's default of six significant digits rounds a
// shift such as 118.27346 to 118.273, at most 0.0005 off, far below the fixture's tolerance of
// 0.05, so the program sees nearly the same shifts as the model in memory. The peak name is left
// out, since the fixture derives it from the label.
std::string spectrum_text(const SPECTRUM_TABLE& table) {
  std::ostringstream text;
  text << table.n_peaks << ' ' << table.n_columns << '\n';
  for (int p = 1; p <= table.n_peaks; ++p) {
    for (int c = 1; c <= table.n_columns; ++c) text << table.shift(p, c) << ' ';
    for (int c = 1; c <= table.n_columns; ++c) text << table.tolerance(p, c) << ' ';
    text << table.capacity(p) << ' ' << trim_trailing(table.peak_label(p)) << '\n';
  }
  return text.str();
}

// Binary mode keeps the line ends as written, so comparisons and substr offsets work on the file's
// exact bytes. A file that cannot be opened gives an empty string, not an error.
std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The control file's values as text, put into the file unchanged, so a test can also pass a value
// the program must refuse. "NULL" as the initial file asks for a random start.
struct Parameters {
  std::string initial = "NULL";
  std::string run_time = "0";
  std::string sweeps = "200";
  std::string replicas = "2";
  std::string threads = "1";
  std::string finals = "3";
  std::string output_folder;  // the scratch folder when empty
  std::string objective;      // the lines after the seven parameters (none: the score)
};

// The synthetic protein's files in a scratch folder, and a run of the program on them.
class AnnealProgram : public testing::Test {
 protected:
  // Table 1 gets 16 peaks and table 2 gets 15, as residue 1 has no sequential peak. GoogleTest
  // builds a new fixture for every test, so a test may overwrite or delete these files without
  // disturbing another.
  AnnealProgram() : protein_(synthetic_protein(16, 21u)) {
    folder_.write("sequence.txt", protein_.sequence + "\n");
    folder_.write("intra.txt", spectrum_text(protein_.model.tables(1)));
    folder_.write("sequential.txt", spectrum_text(protein_.model.tables(2)));
    // The same four rows as in the synthetic model, which must stay in step: the tests compare the
    // program's counts with test::evaluate over the model's own rows. The last two rows carry the
    // offset -1 because a sequential peak holds the carbons of the residue before.
    folder_.write("connections.txt", "4\n1 2 1 1 0 0\n1 2 2 2 0 0\n1 2 3 3 0 -1\n1 2 4 4 0 -1\n");
  }

  // Writes the control file anew, runs the program and returns its exit status. The lines must
  // keep this order: the two headings "files" and "parameters" and the table count 2 are part of
  // the layout, and the objective lines come last so that they can be left out.
  int run(const Parameters& p, const std::string& seed = "12345") {
    const std::string out_folder = p.output_folder.empty() ? folder_.path().string() : p.output_folder;
    const std::string control = folder_.write(
        "control.txt", "ORVELLE_ANNEAL test run\nfiles\n" + folder_.file("sequence.txt") + "\n2\n" +
                           folder_.file("intra.txt") + "\n" + folder_.file("sequential.txt") + "\n" +
                           folder_.file("connections.txt") + "\n" + p.initial + "\n" + out_folder + "/result.txt\n" +
                           out_folder + "/table_\nparameters\n" + p.run_time + "  run time\n" + p.sweeps +
                           "  sweeps\n6.0  start temperature\n1.5  end temperature\n" + p.replicas + "  replicas\n" +
                           p.threads + "  threads\n" + p.finals + "  final assignments\n" + p.objective);
    // The program asks for two things on the console: the control file's name, then the random
    // seed.
    std::istringstream console(control + "\n" + seed + "\n");
    std::ostringstream out, err;
    const int status = RUN_ANNEAL(console, out, err);
    out_ = out.str();
    err_ = err.str();
    return status;
  }

  // The final table's rows: Ng, Nb, Ne, Nu.
  std::vector<std::array<int, 4>> final_rows() const {
    std::vector<std::array<int, 4>> rows;
    // Skips the heading by the 13 characters of "Pareto order\n" and reads rows until the "Stop
    // at" line. The run must have printed its final table, so callers assert a normal exit first.
    std::istringstream lines(out_.substr(out_.find("Pareto order\n") + 13));
    std::string line;
    while (std::getline(lines, line) && line.find("Stop at") == std::string::npos) {
      std::array<int, 4> row{};
      int order = 0;
      // The fifth column, the Pareto order, is read into a local and dropped.
      std::istringstream(line) >> row[0] >> row[1] >> row[2] >> row[3] >> order;
      rows.push_back(row);
    }
    return rows;
  }

  SyntheticProtein protein_;
  ScratchFolder folder_;
  // The console and error text of the latest run; run() replaces both.
  std::string out_, err_;
};

// With 200 sweeps the progress comes in 20 rounds of 10 sweeps, hence the expected first line at
// sweep 10 and the last at sweep 200.
TEST_F(AnnealProgram, WritesItsReportsTheBestAssignmentsFirstAndFilesTheOtherProgramsRead) {
  ASSERT_EQ(run(Parameters{}), EXIT_NORMAL) << out_ << err_;
  for (const char* expected :
       {" Enter control file name:\n", " number of replicas is:   2\n", " random seed is:   12345\n",
        " Initialize the group RANDOMLY\n", " Begin the annealing at: ", " After initialization: \n",
        " number of used peaks range: [", " Round  1  sweeps:  10 ", " Round  20  sweeps:  200 ",
        " --------- final results ------------\n Ng,    Nb,    Ne,    Nu,    Pareto order\n", " Stop at: ",
        " Cost time: "}) {
    EXPECT_NE(out_.find(expected), std::string::npos) << expected << "\n" << out_;
  }
  const auto rows = final_rows();
  ASSERT_EQ(rows.size(), 3u);
  // The score that orders the final table, rebuilt from the printed counts: a row 40 2 1 30 gives
  // 400 - 40 - 3 + 30 = 387. Equal neighbours are allowed, as different assignments can share a
  // score.
  auto score = [](const std::array<int, 4>& r) { return 10 * r[0] - 20 * r[1] - 3 * r[2] + r[3]; };
  EXPECT_GE(score(rows[0]), score(rows[1]));
  EXPECT_GE(score(rows[1]), score(rows[2]));

  // Three distinct assignments that both other programs accept as a starting group.
  const std::string result = read_file(folder_.file("result.txt"));
  // The title line is a blank, the 11 characters of Output_data and the line end, 13 in all.
  EXPECT_EQ(result.substr(0, 13), " Output_data\n");
  for (const Program program : {Program::hybrid, Program::pure}) {
    RUN_COLLECTIONS group;
    CREATE_RUN_COLLECTIONS(3, 1, protein_.model.n_residues, 2, group);
    std::ostringstream out;
    Stop stop;
    ASSERT_TRUE(READ_INITIAL_DATA_FILE(program, folder_.file("result.txt"), protein_.model.tables,
                                       protein_.model.n_residues, 2, 3, out, group, stop))
        << stop.console_line << stop.error_text;
    // The three pairs are compared one by one, because 1 differing from 2 and 2 from 3 does not
    // show that 1 differs from 3.
    EXPECT_FALSE(same_peaks(group.GROUP(1), group.GROUP(2)));
    EXPECT_FALSE(same_peaks(group.GROUP(2), group.GROUP(3)));
    EXPECT_FALSE(same_peaks(group.GROUP(1), group.GROUP(3)));
    // Ties the file to the console: the first individual, evaluated afresh from its peaks, must
    // give the counts of the first printed row. This also shows that the file keeps the order of
    // the final table.
    const test::Counts first = test::evaluate(protein_.model, group.GROUP(1).peaks);
    EXPECT_EQ(first, (test::Counts{rows[0][0], rows[0][1], rows[0][2], rows[0][3]}));
  }
  // The complete listing, so a stray or temporary file would fail here too. result_confidence.txt
  // is in it although the control file has no objective lines: such a run also samples.
  EXPECT_EQ(folder_.listing(),
            "connections.txt;control.txt;intra.txt;result.txt;result_confidence.txt;sequence.txt;sequential.txt;"
            "table_001.txt;"
            "table_002.txt;table_003.txt;");
  EXPECT_EQ(read_file(folder_.file("table_001.txt")).substr(0, 33), "Ng, Nb, Ne, Nu and Pareto order: ");
}

// The clock lines, the times of the progress lines and the echo of the thread count aside.
std::string comparable(const std::string& out) {
  // Only the time field is cut from a progress line; its round, sweep and other figures stay and
  // are compared.
  std::string text = std::regex_replace(out, std::regex(" time: [0-9.]+ s"), "");
  // "$1" puts the label back without its value, so a clock line that one run prints and the other
  // lacks still shows as a difference.
  text = std::regex_replace(text, std::regex("( Begin the annealing at: | Stop at: | Cost time: )[^\n]*"), "$1");
  return std::regex_replace(text, std::regex(" number of threads is: [^\n]*"), "");
}

TEST_F(AnnealProgram, SweepRunGivesTheSameOutputWithOneThreadAndWithFour) {
  // The score named and the likelihood, each with a short confidence sampling.
  for (const char* objective : {"score\n300\n", "likelihood\n1.0\n3\n4\n0\n0\n300\n"}) {
    // The first letter is enough to tell the two objectives apart.
    const bool likelihood = objective[0] == 'l';
    SCOPED_TRACE(likelihood ? "likelihood" : "score");
    Parameters p;
    // Four replicas, so that four threads can each have one to work on.
    p.replicas = "4";
    p.sweeps = "120";
    p.finals = "4";
    p.objective = objective;
    std::vector<std::string> outs, results, tables, confidences;
    for (const char* threads : {"1", "4"}) {
      p.threads = threads;
      ASSERT_EQ(run(p, "77"), EXIT_NORMAL) << out_ << err_;
      outs.push_back(comparable(out_));
      // The files are read inside the loop because the second run overwrites them.
      results.push_back(read_file(folder_.file("result.txt")));
      confidences.push_back(read_file(folder_.file("result_confidence.txt")));
      std::string all_tables;
      for (int k = 1; k <= 4; ++k) all_tables += read_file(folder_.file("table_00" + std::to_string(k) + ".txt"));
      tables.push_back(all_tables);
    }
    EXPECT_EQ(outs[0], outs[1]);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(tables[0], tables[1]);
    EXPECT_EQ(confidences[0], confidences[1]);
    // The console must name the likelihood exactly when it was asked for. Without this check the
    // second pass could compare two score runs and still find them equal.
    EXPECT_EQ(outs[0].find(" likelihood\n") != std::string::npos, likelihood) << outs[0];
  }
}

// The sampling only counts: the result data file and the table files are the same with it and
// without it, and the confidence file names the best assignment's peaks.
TEST_F(AnnealProgram, ConfidenceSamplingLeavesTheResultAsTheCoolingFoundIt) {
  const std::string likelihood = "likelihood\n1.0\n3\n4\n0\n0\n";
  // The explicit std::string gives both elements one type; a literal beside a std::string would
  // not let the braced list's type be deduced.
  for (const std::string& objective : {std::string("score\n"), likelihood}) {
    SCOPED_TRACE(objective);
    std::vector<std::string> results;
    // The last objective line is the number of confidence sweeps; 0 turns the sampling off.
    for (const char* sweeps : {"0", "300"}) {
      Parameters p;
      p.objective = objective + sweeps + "  confidence sweeps\n";
      // The score pass ends with a sampled run. Its confidence file would otherwise still be there
      // when the likelihood pass begins with 0 sweeps, and the listing check below would fail.
      std::remove(folder_.file("result_confidence.txt").c_str());
      ASSERT_EQ(run(p, "31"), EXIT_NORMAL) << out_ << err_;
      std::string files = read_file(folder_.file("result.txt"));
      for (int k = 1; k <= 3; ++k) files += read_file(folder_.file("table_00" + std::to_string(k) + ".txt"));
      results.push_back(files);
      const bool sampled = std::string(sweeps) != "0";
      EXPECT_EQ(folder_.listing().find("result_confidence.txt") != std::string::npos, sampled);
      const std::size_t line = out_.find(" Confidence sampling:");
      EXPECT_EQ(line != std::string::npos, sampled) << out_;
      if (!sampled) continue;
      // The sampling is reported before the final table, which the run still prints afterwards.
      EXPECT_LT(line, out_.find(" --------- final results")) << out_;
      const anneal::Confidence confidence = anneal::read_confidence_file(folder_.file("result_confidence.txt"));
      // Shares count as calibrated only under the likelihood, which is sampled at temperature 1.
      // The score is sampled at 1.5, the end temperature of the control file.
      EXPECT_EQ(confidence.calibrated, objective == likelihood);
      EXPECT_EQ(confidence.sampling_sweeps, 300);
      EXPECT_DOUBLE_EQ(confidence.temperature, objective == likelihood ? 1.0 : 1.5);
      // One entry per cell: 16 residues times 2 tables.
      ASSERT_EQ(confidence.entries.size(), 32u);
      RUN_COLLECTIONS group;
      CREATE_RUN_COLLECTIONS(1, 1, 16, 2, group);
      std::ostringstream echo;
      Stop stop;
      // Asks for one individual, the first of the file and so the best, whose peaks the confidence
      // entries must name.
      ASSERT_TRUE(READ_INITIAL_DATA_FILE(Program::hybrid, folder_.file("result.txt"), protein_.model.tables, 16, 2,
                                         1, echo, group, stop));
      for (const anneal::ConfidenceEntry& e : confidence.entries) {
        EXPECT_EQ(e.best_peak, group.GROUP(1).peaks(e.residue, e.table));
      }
    }
    EXPECT_EQ(results[0], results[1]);
  }

  // A confidence file that cannot be written ends the run like any other output file.
  std::filesystem::remove(folder_.file("result_confidence.txt"));
  // A folder of the same name makes opening the file for writing fail. The file left by the last
  // sampled run has to go first, or the folder could not be created.
  std::filesystem::create_directory(folder_.file("result_confidence.txt"));
  Parameters p;
  p.objective = "score\n50\n";
  EXPECT_EQ(run(p), EXIT_OUTPUT_ERROR);
  EXPECT_NE(err_.find("result_confidence.txt"), std::string::npos) << err_;
}

TEST_F(AnnealProgram, StartsFromAResultFileOfAnyProgram) {
  ASSERT_EQ(run(Parameters{}), EXIT_NORMAL) << err_;
  const auto written = final_rows();
  ASSERT_EQ(written.size(), 3u);
  // The lowest and highest Ng of the written rows. The next run must print this same range for its
  // starting group.
  int low = written[0][0], high = written[0][0];
  for (const auto& row : written) {
    low = std::min(low, row[0]);
    high = std::max(high, row[0]);
  }
  // The hybrid program's title test: a title that begins with Output_data is taken.
  std::string result = read_file(folder_.file("result.txt"));
  // The first 12 characters are " Output_data"; the rest, from the line end on, is kept, so only
  // the title grows.
  folder_.write("start.txt", " Output_data_of_last_week" + result.substr(12));
  Parameters p;
  p.initial = folder_.file("start.txt");
  p.replicas = "5";  // more replicas than the file's three assignments
  p.sweeps = "20";
  ASSERT_EQ(run(p), EXIT_NORMAL) << out_ << err_;
  // The echoed name has the fixed width of fit_text, so the expected text is put through the same
  // function.
  EXPECT_NE(out_.find(" Initialize the group using the input file: " + fit_text(p.initial, FILE_NAME_LENGTH)),
            std::string::npos)
      << out_;
  // The five replicas start from the file's three assignments, evaluated again.
  const std::string range = " After initialization: \n number of good connections range: [  " + std::to_string(low) +
                            " ,   " + std::to_string(high) + " ]\n";
  EXPECT_NE(out_.find(range), std::string::npos) << range << out_;
}

// A result file cut anywhere inside its last individual is a read error; cut after a whole
// individual it is a start of fewer individuals.
TEST_F(AnnealProgram, AStartFileCutShortIsAReadError) {
  // An individual is two records, one per table. The reader must tell a file that ends between
  // individuals from one that ends within an individual, even where the cut falls on a line end.
  ASSERT_EQ(run(Parameters{}), EXIT_NORMAL) << out_ << err_;
  const std::string whole = read_file(folder_.file("result.txt"));
  // The inner find gives the end of the title line, the outer one the end of the first record; one
  // further on is the start of the second.
  const std::size_t second_record = whole.find('\n', whole.find('\n') + 1) + 1;  // table 2 of individual 1
  const std::size_t third_record = whole.find('\n', second_record) + 1;         // individual 2
  // The cuts fall where the names say: 12 characters cannot hold a record's 16 separated entries,
  // and half of second_record lies beyond the 13 characters of the title. The last two cases keep
  // one whole individual, enough to start both replicas; text after it does no harm.
  const struct {
    const char* name;
    std::string text;
    int status;
  } cases[] = {
      {"inside_the_first_record", whole.substr(0, second_record / 2), EXIT_READ_ERROR},
      {"after_the_first_table", whole.substr(0, second_record), EXIT_READ_ERROR},
      {"inside_the_second_record", whole.substr(0, second_record + 12), EXIT_READ_ERROR},
      {"inside_the_third_record", whole.substr(0, third_record + 12), EXIT_READ_ERROR},
      {"after_a_whole_individual", whole.substr(0, third_record), EXIT_NORMAL},
      {"a_word_after_a_whole_individual", whole.substr(0, third_record) + " end\n", EXIT_NORMAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.write("start.txt", c.text);
    Parameters p;
    p.initial = folder_.file("start.txt");
    EXPECT_EQ(run(p), c.status) << err_;
    if (c.status == EXIT_READ_ERROR) {
      EXPECT_NE(err_.find("start.txt"), std::string::npos) << err_;
    }
  }
}

// 2 rows x 3600 x 3600 peak pairs pass the limit of 25 million; 2 x 100 x 100 do not.
TEST_F(AnnealProgram, TablesWithTooManyPeakPairsAreRefused) {
  // The two sizes lie on either side of the limit, so the test shows both that the large case is
  // refused and that the same files at a small size run normally.
  for (const int n_peaks : {100, 3600}) {
    std::string peaks = std::to_string(n_peaks) + " 1\n";
    // A peak here has one column: shift, tolerance, capacity and label. The shifts repeat from 100
    // to 149.
    for (int p = 0; p < n_peaks; ++p) peaks += std::to_string(100 + p % 50) + " 0.3 1 AG\n";
    folder_.write("intra.txt", peaks);
    folder_.write("sequential.txt", peaks);
    // Replaces the four-row file, whose rows name columns 2 to 4 that these tables lack.
    folder_.write("connections.txt", "2\n1 2 1 1 0 0\n1 2 1 1 0 -1\n");
    Parameters p;
    // One sweep of one replica keeps the accepted case short.
    p.sweeps = "1";
    p.replicas = "1";
    SCOPED_TRACE(n_peaks);
    const int status = run(p);
    if (n_peaks == 100) {
      EXPECT_EQ(status, EXIT_NORMAL) << out_ << err_;
    } else {
      EXPECT_EQ(status, EXIT_STOP);
      EXPECT_NE(out_.find(" Error: the connection rows pair 25920000 peaks in all"), std::string::npos) << out_;
    }
  }
}

TEST_F(AnnealProgram, AnEmptySequenceStopsAtStartUp) {
  folder_.write("sequence.txt", "");
  Parameters p;
  // A billion sweeps would not end in any useful time, so the test returning at all shows that the
  // stop comes before the annealing.
  p.sweeps = "1000000000";
  ASSERT_EQ(run(p), EXIT_STOP) << out_ << err_;
  EXPECT_NE(out_.find(" Input sequence has   0  residues: \n Error: the sequence file "), std::string::npos) << out_;
  EXPECT_NE(out_.find("holds no residue codes"), std::string::npos) << out_;
  EXPECT_FALSE(std::filesystem::exists(folder_.file("result.txt")));
}

// Stops for bad values report on the console with EXIT_STOP, while a failed read or write names
// the file in the error text and has its own status. The cases share one folder, and their order
// matters for the last.
TEST_F(AnnealProgram, BadInputStopsWithTheOtherProgramsMessagesAndStatuses) {
  Parameters no_replicas;
  no_replicas.replicas = "0";
  EXPECT_EQ(run(no_replicas), EXIT_STOP);
  EXPECT_NE(out_.find(" Error: the number of replicas is 0: at least 1 is needed\n"), std::string::npos) << out_;
  EXPECT_EQ(out_.find("Input sequence has"), std::string::npos) << "the check comes before the inputs are read";

  folder_.write("wrong_title.txt", " Results\n 0 0\n");
  Parameters wrong_title;
  wrong_title.initial = folder_.file("wrong_title.txt");
  EXPECT_EQ(run(wrong_title), EXIT_STOP);
  EXPECT_NE(out_.find(" The title of the input initial data file does not begin with \"Output_data\", please check."),
            std::string::npos);

  // A correct title followed by 3 entries where the first record needs 16.
  folder_.write("short.txt", " Output_data\n 1 2 3\n");
  Parameters short_file;
  short_file.initial = folder_.file("short.txt");
  EXPECT_EQ(run(short_file), EXIT_READ_ERROR);
  EXPECT_NE(err_.find("short.txt"), std::string::npos) << err_;

  // The folder is missing, so the run anneals to its end and fails only when it writes.
  Parameters nowhere;
  nowhere.output_folder = folder_.file("no-such-folder");
  EXPECT_EQ(run(nowhere), EXIT_OUTPUT_ERROR);
  EXPECT_NE(err_.find("no-such-folder"), std::string::npos) << err_;
  EXPECT_NE(out_.find(" Cost time: "), std::string::npos) << "the reports come before the files";

  // Comes last, because every run needs the sequence file. The listing check after it covers the
  // earlier cases as well: none of them left a result file in the folder.
  std::remove(folder_.file("sequence.txt").c_str());
  EXPECT_EQ(run(Parameters{}), EXIT_STOP);
  EXPECT_NE(out_.find(" Fail to open sequence file: "), std::string::npos) << out_;
  EXPECT_EQ(folder_.listing().find("result.txt"), std::string::npos) << "no output file after a stop";
}

}  // namespace
}  // namespace orvelle
