/*
 * Checks the reader of the control file and the rules its values must keep. Each run types a file
 * name on a simulated console; the reader asks for it, opens the file, tests the title, reads
 * every item in a fixed order and then echoes them all. The hybrid and the pure program have
 * different titles and item lists. Refusals fill Stop in one of two ways: a console line with
 * EXIT_STOP, or an error text with EXIT_READ_ERROR. The tests start from a good set of lines and
 * change single ones by index.
 */
#include "input/control_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/text.hpp"
#include "tests/support/scratch_folder.hpp"

namespace orvelle {
namespace {

using Lines = std::vector<std::string>;

// A control file of the hybrid program with two tables, laid out the way users write them:
// comments after names and values, tabs, a comma, a quoted title.
Lines hybrid_lines() {
  // Index 0 is the title, 2 the sequence file, 3 the table count, 4 and 5 the spectra, and 11 the
  // group size; the tests below rely on these places. The last eight lines are the four smallest
  // weights and then the four largest.
  return {"ORVELLE_HY_PLAN  run of the week",
          "# input files",
          "seq.txt",
          "2  ! tables",
          "spec1.txt",
          "  spec2.txt   second spectrum",
          "conn.txt",
          "NULL",
          "out.dat",
          "tables",
          "parameters",
          "200  ! group size",
          "\t100",
          "10",
          "50, NSGA-II",
          "30",
          "2",
          "0.8 mutation",
          "5e-2",
          "0.9",
          "0.1",
          "0.5",
          "0.5",
          "1",
          "0.25",
          "1.0",
          "2",
          "3.",
          "0.5"};
}

Lines pure_lines() {
  // The same items as for the hybrid program up to the first attempt count. The Monte-Carlo
  // attempts and the eight weight limits are left out, so every later item stands at another
  // index.
  return {"ORVELLE_PLAN", "# input files", "seq.txt", "2", "spec1.txt", "spec2.txt", "conn.txt", "NULL",
          "out.dat",      "tables",        "parameters", "200", "100", "10", "50", "2", "0.8", "5e-2", "0.9",
          "0.1"};
}

using test::lines_text;

struct ControlRun {
  bool ok = false;
  std::string out;
  RUN_PARAMETERS parameters;
  Stop stop;
};

ControlRun run_control(Program program, const std::string& console) {
  ControlRun run;
  // Stands for the keyboard: the reader takes the file name from here, not from an argument.
  std::istringstream in(console);
  std::ostringstream out;
  run.ok = READ_CONTROL_FILE(program, in, out, run.parameters, run.stop);
  run.out = out.str();
  return run;
}

ControlRun run_control_file(Program program, const std::string& content, const test::ScratchFolder& folder) {
  // The caller owns the folder, so the file outlives the run and its path can be compared with the
  // message afterwards.
  return run_control(program, folder.write("control.txt", content) + "\n");
}

const std::string prompt = " Enter control file name:\n";
const std::string long_rule = " *********************************************************\n";
// The part of the echo that both programs share. It ends after the number of steps, because the
// next line differs: the hybrid program names two kinds of attempts, the pure one only one.
const std::string file_names_echo =
    " Check the following input: \n"
    " Sequence file name is: seq.txt\n"
    " Number of tables (spectra) is:   2\n"
    " Spectrum   1  file name is: spec1.txt\n"
    " Spectrum   2  file name is: spec2.txt\n"
    " Connection table file name is: conn.txt\n"
    " Initial data file name is: NULL\n"
    " Output file (data) name is: out.dat\n"
    " Output file (tables) name is: tables\n"
    " *******\n"
    " Input Parameter: \n"
    " group size is:   200\n"
    " gene pool size is:   100\n"
    " number of steps is:   10\n";

TEST(ReadControlFile, HybridEchoRowByRow) {
  const test::ScratchFolder folder;
  const ControlRun run = run_control_file(Program::hybrid, lines_text(hybrid_lines()), folder);
  ASSERT_TRUE(run.ok) << run.stop.console_line << run.stop.error_text;
  // The file lists all minima before all maxima, but the echo pairs them by weight: w4 shows 0.25
  // from index 24 with 0.5 from index 28. Layout counts too: 0.05 turns to exponent form, and 1 in
  // brackets has one decimal fewer than 0.5.
  EXPECT_EQ(run.out, prompt + long_rule + file_names_echo +
                         " number of NSGA-II attempts is:   50\n"
                         " number of Monte-carlo attempts is:   30\n"
                         " number of free steps is:   2\n"
                         " mutation rate is:   0.800000\n"
                         " additional mutation rate is:   5.000000E-02\n"
                         " crossover rate is:   0.900000\n"
                         " null probability is:   0.100000\n"
                         " minimum and maximum values of w1 is: [  0.500000 ,  1.00000 ]\n"
                         " minimum and maximum values of w2 is: [  0.500000 ,  2.00000 ]\n"
                         " minimum and maximum values of w3 is: [  1.00000 ,  3.00000 ]\n"
                         " minimum and maximum values of w4 is: [  0.250000 ,  0.500000 ]\n" +
                         long_rule);
  const RUN_PARAMETERS& p = run.parameters;
  // Names are kept at full field length, so the expected text has to be brought to that length as
  // well.
  EXPECT_EQ(p.sequence_file_name, fit_text("seq.txt", FILE_NAME_LENGTH));
  ASSERT_EQ(p.spectrum_file_names.size(), 2u);
  EXPECT_EQ(p.spectrum_file_names[1], fit_text("spec2.txt", FILE_NAME_LENGTH));
  EXPECT_EQ(p.n_mc_attempts, 30);
  // The f matters: the value is stored as a float, and 5e-2 as a float is not equal to the double
  // 0.05.
  EXPECT_EQ(p.add_mutation_rate, 0.05f);
  EXPECT_EQ(p.w_min[3], 0.25f);
  EXPECT_EQ(p.w_max[2], 3.0f);
}

TEST(ReadControlFile, PureEchoRowByRow) {
  const test::ScratchFolder folder;
  const ControlRun run = run_control_file(Program::pure, lines_text(pure_lines()), folder);
  ASSERT_TRUE(run.ok) << run.stop.console_line << run.stop.error_text;
  EXPECT_EQ(run.out, prompt + long_rule + file_names_echo +
                         " number of attempts is:   50\n"
                         " number of free steps is:   2\n"
                         " mutation rate is:   0.800000\n"
                         " additional mutation rate is:   5.000000E-02\n"
                         " crossover rate is:   0.900000\n"
                         " null probability is:   0.100000\n" +
                         long_rule);
  // The single attempt count of the pure program lands in the same field as the NSGA-II count of
  // the hybrid one.
  EXPECT_EQ(run.parameters.n_nsga_attempts, 50);
  EXPECT_EQ(run.parameters.null_probability, 0.1f);
}

struct TitleCase {
  Program program;
  std::string first_lines;  // what stands before the line that is skipped
  bool passes;
};

TEST(ReadControlFile, TitleTest) {
  // Compared as a whole with the console line, so blanks and quotes must match exactly.
  const std::string hybrid_refusal =
      " The title of the input file does not begin with\"ORVELLE_HY_PLAN\", please check.";
  const std::string pure_refusal = " The title of the input file does not begin with\"ORVELLE_PLAN\", please check.";
  // Only the first value of the line is tested, and only its beginning: "ORVELLE_HY_PLAN_v2"
  // passes, "X ORVELLE_HY_PLAN" does not. Quotes around the value are taken off and a comma ends
  // it. Upper and lower case differ, and neither program takes the title of the other.
  const TitleCase cases[] = {
      {Program::hybrid, "ORVELLE_HY_PLAN_v2 other words", true},
      {Program::hybrid, "  'ORVELLE_HY_PLAN run 3'", true},
      {Program::hybrid, "ORVELLE_HY_PLAN,x", true},
      {Program::hybrid, "\n\nORVELLE_HY_PLAN", true},  // the value read passes over empty lines
      {Program::hybrid, "orvelle_hy_plan", false},
      {Program::hybrid, "ORVELLE_HY", false},
      {Program::hybrid, "ORVELLE_PLAN", false},
      {Program::hybrid, "X ORVELLE_HY_PLAN", false},
      {Program::pure, "ORVELLE_PLAN", true},
      {Program::pure, "\"ORVELLE_PLANS\"", true},
      {Program::pure, "ORVELLE_HY_PLAN", false},
      {Program::pure, "Orvelle_plan", false},
  };
  for (const TitleCase& c : cases) {
    const test::ScratchFolder folder;
    Lines lines = c.program == Program::hybrid ? hybrid_lines() : pure_lines();
    // One case puts two empty lines before the title. The items after it still read correctly,
    // since they are taken in order and not by line number.
    lines[0] = c.first_lines;
    const ControlRun run = run_control_file(c.program, lines_text(lines), folder);
    SCOPED_TRACE(c.first_lines);
    EXPECT_EQ(run.ok, c.passes);
    if (c.passes) {
      // A value from further down shows that the reading stayed in step after the title.
      EXPECT_EQ(run.parameters.group_size, 200);
    } else {
      EXPECT_EQ(run.stop.status, EXIT_STOP);
      EXPECT_EQ(run.stop.console_line, c.program == Program::hybrid ? hybrid_refusal : pure_refusal);
      EXPECT_EQ(run.out, prompt);  // nothing of the echo
    }
  }
}

TEST(ReadControlFile, WordReadsTakeTheFirstWordOfTheirLine) {
  const std::string long_name(140, 'n');
  // File names are read by other rules than numbers: the first word of exactly one line, where
  // only a blank ends the word. A comma or a slash is part of the name, an empty line gives a
  // blank name, and 140 characters are cut to 128.
  const struct {
    std::string line;
    std::string name;
  } cases[] = {
      {"spec1.txt  a comment", "spec1.txt"},
      {"   spec1.txt  a comment", "spec1.txt"},
      {"a\tb c", "a\tb"},  // a tab does not end the name
      {"", ""},
      {long_name, long_name.substr(0, 128)},
      {"dir/plan,1.txt", "dir/plan,1.txt"},  // no free-format rules in a word read
  };
  for (const auto& c : cases) {
    // Each line is tried twice, once on the function alone and once through a whole control file.
    EXPECT_EQ(word_of_line(c.line), fit_text(c.name, FILE_NAME_LENGTH)) << c.line;
    const test::ScratchFolder folder;
    Lines lines = hybrid_lines();
    lines[2] = c.line;  // the sequence file name
    const ControlRun run = run_control_file(Program::hybrid, lines_text(lines), folder);
    ASSERT_TRUE(run.ok) << run.stop.error_text;
    EXPECT_EQ(run.parameters.sequence_file_name, fit_text(c.name, FILE_NAME_LENGTH)) << c.line;
    // The next names must not move up, even when the sequence name is blank: an empty line is used
    // up as that name.
    EXPECT_EQ(run.parameters.connection_file_name, fit_text("conn.txt", FILE_NAME_LENGTH));
  }
}

TEST(ReadControlFile, WindowsLineEndsReadTheSame) {
  const test::ScratchFolder folder;
  std::string text;
  // A carriage return left on the line would become part of "seq.txt", which has no comment after
  // it to keep the two apart.
  for (const std::string& line : hybrid_lines()) text += line + "\r\n";
  const ControlRun run = run_control_file(Program::hybrid, text, folder);
  ASSERT_TRUE(run.ok) << run.stop.error_text;
  EXPECT_EQ(run.parameters.sequence_file_name, fit_text("seq.txt", FILE_NAME_LENGTH));
  EXPECT_EQ(run.parameters.w_max[3], 0.5f);
}

TEST(ReadControlFile, ValueReadsPassOverEmptyLines) {
  const test::ScratchFolder folder;
  // The two replacements come before the insertion, which moves every later index up by one.
  // Position 6 is just behind the second spectrum name, so the new name is read as the third.
  Lines lines = hybrid_lines();
  lines[11] = "\n\n  200 group size";  // empty lines before group_size
  lines[3] = "\n3";                    // n_tables
  lines.insert(lines.begin() + 6, "spec3.txt");
  const ControlRun run = run_control_file(Program::hybrid, lines_text(lines), folder);
  ASSERT_TRUE(run.ok) << run.stop.error_text;
  EXPECT_EQ(run.parameters.n_tables, 3);
  EXPECT_EQ(run.parameters.spectrum_file_names[2], fit_text("spec3.txt", FILE_NAME_LENGTH));
  EXPECT_EQ(run.parameters.group_size, 200);
  EXPECT_EQ(run.parameters.pool_size, 100);
  // The connection line must follow at once, so the echo has no fourth spectrum.
  EXPECT_NE(run.out.find(" Spectrum   3  file name is: spec3.txt\n Connection"), std::string::npos);
}

TEST(ReadControlFile, NoTablesGiveNoSpectrumNames) {
  const test::ScratchFolder folder;
  Lines lines = hybrid_lines();
  lines[3] = "0";
  // Takes out both spectrum names. With a count of 0 the reader expects the connection file right
  // after the count, and a name left here would be read in its place.
  lines.erase(lines.begin() + 4, lines.begin() + 6);
  const ControlRun run = run_control_file(Program::hybrid, lines_text(lines), folder);
  ASSERT_TRUE(run.ok) << run.stop.error_text;
  EXPECT_TRUE(run.parameters.spectrum_file_names.empty());
  EXPECT_EQ(run.parameters.connection_file_name, fit_text("conn.txt", FILE_NAME_LENGTH));
  EXPECT_NE(run.out.find("is:   0\n Connection table"), std::string::npos) << run.out;
}

struct UnreadableCase {
  // Also becomes part of the test name, so it may hold only letters, digits and underscores and
  // must differ from case to case.
  const char* name;
  Program program;
  int line;                            // 1-based line of the control file
  std::optional<std::string> content;  // replaces the line; none: the file ends before it
  std::string item;                    // what the message names
  // For a value that cannot be read this is its own line. For a file that ends too early it is the
  // last line there is, one less than the missing one, so 0 for an empty file.
  int message_line;                    // the line the message names
};

// GoogleTest finds this by argument type and prints the short name when a case fails, instead of
// the bytes of the struct.
void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class UnreadableItem : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableItem, StopsWithAReadErrorNamingFileLineAndItem) {
  const UnreadableCase& c = GetParam();
  const test::ScratchFolder folder;
  Lines lines = c.program == Program::hybrid ? hybrid_lines() : pure_lines();
  if (c.content) {
    lines[static_cast<std::size_t>(c.line - 1)] = *c.content;
  } else {
    lines.resize(static_cast<std::size_t>(c.line - 1));
  }
  const ControlRun run = run_control_file(c.program, lines_text(lines), folder);
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.stop.status, EXIT_READ_ERROR);
  // Read errors use error_text alone; console_line is for the refusals with EXIT_STOP.
  EXPECT_TRUE(run.stop.console_line.empty());
  const std::string& message = run.stop.error_text;
  EXPECT_NE(message.find(folder.file("control.txt")), std::string::npos) << message;
  EXPECT_NE(message.find("line " + std::to_string(c.message_line)), std::string::npos) << message;
  EXPECT_NE(message.find(c.item), std::string::npos) << message;
  // The echo starts only after every item has been read, so even a missing last weight leaves none
  // of it.
  EXPECT_EQ(run.out.find("Check the following input"), std::string::npos);  // no echo
}

