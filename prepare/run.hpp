#pragma once
// One preparation from the command line's choices: read the lists and the sequence, group the
// peaks, write the input set and report. The program's main only parses its options into this.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace orvelle::prepare {

struct PrepareCommand {
  std::string sequence_file;             // empty: the NEF project's sequence
  std::string nef_file;                  // every spectrum of a NEF project
  std::vector<std::string> peaks;        // EXP=FILE
  std::vector<std::string> formats;      // EXP=FORMAT
  std::vector<std::string> axes;         // EXP=H,N,C
  std::vector<std::string> tolerances;   // NUCLEUS=PPM
  bool keep_assignments = false;
  int first_number = 1;
  std::string title;
  int seed = 12345;
  bool force = false;
  std::string out;
};

// Exit status: 0 done, 2 a file could not be read (the message names file, line and what was
// expected), 1 any other stop. Progress and the report go to `out`, messages to `err`.
int run_prepare(const PrepareCommand& command, std::ostream& out, std::ostream& err);

}  // namespace orvelle::prepare
