/*
 * Tests the reading of the annealing control file and, apart from it, the check of the values
 * read. Most tests take the valid file from anneal_lines, change or extend it, and pass it to
 * read_control, which returns success, echo, parameters and stop message together. Unreadable or
 * missing lines must fail in READ_ANNEAL_CONTROL_FILE; numbers that read well but make no sense
 * must pass it and fail in CHECK_ANNEAL_PARAMETERS. The optional lines after the seven parameters
 * are told apart by position: objective block, confidence sweeps, observed share.
 */
#include "anneal/anneal_control.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/text.hpp"
#include "tests/support/scratch_folder.hpp"

namespace orvelle {
namespace {

using Lines = std::vector<std::string>;

// A valid file for two tables that ends with the last required parameter, so tests add optional
// lines by appending. Other tests address lines by index (0 is the title, 15 the replicas), so
// inserting a line here breaks them. The lines mix leading blanks, a tab, a comma after a number,
// an exponent and trailing words, all of which the reading must cope with.
Lines anneal_lines() {
  return {"ORVELLE_ANNEAL  weekly run",
          "# input files",
          "seq.txt",
          "2   tables",
          "intra.txt",
          "  sequential.txt   second spectrum",
          "conn.txt",
          "NULL",
          "out.dat",
          "tables_",
          "parameters",
          "0        run time in seconds",
          "\t5000    sweeps",
          "20.0, start temperature",
          "5e-1",
          "2        replicas",
          "4",
          "10       final assignments"};
}

using test::lines_text;

// What one reading leaves behind. `stop` carries the message when `ok` is false, and some tests
// pass it on to CHECK_ANNEAL_PARAMETERS together with the parameters.
struct ControlRun {
  bool ok = false;
  std::string out;
  ANNEAL_PARAMETERS parameters;
  Stop stop;
};

ControlRun read_control(const Lines& lines) {
  test::ScratchFolder folder;
  const std::string name = folder.write("control.txt", lines_text(lines));
  ControlRun run;
  // The program asks for the name of the control file, so the name is supplied as a typed line and
  // not as an argument.
  std::istringstream console(name + "\n");
  std::ostringstream out;
  run.ok = READ_ANNEAL_CONTROL_FILE(console, out, run.parameters, run.stop);
  run.out = out.str();
  return run;
}

TEST(AnnealControlFile, ReadsNamesAndParametersAndEchoesThem) {
  const ControlRun run = read_control(anneal_lines());
  // ASSERT ends the test here, as comparing values after a failed reading would bury the cause;
  // both message texts are printed.
  ASSERT_TRUE(run.ok) << run.stop.console_line << run.stop.error_text;
  const ANNEAL_PARAMETERS& p = run.parameters;
  EXPECT_EQ(trim_blanks(p.files.sequence_file_name), "seq.txt");
  // Must be an ASSERT: the next line indexes the second table.
  ASSERT_EQ(p.files.n_tables, 2);
  EXPECT_EQ(trim_blanks(p.files.spectrum_file_names[1]), "sequential.txt");
  EXPECT_EQ(trim_blanks(p.files.output_tables_file_name), "tables_");
  // Exact comparison is sound for these floats, since 0, 20 and 0.5 have exact binary forms.
  EXPECT_EQ(p.run_time, 0.0f);
  EXPECT_EQ(p.n_sweeps, 5000);
  EXPECT_EQ(p.start_temperature, 20.0f);
  EXPECT_EQ(p.end_temperature, 0.5f);
  EXPECT_EQ(p.n_replicas, 2);
  EXPECT_EQ(p.n_threads, 4);
  EXPECT_EQ(p.n_final, 10);
  // Compared with the very end of the output, so nothing may follow the closing line of stars. The
  // objective is echoed as score although the file does not name one.
  const std::string echo_tail =
      " Output file (tables) name is: tables_\n"
      " *******\n"
      " Input Parameter: \n"
      " run time in seconds is:   0.00000\n"
      " number of sweeps is:   5000\n"
      " start temperature is:   20.0000\n"
      " end temperature is:   0.500000\n"
      " number of replicas is:   2\n"
      " number of threads is:   4\n"
      " number of final assignments is:   10\n"
      " objective is: score\n"
      " *********************************************************\n";
  // The prompt, the line of stars and the sequence file name must follow one another with nothing
  // in between.
  EXPECT_NE(run.out.find(" Enter control file name:\n *********************************************************\n"
                         " Check the following input: \n Sequence file name is: seq.txt\n"),
            std::string::npos)
      << run.out;
  // Guards the subtraction below: the sizes are unsigned, so a shorter output would wrap to a huge
  // position and substr would throw.
  ASSERT_GE(run.out.size(), echo_tail.size());
  EXPECT_EQ(run.out.substr(run.out.size() - echo_tail.size()), echo_tail);
}

// The title's first word must start with the program name. A suffix such as "_v2" and leading
// blanks are accepted; a name one letter short, lower case or another program's name is not.
TEST(AnnealControlFile, TitleWordMustBeginWithTheProgramName) {
  struct Case {
    std::string title;
    bool accepted;
  };
  for (const Case& c : {Case{"ORVELLE_ANNEAL_v2 more words", true}, Case{"  ORVELLE_ANNEAL", true},
                        Case{"ORVELLE_ANNEA", false}, Case{"orvelle_anneal", false},
                        Case{"ORVELLE_HY_PLAN", false}}) {
    // A fresh copy for every case, so one title cannot affect the next.
    Lines lines = anneal_lines();
    lines[0] = c.title;
    const ControlRun run = read_control(lines);
    EXPECT_EQ(run.ok, c.accepted) << c.title;
    if (!c.accepted) {
      EXPECT_EQ(run.stop.status, EXIT_STOP);
      EXPECT_EQ(run.stop.console_line,
                " The title of the input file does not begin with\"ORVELLE_ANNEAL\", please check.");
      EXPECT_EQ(run.out, " Enter control file name:\n") << "nothing is echoed after a wrong title";
    }
  }
}

// Covers three failures with two statuses: a file that cannot be found gives EXIT_STOP, while an
// unreadable value and a file that ends too early give EXIT_READ_ERROR.
TEST(AnnealControlFile, MissingFileAndUnreadableParameterStopTheRun) {
  std::istringstream console("no-such-control.txt\n");
  std::ostringstream out;
  ANNEAL_PARAMETERS p;
  Stop stop;
  EXPECT_FALSE(READ_ANNEAL_CONTROL_FILE(console, out, p, stop));
  EXPECT_EQ(stop.status, EXIT_STOP);
  // The message carries the name as fit_text sets it to FILE_NAME_LENGTH, so comparing with the
  // bare name would not do.
  EXPECT_EQ(stop.console_line, " Cannot find file: " + fit_text("no-such-control.txt", FILE_NAME_LENGTH));

  Lines lines = anneal_lines();
  lines[15] = "two    replicas";
  const ControlRun run = read_control(lines);
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.stop.status, EXIT_READ_ERROR);
  EXPECT_NE(run.stop.error_text.find("line 16"), std::string::npos) << run.stop.error_text;
  EXPECT_NE(run.stop.error_text.find("number of replicas"), std::string::npos) << run.stop.error_text;

