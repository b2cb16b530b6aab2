#pragma once
// The free-format console line: every console message and every record of the result data file.
// The line begins with one blank; numbers are led by two blanks (one and a minus sign when
// negative); a text that follows a number is preceded by one blank.

#include <iosfwd>
#include <string>
#include <string_view>

namespace orvelle {

class ConsoleLine {
 public:
  ConsoleLine() : line_(" ") {}
  ConsoleLine& text(std::string_view item);
  ConsoleLine& integer(long long item);
  ConsoleLine& real(float item);
  const std::string& str() const { return line_; }

 private:
  std::string line_;
  bool after_number_ = false;
};

// A single-precision real as the console writes it, without its lead: six significant digits in
// fixed point for 0.1 <= |x| < 1000000 (0.800000, 10.0000, 123456.), otherwise d.ddddddE+dd;
// zero is 0.00000.
std::string console_real_digits(float x);

// An integer as ConsoleLine::integer writes it, its lead, then its digits: at most
// kWidestConsoleInteger characters written from `out` on; returns the end of what it wrote.
inline constexpr int kWidestConsoleInteger = 22;
char* put_console_integer(char* out, long long item);

// Writes the line and its line end.
void write_line(std::ostream& out, const ConsoleLine& line);

}  // namespace orvelle
