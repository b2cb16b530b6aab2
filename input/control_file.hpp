#pragma once
// READ_CONTROL_FILE: the console dialogue, the control file and its echo.

#include <fstream>
#include <iosfwd>
#include <string>
#include <string_view>

#include "common/free_format_reader.hpp"
#include "common/stop.hpp"
#include "input/run_parameters.hpp"

namespace orvelle {

// Asks for the control file name on `out`, reads it from `console`, reads the control file of
// `program` into `parameters` and writes the echo. False when the run must stop (`stop` says how).
bool READ_CONTROL_FILE(Program program, std::istream& console, std::ostream& out, RUN_PARAMETERS& parameters,
                       Stop& stop);

// A word read: the line's first 128 characters, leading blanks removed, up to the first blank
// (a tab does not end it), padded to 128 characters.
std::string word_of_line(const std::string& line);

// The two kinds of read made on a control file: word reads (one line each) and value reads (one
// free-format value, the rest of its line ignored). A failure fills `stop` as a read error that
// names the file, the line and the item.
class ControlFileReader {
 public:
  ControlFileReader(std::istream& in, std::string name, Stop& stop);
  bool skip_line(std::string_view what);
  bool word(std::string& name, std::string_view what);
  bool value(int& target, std::string_view what);
  bool value(float& target, std::string_view what);
  bool value(std::string& target, std::string_view what);  // a text of 128 characters
  // An integer count: a value outside 0 to `limit` is a read error naming the line and the limit.
  bool count(int& target, std::string_view what, int limit);

 private:
  bool value_item(const ReadItem& item, std::string_view what);
  FreeFormatReader reader_;
  Stop& stop_;
};

// The block of names every control file holds after its two first lines: the sequence file,
// n_tables, the spectrum files, the connection table, the initial data file and the two output names.
bool READ_FILE_NAMES(ControlFileReader& file, RUN_PARAMETERS& parameters);

// The checks made right after the echo: the pool-size rule, then the settings that would make
// the NSGA-II collection impossible.
bool CHECK_RUN_PARAMETERS(const RUN_PARAMETERS& parameters, Stop& stop);

// The prompt "Enter control file name:", the name from the console and the opening of the file;
// false (with `stop` set) when the file is not there or cannot be opened.
bool OPEN_CONTROL_FILE(std::istream& console, std::ostream& out, std::string& control_file_name, std::ifstream& file,
                       Stop& stop);

// The title test: the title, leading blanks dropped, must begin with `title_word`, else the run
// stops with `wrong_title`; then the free line after the title is passed.
bool CHECK_CONTROL_TITLE(ControlFileReader& control, std::string_view title_word, std::string_view wrong_title,
                         Stop& stop);

// The first half of the echo of a control file: the rule, the file names and the heading of the
// parameters that follow.
void WRITE_FILE_NAMES_ECHO(const RUN_PARAMETERS& parameters, std::ostream& out);

}  // namespace orvelle