// Counts have upper limits as well as the lower limit 0: 64 for the tables and 10000 for the group
// size. A null value, as in ", pool", and a slash give no number and are errors here instead of
// leaving the old value. An integer item does not take 3.5.
INSTANTIATE_TEST_SUITE_P(
    ControlFile, UnreadableItem,
    ::testing::Values(
        UnreadableCase{"empty_file", Program::hybrid, 1, std::nullopt, "title", 0},
        UnreadableCase{"title_only", Program::hybrid, 2, std::nullopt, "after the title", 1},
        UnreadableCase{"table_count_not_a_number", Program::hybrid, 4, "two", "number of tables", 4},
        UnreadableCase{"ends_among_spectrum_names", Program::hybrid, 6, std::nullopt, "spectrum 2", 5},
        UnreadableCase{"table_count_over_the_limit", Program::hybrid, 4, "2000000000", "outside 0 to 64", 4},
        UnreadableCase{"negative_table_count", Program::hybrid, 4, "-1", "number of tables is -1", 4},
        UnreadableCase{"negative_group_size", Program::hybrid, 12, "-4", "group_size is -4", 12},
        UnreadableCase{"group_size_over_the_limit", Program::hybrid, 12, "10000000", "outside 0 to 10000", 12},
        UnreadableCase{"pure_steps_over_the_limit", Program::pure, 14, "2000000000", "n_steps", 14},
        UnreadableCase{"ends_before_the_connection_name", Program::hybrid, 7, std::nullopt, "connection", 6},
        UnreadableCase{"ends_after_the_parameter_heading", Program::hybrid, 12, std::nullopt, "group_size", 11},
        UnreadableCase{"group_size_not_a_number", Program::hybrid, 12, "abc", "group_size", 12},
        UnreadableCase{"pool_size_null", Program::hybrid, 13, ", pool", "pool_size", 13},
        UnreadableCase{"pool_size_slash", Program::hybrid, 13, "/", "pool_size", 13},
        UnreadableCase{"crossover_rate_not_a_number", Program::hybrid, 20, "x0.9", "crossover_rate", 20},
        UnreadableCase{"integer_parameter_given_a_real", Program::hybrid, 16, "3.5", "n_mc_attempts", 16},
        UnreadableCase{"ends_before_the_last_weight", Program::hybrid, 29, std::nullopt, "w_max(4)", 28},
        UnreadableCase{"pure_attempts_not_a_number", Program::pure, 15, "many", "number of attempts", 15},
        UnreadableCase{"pure_ends_before_null_probability", Program::pure, 20, std::nullopt, "null_probability",
                       19}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadControlFile, MissingFileNamedWithItsFullField) {
  const test::ScratchFolder folder;
  const std::string missing = folder.file("missing.txt");
  const ControlRun run = run_control(Program::hybrid, missing + "\n");
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.stop.status, EXIT_STOP);
  // The name is shown at its full field length, with the blanks that fill it.
  EXPECT_EQ(run.stop.console_line, " Cannot find file: " + fit_text(missing, FILE_NAME_LENGTH));
  EXPECT_EQ(run.out, prompt);

  // Pressing enter alone is still an answer: a blank name, which is looked for and not found.
  // Compare the console that ends without any line, which is a read error.
  const ControlRun blank = run_control(Program::pure, "\n");
  EXPECT_EQ(blank.stop.status, EXIT_STOP);
  EXPECT_EQ(blank.stop.console_line, " Cannot find file: " + std::string(FILE_NAME_LENGTH, ' '));
}

