// Command lines of the search programs: the dialogue answers they make, help, version and errors.
#include "common/command_line.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace orvelle::common {
namespace {

// One command line and all that parsing it must give: how the program goes on, its exit status,
// the folder to run in, the answers and the texts on both streams.
struct CommandLineCase {
  std::string label;
  std::vector<std::string> arguments;
  StartMode mode;
  int exit_status;
  std::string folder;
  std::string answers;
  std::string out_contains;  // standard output holds this text (empty: standard output is empty)
  std::string err_contains;  // error output holds this text (empty: error output is empty)
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

// Checks every output of the parser for each case, including the streams that must stay empty, so
// a case for a good command line also fails if a stray message appears.
TEST_P(CommandLineTest, MakesTheDialogueAnswersOrStops) {
  const CommandLineCase& c = GetParam();
  std::ostringstream out, err;
  // The first text is the program name that the version case expects to find in front of the
  // number.
  const ProgramStart start = parse_command_line({"orvelle_anneal", "annealing"}, c.arguments, out, err);
  EXPECT_EQ(start.mode, c.mode);
  EXPECT_EQ(start.exit_status, c.exit_status);
  EXPECT_EQ(start.folder, c.folder);
  EXPECT_EQ(start.answers, c.answers);
  if (c.out_contains.empty()) {
    EXPECT_EQ(out.str(), "");
  } else {
    EXPECT_NE(out.str().find(c.out_contains), std::string::npos) << out.str();
  }
  if (c.err_contains.empty()) {
    EXPECT_EQ(err.str(), "");
  } else {
    EXPECT_NE(err.str().find(c.err_contains), std::string::npos) << err.str();
    // Each case that expects an error text also has to point to the help, whatever the error was.
    EXPECT_NE(err.str().find("--help"), std::string::npos) << "an error says where to read the command line";
  }
}

// One character more than the longest name accepted.
const std::string long_name(129, 'c');

// The answers are the control file name and the seed, one per line, with 0 as the seed when none
// is given. A path is split at its last slash: runs/seed_7/control_anneal.txt gives the folder
// runs/seed_7 and the answer control_anneal.txt. The length limit applies to the name alone, so
// "a/" with 128 characters after it passes although the whole argument has 130. Help and version
// finish with status 0, errors with status 2 and no answers. The labels become test names, so they
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"control_and_seed", {"control.txt", "--seed", "7"}, StartMode::arguments, 0, "",
                        "control.txt\n7\n", "", ""},
        CommandLineCase{"seed_first", {"--seed=7", "control.txt"}, StartMode::arguments, 0, "", "control.txt\n7\n",
                        "", ""},
        CommandLineCase{"negative_seed", {"control.txt", "--seed", "-12"}, StartMode::arguments, 0, "",
                        "control.txt\n-12\n", "", ""},
        CommandLineCase{"no_seed_takes_the_clock", {"control.txt"}, StartMode::arguments, 0, "",
                        "control.txt\n0\n", "", ""},
        CommandLineCase{"runs_in_the_control_files_folder", {"runs/seed_7/control_anneal.txt", "--seed", "7"},
                        StartMode::arguments, 0, "runs/seed_7", "control_anneal.txt\n7\n", "", ""},
        CommandLineCase{"absolute_folder", {"/data/set/control_anneal.txt"}, StartMode::arguments, 0, "/data/set",
                        "control_anneal.txt\n0\n", "", ""},
        CommandLineCase{"name_of_128_characters", {"a/" + std::string(128, 'c')}, StartMode::arguments, 0, "a",
                        std::string(128, 'c') + "\n0\n", "", ""},
        CommandLineCase{"help", {"--help"}, StartMode::finished, 0, "", "", "--seed N", ""},
        CommandLineCase{"version", {"--version"}, StartMode::finished, 0, "", "", "orvelle_anneal 1.0.0\n", ""},
        CommandLineCase{"seed_without_control_file", {"--seed", "7"}, StartMode::finished, 2, "", "", "",
                        "no control file given"},
        CommandLineCase{"seed_not_a_number", {"control.txt", "--seed", "seven"}, StartMode::finished, 2, "", "", "",
                        "--seed"},
        CommandLineCase{"seed_too_large", {"control.txt", "--seed", "99999999999"}, StartMode::finished, 2, "", "",
                        "", "--seed"},
        CommandLineCase{"two_control_files", {"a.txt", "b.txt"}, StartMode::finished, 2, "", "", "", "b.txt"},
        CommandLineCase{"unknown_option", {"control.txt", "--sweeps", "5"}, StartMode::finished, 2, "", "", "",
                        "--sweeps"},
        CommandLineCase{"folder_only", {"runs/"}, StartMode::finished, 2, "", "", "", "names a folder"},
        CommandLineCase{"blank_in_name", {"my control.txt"}, StartMode::finished, 2, "", "", "", "without blanks"},
        CommandLineCase{"name_too_long", {long_name}, StartMode::finished, 2, "", "", "", "at most 128"}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return info.param.label; });

}  // namespace
}  // namespace orvelle::common
