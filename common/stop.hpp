#pragma once
// How a run ends early. A stop prints its message as a console line on standard output; a read
// error prints its message on the error output. Neither writes any output file.

#include <iosfwd>
#include <string>
#include <string_view>

namespace orvelle {

class ConsoleLine;
class FreeFormatReader;

inline constexpr int EXIT_NORMAL = 0;
inline constexpr int EXIT_STOP = 1;          // input refused with a message
inline constexpr int EXIT_READ_ERROR = 2;    // a value could not be read
inline constexpr int EXIT_OUTPUT_ERROR = 3;  // a result or table file could not be written

struct Stop {
  int status = EXIT_NORMAL;
  std::string console_line;  // written on standard output when not empty
  std::string error_text;    // written on the error output when not empty
};

// Fills `stop` and returns false, so that a procedure can end with `return stop_with(...)`.
bool stop_with(Stop& stop, const ConsoleLine& line);
// A stop of the system's own for an input it refuses: " Error: " and the message.
bool stop_with_error(Stop& stop, std::string_view message);
bool read_error(Stop& stop, const FreeFormatReader& reader);
bool read_error(Stop& stop, std::string_view message);
// True when a count just read by `reader` lies in 0 to `limit`; else a read error naming the
// file, the line, the value and the limit.
bool check_count(Stop& stop, const FreeFormatReader& reader, std::string_view what, int value, int limit);

// Writes the stop's messages and returns its exit status.
int finish_stop(const Stop& stop, std::ostream& out, std::ostream& err);

// For guards deep inside a computation: writes the console line on standard output and ends
// the program at once with the stop status.
[[noreturn]] void stop_program(const ConsoleLine& line);

}  // namespace orvelle