TEST(ReadControlFile, NameTypedWithBlanksAroundIsFound) {
  const test::ScratchFolder folder;
  const std::string path = folder.write("control.txt", lines_text(hybrid_lines()));
  // Blanks on both sides and the carriage return must go before the file is looked for, or the
  // path would not match.
  const ControlRun run = run_control(Program::hybrid, "  " + path + "   \r\n");
  EXPECT_TRUE(run.ok) << run.stop.console_line;
}

TEST(ReadControlFile, FileThatExistsButCannotBeOpened) {
  const test::ScratchFolder folder;
  // A folder exists, so the search for the name succeeds and the failure comes at the opening. The
  // test asks only that the message names the path.
  const ControlRun run = run_control(Program::hybrid, folder.path().string() + "\n");  // a folder
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.stop.status, EXIT_STOP);
  EXPECT_NE(run.stop.console_line.find(folder.path().string()), std::string::npos) << run.stop.console_line;
}

TEST(ReadControlFile, ConsoleEndsBeforeTheName) {
  // No line at all, not even an empty one, so there is no name to look for and the status is
  // EXIT_READ_ERROR.
  const ControlRun run = run_control(Program::hybrid, "");
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.stop.status, EXIT_READ_ERROR);
  EXPECT_NE(run.stop.error_text.find("control file name"), std::string::npos);
}

