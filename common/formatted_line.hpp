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

// A parsed format with its repeat groups written out: texts, blanks and data fields in order.
struct LINE_FORMAT {
  std::vector<FormatNode> steps;
};

LINE_FORMAT compile_format(const FormatNode& program);

// Writes one line value by value: each put() writes the texts and blanks that come before the
// next data field, then the value in that field; finish() writes the texts and blanks that come
// before the next data field left without a value (or the end of the format).
class LineWriter {
 public:
  // Starts at step `first_step` of the format (0: its beginning).
  LineWriter(const LINE_FORMAT& format, std::string& line, std::size_t first_step = 0);
  // The step the next put() begins at.
  std::size_t step() const { return next_; }
  // Appends text that a writer starting at this step wrote, and goes on where that writer
  // stopped (`end_step`): a part of a line written once and used again.
  void put_written(std::string_view text, std::size_t end_step);
  void put(long long value);
  void put(int value) { put(static_cast<long long>(value)); }
  void put(float value);
  void put(std::string_view value);
  void put(const std::string& value) { put(std::string_view(value)); }
  void finish();

 private:
  const FormatNode* next_field();
  void put_other(const FormatNode& field);
  const LINE_FORMAT& format_;
  std::string& line_;
  std::size_t next_ = 0;
};

// Writes the items with a parsed format. Output ends at the first data field left without an
// item, or at the end of the format.
std::string format_line(const FormatNode& program, const std::vector<FormatValue>& items);

// The same, appended to `text`.
void append_formatted_line(std::string& text, const FormatNode& program, const std::vector<FormatValue>& items);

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
