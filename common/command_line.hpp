#pragma once
// Command lines of the three search programs: a control file and a seed given as arguments become
// the answers of the start-up dialogue, so a run started either way takes the same path.

#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace orvelle::common {

// The version every program reports with --version.
inline constexpr std::string_view program_version = "1.0.0";

struct ProgramInfo {
  std::string name;     // e.g. "orvelle_anneal"
  std::string purpose;  // one line for --help
};

enum class StartMode {
  dialogue,   // no arguments: the answers come from standard input
  arguments,  // run in `folder` with `answers` as the dialogue's input
  finished,   // --help, --version or a wrong command line: exit with `exit_status`
};

struct ProgramStart {
  StartMode mode = StartMode::dialogue;
  int exit_status = 0;
  std::string folder;   // the control file's folder, where the run reads and writes; empty: here
  std::string answers;  // control file name and seed, one a line, as typed in the dialogue
};

// Reads the arguments after the program name. Help and version go to `out`, a wrong command line
// to `err` with what to do instead.
ProgramStart parse_command_line(const ProgramInfo& info, std::span<const std::string> arguments, std::ostream& out,
                                std::ostream& err);

using Dialogue = std::function<int(std::istream& console, std::ostream& out, std::ostream& err)>;

// A program's main: the dialogue on standard input without arguments, otherwise the answers the
// arguments make, in the control file's folder. Returns the exit status.
int run_program(const ProgramInfo& info, int argc, const char* const* argv, const Dialogue& dialogue);

}  // namespace orvelle::common
