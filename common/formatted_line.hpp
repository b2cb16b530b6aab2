#pragma once
// Formatted lines: a line written with an explicit format text such as "(i4,2x,i4,3x,f8.1,a6)".
// Notation: iw an integer right-aligned in w characters; fw.d a real in w characters with d
// digits after the point; aw a text in w characters (right-aligned when shorter, its first w
// characters when longer); nx n blanks; a quoted text as it stands; a count before a
// parenthesised group repeats it. A value too wide for its field is written as w asterisks.
// The line has no leading blank of its own.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvelle {

using FormatValue = std::variant<long long, float, std::string>;

struct FormatNode {
  enum class Kind { group, literal, blanks, integer, fixed, alpha };
  Kind kind = Kind::group;
  int repeat = 1;       // groups
  int width = 0;        // integer, fixed, alpha (0: the text's own length), blanks (the count)
  int decimals = 0;     // fixed
  std::string text;     // literal
  std::vector<FormatNode> children;
};

// Parses a format text; false when it is not one this writer knows.
bool parse_format(std::string_view format, FormatNode& program);

// Writes the items with a parsed format. Output ends at the first data field left without an
// item, or at the end of the format.
std::string format_line(const FormatNode& program, const std::vector<FormatValue>& items);

// Parses and writes in one go (for formats used once).
std::string format_line(std::string_view format, const std::vector<FormatValue>& items);

// Single fields, as the notation writes them, appended to a line or returned.
void append_integer(std::string& line, long long value, int width);
void append_fixed(std::string& line, float value, int width, int decimals);
void append_alpha(std::string& line, std::string_view value, int width);
std::string format_integer(long long value, int width);
std::string format_fixed(float value, int width, int decimals);
std::string format_alpha(std::string_view value, int width);

}  // namespace orvelle