  const Lines all = anneal_lines();
  // The first 16 lines run up to the number of replicas, so the number of threads is the first
  // value found missing.
  const ControlRun short_file = read_control(Lines(all.begin(), all.begin() + 16));
  EXPECT_FALSE(short_file.ok);
  EXPECT_EQ(short_file.stop.status, EXIT_READ_ERROR);
  EXPECT_NE(short_file.stop.error_text.find("number of threads"), std::string::npos) << short_file.stop.error_text;
}

// The objective comes last: left out it is the score; the likelihood reads its weight and the
// CA and CB columns of every table, and the echo shows them.
TEST(AnnealControlFile, ObjectiveIsTheScoreUnlessTheLikelihoodIsNamed) {
  EXPECT_EQ(read_control(anneal_lines()).parameters.objective, ObjectiveKind::score);

  // After the word likelihood come the weight and then CA and CB table by table: 3 and 4 for table
  // 1, 0 and 0 for table 2. Words after the value are ignored.
  Lines lines = anneal_lines();
  for (const char* line : {"likelihood   objective", "2.5   residue-type weight", "3   CA of table 1",
                           "4   CB of table 1", "0", "0"}) {
    lines.push_back(line);
  }
  const ControlRun run = read_control(lines);
  ASSERT_TRUE(run.ok) << run.stop.error_text;
  const ANNEAL_PARAMETERS& p = run.parameters;
  EXPECT_EQ(p.objective, ObjectiveKind::likelihood);
  EXPECT_EQ(p.type_weight, 2.5f);
  // The file gives the columns by table, the parameters keep them by nucleus: 3, 4, 0, 0 becomes
  // CA {3, 0} and CB {4, 0}.
  EXPECT_EQ(p.ca_column, (std::vector<int>{3, 0}));
  EXPECT_EQ(p.cb_column, (std::vector<int>{4, 0}));
  EXPECT_NE(run.out.find(" objective is: likelihood\n residue-type weight is:   2.50000\n"
                         " CA and CB columns of table   1  are:   3  4\n"
                         " CA and CB columns of table   2  are:   0  0\n"),
            std::string::npos)
      << run.out;

  // Naming the score must give the same objective as leaving the line out, and no weight or
  // columns are asked for after it.
  Lines score = anneal_lines();
  score.push_back("score");
  EXPECT_EQ(read_control(score).parameters.objective, ObjectiveKind::score);

  Lines short_file = lines;
  // Without the last line, table 2 has its CA column but no CB column, and the message must name
  // just that value.
  short_file.pop_back();
  const ControlRun cut = read_control(short_file);
  EXPECT_FALSE(cut.ok);
  EXPECT_EQ(cut.stop.status, EXIT_READ_ERROR);
  EXPECT_NE(cut.stop.error_text.find("CB column of table 2"), std::string::npos) << cut.stop.error_text;
}

TEST(AnnealControlFile, ConfidenceSweepsFollowTheObjectiveBlockAndDefaultWhenLeftOut) {
  // A complete objective block for the two tables of anneal_lines: the word, the weight and two
  // columns per table. With a line missing, the sweeps appended later would be read as a column.
  const Lines likelihood = {"likelihood", "1.0", "3", "4", "0", "0"};
  struct Case {
    Lines tail;  // the lines after the seven parameters
    int sweeps;
    bool echoed;
  };
  // A left-out line gives the default and no echo; a given line is echoed even when it is 0. The
  // echo thus shows whether the value came from the file.
  for (const Case& c : {Case{{}, kDefaultConfidenceSweeps, false}, Case{{"score"}, kDefaultConfidenceSweeps, false},
                        Case{{"score", "500  confidence sweeps"}, 500, true}, Case{{"score", "0"}, 0, true},
                        Case{likelihood, kDefaultConfidenceSweeps, false}}) {
    Lines lines = anneal_lines();
    lines.insert(lines.end(), c.tail.begin(), c.tail.end());
    const ControlRun run = read_control(lines);
    ASSERT_TRUE(run.ok) << run.stop.error_text;
    EXPECT_EQ(run.parameters.confidence_sweeps, c.sweeps) << lines_text(c.tail);
    EXPECT_EQ(run.out.find(" number of confidence sweeps is: ") != std::string::npos, c.echoed) << run.out;
  }

  Lines with_sweeps = anneal_lines();
  with_sweeps.insert(with_sweeps.end(), likelihood.begin(), likelihood.end());
  with_sweeps.push_back("3000");
  const ControlRun read = read_control(with_sweeps);
  ASSERT_TRUE(read.ok) << read.stop.error_text;
  EXPECT_EQ(read.parameters.confidence_sweeps, 3000);
  // The sweeps must be echoed directly after the columns of the last table, in the order of the
  // file.
  EXPECT_NE(read.out.find(" CA and CB columns of table   2  are:   0  0\n number of confidence sweeps is:   3000\n"),
            std::string::npos)
      << read.out;

  // The sweeps are the last line, so back() swaps that value and leaves the objective block as it
  // was.
  with_sweeps.back() = "many";
  const ControlRun unreadable = read_control(with_sweeps);
  EXPECT_FALSE(unreadable.ok);
  EXPECT_EQ(unreadable.stop.status, EXIT_READ_ERROR);
  EXPECT_NE(unreadable.stop.error_text.find("number of confidence sweeps"), std::string::npos)
      << unreadable.stop.error_text;

  // -1 is a readable whole number, so the reading succeeds and the refusal has to come from
  // CHECK_ANNEAL_PARAMETERS.
  with_sweeps.back() = "-1";
  ControlRun negative = read_control(with_sweeps);
  ASSERT_TRUE(negative.ok);
  EXPECT_FALSE(CHECK_ANNEAL_PARAMETERS(negative.parameters, negative.stop));
  EXPECT_EQ(negative.stop.console_line,
            " Error: the number of confidence sweeps is -1: it cannot be negative (0 turns the sampling off)");
}

// The line after the confidence sweeps: the observed share of the expected peaks, 0 (estimated)
// when left out, echoed when given, refused outside [0, 1).
TEST(AnnealControlFile, ObservedShareFollowsTheConfidenceSweeps) {
  // Includes the confidence sweeps, because the share is recognised by its place after them;
  // without the 3000 the share would be read as the number of sweeps.
  const Lines likelihood = {"likelihood", "1.0", "3", "4", "0", "0", "3000"};
  struct Case {
    std::string line;  // empty: left out
    // `read` is the result expected from the reading, `accepted` the one expected from the check
    // that follows.
    bool read, accepted;
    float share;
  };
  // A written 0 is accepted just like a missing line. 1 and -0.2 are read and then refused by the
  // check, while "most" already fails in the reading.
  for (const Case& c : {Case{"", true, true, 0.0f}, Case{"0.85  observed share", true, true, 0.85f},
                        Case{"0", true, true, 0.0f}, Case{"1", true, false, 1.0f}, Case{"-0.2", true, false, -0.2f},
                        Case{"most", false, false, 0.0f}}) {
    Lines lines = anneal_lines();
    lines.insert(lines.end(), likelihood.begin(), likelihood.end());
    if (!c.line.empty()) lines.push_back(c.line);
    ControlRun run = read_control(lines);
    ASSERT_EQ(run.ok, c.read) << c.line << ": " << run.stop.error_text;
    // With nothing read there is no share to compare or check, so the case ends with the message.
    if (!c.read) {
      EXPECT_NE(run.stop.error_text.find("observed share of the expected peaks"), std::string::npos)
          << run.stop.error_text;
      continue;
    }
    EXPECT_EQ(run.parameters.observed_share, c.share) << c.line;
    // The echo belongs to the reading, so it must appear for shares that the check refuses
    // afterwards as well.
    EXPECT_EQ(run.out.find(" observed share of the expected peaks is: ") != std::string::npos, !c.line.empty())
        << run.out;
    EXPECT_EQ(CHECK_ANNEAL_PARAMETERS(run.parameters, run.stop), c.accepted) << c.line;
    if (c.accepted) {
      // The expected value is widened from the float: 0.85f turned into a double is not equal to
      // the double 0.85.
      EXPECT_EQ(likelihood_settings(run.parameters).observed_share, static_cast<double>(c.share));
    } else {
      EXPECT_NE(run.stop.console_line.find("give a share above 0 and below 1"), std::string::npos);
    }
  }
}

TEST(AnnealControlFile, LikelihoodSettingsThatMakeNoSenseStopTheRun) {
  struct Case {
    std::string objective;
    float weight;
    std::vector<int> ca, cb;
    const char* message;  // nullptr when accepted
  };
  // The weights 0 and 100 show that both limits are allowed. A column of 0 may stand for CA and CB
  // of the same table at once, whereas the shared column 3 is refused. Messages count tables from
  // 1, so the -1 at index 1 is reported for table 2.
  for (const Case& c : {
           Case{"likelihood", 0.0f, {3, 0}, {4, 0}, nullptr},
           Case{"likelihood", 100.0f, {0, 0}, {0, 0}, nullptr},
           Case{"Likelihood", 1.0f, {}, {}, "the objective is \"Likelihood\": give score or likelihood"},
           Case{"likelihood", -1.0f, {3, 0}, {4, 0}, "the residue-type weight is -1.00000: it must lie between 0 and 100"},
           Case{"likelihood", 1.0f, {3, -1}, {4, 0}, "the CA column of table 2 is -1: it cannot be negative"},
           Case{"likelihood", 1.0f, {3, 0}, {3, 0}, "the CA and CB columns of table 1 are both 3"},
       }) {
    ANNEAL_PARAMETERS p;
    // These values pass the other checks, so a refusal can come from the objective settings alone.
    p.run_time = 10.0f;
    p.start_temperature = 2.0f;
    p.end_temperature = 1.0f;
    p.n_replicas = p.n_threads = p.n_final = 1;
    p.objective_word = c.objective;
    // "Likelihood" with a capital becomes ObjectiveKind::score here, yet it must be refused: the
    // check has to judge objective_word, not just the enum.
    p.objective = c.objective == "likelihood" ? ObjectiveKind::likelihood : ObjectiveKind::score;
    p.type_weight = c.weight;
    p.ca_column = c.ca;
    p.cb_column = c.cb;
    Stop stop;
    const bool ok = CHECK_ANNEAL_PARAMETERS(p, stop);
    EXPECT_EQ(ok, c.message == nullptr) << c.objective << " " << c.weight;
    if (c.message != nullptr) {
      EXPECT_EQ(stop.console_line, std::string(" Error: ") + c.message);
    }
  }
}

// One set of values with the verdict expected. `what` also serves as the name of the generated
// test, so it must be unique and made of letters, digits and underscores.
struct ParameterCase {
  const char* what;
  float run_time;
  int n_sweeps;
  float start_temperature, end_temperature;
  int n_replicas, n_threads, n_final;
  const char* message;  // nullptr when the values are accepted
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParameterCase; without it a failing case would be shown as raw bytes.
void PrintTo(const ParameterCase& c, std::ostream* out) { *out << c.what; }

class AnnealParameterCheck : public testing::TestWithParam<ParameterCase> {};

TEST_P(AnnealParameterCheck, RefusesWhatMakesNoSense) {
  const ParameterCase& c = GetParam();
  // The objective, its weight and its columns keep their defaults, so the accepted cases also
  // require that the defaults pass the check.
  ANNEAL_PARAMETERS p;
  p.run_time = c.run_time;
  p.n_sweeps = c.n_sweeps;
  p.start_temperature = c.start_temperature;
  p.end_temperature = c.end_temperature;
  p.n_replicas = c.n_replicas;
  p.n_threads = c.n_threads;
  p.n_final = c.n_final;
  Stop stop;
  const bool ok = CHECK_ANNEAL_PARAMETERS(p, stop);
  if (c.message == nullptr) {
    EXPECT_TRUE(ok) << stop.console_line;
    // Must return here: the comparison at the end would append a null pointer to a std::string.
    return;
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(stop.status, EXIT_STOP);
  EXPECT_EQ(stop.console_line, std::string(" Error: ") + c.message);
}

// Two accepted runs, one by time and one by sweeps, then the refusals. Equal temperatures are
// allowed, as the end merely must not lie above the start. Some cases break more than one rule and
// so fix the order of the checks: with both temperatures 0 the start is reported, and a time of -1
// beside 100 sweeps is reported as negative, not as a double choice.
INSTANTIATE_TEST_SUITE_P(
    Anneal, AnnealParameterCheck,
    testing::Values(
        ParameterCase{"time_run", 60.0f, 0, 20.0f, 0.5f, 1, 1, 1, nullptr},
        ParameterCase{"sweep_run_equal_temperatures", 0.0f, 100, 2.0f, 2.0f, 3, 8, 50, nullptr},
        ParameterCase{"no_time_no_sweeps", 0.0f, 0, 20.0f, 0.5f, 1, 1, 1,
                      "the run time and the number of sweeps are both 0: give one of them"},
        ParameterCase{"time_and_sweeps", 10.0f, 100, 20.0f, 0.5f, 1, 1, 1,
                      "both a run time and a number of sweeps are given: give one of them, the other 0"},
        ParameterCase{"negative_time", -1.0f, 100, 20.0f, 0.5f, 1, 1, 1,
                      "the run time is -1.00000 seconds: it cannot be negative"},
        ParameterCase{"negative_sweeps", 0.0f, -5, 20.0f, 0.5f, 1, 1, 1,
                      "the number of sweeps is -5: it cannot be negative"},
        ParameterCase{"start_temperature_zero", 0.0f, 100, 0.0f, 0.0f, 1, 1, 1,
                      "the start temperature is 0.00000: it must be above 0"},
        ParameterCase{"end_temperature_negative", 0.0f, 100, 20.0f, -0.5f, 1, 1, 1,
                      "the end temperature is -0.500000: it must be above 0"},
        ParameterCase{"end_above_start", 0.0f, 100, 1.0f, 2.0f, 1, 1, 1,
                      "the end temperature 2.00000 is above the start temperature 1.00000"},
        ParameterCase{"no_replicas", 0.0f, 100, 20.0f, 0.5f, 0, 1, 1,
                      "the number of replicas is 0: at least 1 is needed"},
        ParameterCase{"no_threads", 0.0f, 100, 20.0f, 0.5f, 1, 0, 1,
                      "the number of threads is 0: at least 1 is needed"},
        ParameterCase{"no_final_assignments", 0.0f, 100, 20.0f, 0.5f, 1, 1, 0,
                      "the number of final assignments is 0: at least 1 is needed"}),
    [](const testing::TestParamInfo<ParameterCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace orvelle
