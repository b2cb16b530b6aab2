/*
 * Turns a command line into the text a user would have typed into the start-up dialogue.
 * parse_command_line only decides: it returns either an exit status or a folder with the answers,
 * and leaves the process as it was. run_program acts on that decision, changes the working folder
 * and calls the dialogue with the answers as its input stream.
 */
#include "common/command_line.hpp"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

namespace orvelle::common {

namespace {

// The dialogue reads the first 128 characters of its line and stops at a blank.
constexpr std::size_t longest_control_file_name = 128;

ProgramStart finished(int exit_status) {
  ProgramStart start;
  start.mode = StartMode::finished;
  start.exit_status = exit_status;
  return start;
}

ProgramStart usage_error(const ProgramInfo& info, const std::string& what, std::ostream& err) {
  err << info.name << ": " << what << "\nRun '" << info.name << " --help' to see its command line.\n";
  return finished(2);
}

std::string help_footer(const ProgramInfo& info) {
  return "Without arguments " + info.name +
         " asks for the control file name and the seed on standard input.\n"
         "With a control file it runs in that file's folder: the input files the control file names are\n"
         "read from there and the result and table files are written there.";
}

}  // namespace

// The control file is not marked as required, so that --version works alone; its absence is
// reported further down. For sets/a/control.txt --seed 7 the folder is sets/a and the answers are
// control.txt and 7, a line each.
ProgramStart parse_command_line(const ProgramInfo& info, std::span<const std::string> arguments, std::ostream& out,
                                std::ostream& err) {
  CLI::App app(info.purpose, info.name);
  std::string control_file;
  int seed = 0;
  bool version = false;
  app.add_option("control", control_file, "Control file of the run")->type_name("CONTROL_FILE");
  app.add_option("--seed", seed,
                 "Random seed; a negative seed gives the run of its magnitude, 0 takes it from the clock (default)")
      ->type_name("N");
  app.add_flag("--version", version, "Print the program name and version and exit");
  app.footer(help_footer(info));

  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return finished(0);
  } catch (const CLI::ParseError& error) {
    return usage_error(info, error.what(), err);
  }
  if (version) {
    out << info.name << ' ' << program_version << '\n';
    return finished(0);
  }
  if (control_file.empty()) return usage_error(info, "no control file given: name it as the first argument", err);

  const std::filesystem::path path(control_file);
  const std::string name = path.filename().string();
  // A path that ends in a slash, such as sets/a/, has an empty file name.
  if (name.empty()) return usage_error(info, "'" + control_file + "' names a folder, not a control file", err);
  if (name.size() > longest_control_file_name || name.find_first_of(" \t") != std::string::npos) {
    return usage_error(info,
                       "the control file name '" + name +
                           "' must be at most 128 characters without blanks: rename the file",
                       err);
  }
  ProgramStart start;
  start.mode = StartMode::arguments;
  start.folder = path.parent_path().string();
  start.answers = name + '\n' + std::to_string(seed) + '\n';
  return start;
}

int run_program(const ProgramInfo& info, int argc, const char* const* argv, const Dialogue& dialogue) {
  // Without arguments the dialogue gets the real standard input, and nothing is parsed.
  if (argc <= 1) return dialogue(std::cin, std::cout, std::cerr);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const ProgramStart start = parse_command_line(info, arguments, std::cout, std::cerr);
  if (start.mode == StartMode::finished) return start.exit_status;
  // The answers hold the bare file name, so the folder must be entered before the dialogue opens
  // it. An empty folder means the name had none, and the run stays where it is.
  if (!start.folder.empty()) {
    std::error_code error;
    std::filesystem::current_path(start.folder, error);
    if (error) {
      std::cerr << info.name << ": cannot enter the folder '" << start.folder << "' of the control file ("
                << error.message() << "): give the path of an existing control file\n";
      return 2;
    }
  }
  std::istringstream answers(start.answers);
  return dialogue(answers, std::cout, std::cerr);
}

}  // namespace orvelle::common