// Reading and judging are separate steps: a pool larger than the group is read and echoed in full,
// and only CHECK_RUN_PARAMETERS refuses it.
TEST(CheckRunParameters, PoolSizeRuleComesAfterTheFullEcho) {
  const test::ScratchFolder folder;
  Lines lines = hybrid_lines();
  lines[12] = "201";  // pool_size one more than group_size
  const ControlRun run = run_control_file(Program::hybrid, lines_text(lines), folder);
  ASSERT_TRUE(run.ok);
  // The last echoed number is the maximum of w4, followed by the closing rule.
  EXPECT_TRUE(run.out.ends_with("0.500000 ]\n" + long_rule));
  Stop stop;
  EXPECT_FALSE(CHECK_RUN_PARAMETERS(run.parameters, stop));
  EXPECT_EQ(stop.status, EXIT_STOP);
  EXPECT_EQ(stop.console_line, " wrong setting for pool_size!");
}

TEST(CheckRunParameters, RefusesSettingsThatMakeNoNewIndividuals) {
  // A pool larger than the group is refused in any case, even with no steps at all, as the second
  // row shows. A pool below 1 is refused only when both steps and NSGA-II attempts are above 0.
  // The rates need one value above 0, and which of the three does not matter; -1 and -0.5 do not
  // count. With no steps, rates of 0 pass.
  const struct {
    int group_size, pool_size, n_steps, n_nsga_attempts;
    float mutation_rate, add_mutation_rate, crossover_rate;
    bool accepted;
    const char* message;
  } cases[] = {
      {10, 10, 5, 5, 0.5f, 0.5f, 0.5f, true, ""},  // equal sizes pass
      {10, 11, 0, 0, 0.5f, 0.5f, 0.5f, false, "wrong setting for pool_size!"},
      {10, 0, 5, 5, 0.5f, 0.5f, 0.5f, false, "pool_size"},
      {10, -3, 5, 5, 0.5f, 0.5f, 0.5f, false, "pool_size"},
      {10, 0, 0, 5, 0.5f, 0.5f, 0.5f, true, ""},  // no steps: no NSGA-II attempts
      {10, 0, 5, 0, 0.5f, 0.5f, 0.5f, true, ""},  // no attempts per step
      {10, 5, 5, 5, 0.0f, 0.0f, 0.0f, false, "rate"},
      {10, 5, 5, 5, -1.0f, 0.0f, -0.5f, false, "rate"},
      {10, 5, 5, 5, 0.0f, 0.0f, 0.1f, true, ""},
      {10, 5, 5, 5, 0.0f, 0.1f, 0.0f, true, ""},
      {10, 5, 5, 5, 0.1f, 0.0f, 0.0f, true, ""},
      {10, 5, 0, 5, 0.0f, 0.0f, 0.0f, true, ""},
  };
  for (const auto& c : cases) {
    RUN_PARAMETERS p;
    p.group_size = c.group_size;
    p.pool_size = c.pool_size;
    p.n_steps = c.n_steps;
    p.n_nsga_attempts = c.n_nsga_attempts;
    // The same positive value in each row, so no row is accepted or refused because of it.
    p.n_mc_attempts = 7;
    p.mutation_rate = c.mutation_rate;
    p.add_mutation_rate = c.add_mutation_rate;
    p.crossover_rate = c.crossover_rate;
    Stop stop;
    // The rows have no names, so the values themselves identify the one that failed.
    SCOPED_TRACE(::testing::Message() << c.group_size << " " << c.pool_size << " " << c.n_steps << " "
                                      << c.n_nsga_attempts << " " << c.mutation_rate << " "
                                      << c.add_mutation_rate << " " << c.crossover_rate);
    EXPECT_EQ(CHECK_RUN_PARAMETERS(p, stop), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(stop.status, EXIT_STOP);
      // Only parts of the message are compared, and only for refused rows; the empty text of
      // accepted rows would be found in any line.
      EXPECT_NE(stop.console_line.find(c.message), std::string::npos) << stop.console_line;
    }
  }
}

}  // namespace
}  // namespace orvelle
