/*
 * Fills a Stop with a status and a message and returns false, so that a failure can travel up
 * through plain returns until finish_stop prints it and yields the exit status; stop_program takes
 * no such path and ends the process itself.
 */
#include "common/stop.hpp"

#include <cstdlib>
#include <iostream>

#include "common/console_line.hpp"
#include "common/free_format_reader.hpp"

namespace orvelle {

bool stop_with(Stop& stop, const ConsoleLine& line) {
  stop.status = EXIT_STOP;
  stop.console_line = line.str();
  return false;
}

bool stop_with_error(Stop& stop, std::string_view message) {
  return stop_with(stop, ConsoleLine().text("Error: ").text(message));
}

bool read_error(Stop& stop, const FreeFormatReader& reader) { return read_error(stop, reader.failure_message()); }

bool read_error(Stop& stop, std::string_view message) {
  stop.status = EXIT_READ_ERROR;
  stop.error_text = "read error: " + std::string(message);
  return false;
}

bool check_count(Stop& stop, const FreeFormatReader& reader, std::string_view what, int value, int limit) {
  // Both ends pass: with a limit of 10, counts 0 and 10 are accepted, -1 and 11 refused.
  if (value >= 0 && value <= limit) return true;
  return read_error(stop, reader.source_name() + ", line " + std::to_string(reader.line_number()) + ": " +
                              std::string(what) + " is " + std::to_string(value) + ", outside 0 to " +
                              std::to_string(limit));
}

int finish_stop(const Stop& stop, std::ostream& out, std::ostream& err) {
  if (!stop.console_line.empty()) out << stop.console_line << '\n';
  // Flushed before the error text is written, so the console line comes first where both streams
  // share a terminal.
  out.flush();
  if (!stop.error_text.empty()) err << stop.error_text << '\n';
  err.flush();
  return stop.status;
}

void stop_program(const ConsoleLine& line) {
  std::cout << line.str() << '\n';
  std::cout.flush();
  // std::exit does not unwind the stack: destructors of the callers' local objects do not run.
  std::exit(EXIT_STOP);
}

}  // namespace orvelle
