#pragma once
// The free-format reader: every numeric value and most texts of the input files, and the seed
// typed at the console, are read by it. One read fills a list of items:
//  - values are separated by blanks, tabs or one comma (blanks around it allowed); a read that
//    needs more values goes on at the next line, so empty lines are passed over;
//  - two commas in a row (or a comma first) give a null value: the item keeps what it held;
//  - a slash ends the read at once, the remaining items keep what they held;
//  - a text is quoted ('...' or "...", a doubled quote stands for one) or runs to the next
//    blank, tab, comma, slash or line end; it is cut or padded to its field;
//  - r*value gives r copies of the value, r* gives r null values;
//  - once the list is complete the rest of the line is dropped.
// Lines end at LF; a CR just before the LF belongs to the line end. A line longer than
// MAX_LINE_LENGTH characters is a read error.

#include <cstddef>
#include <istream>
#include <span>
#include <string>
#include <string_view>

namespace orvelle {

enum class ValueKind { integer, real, text };

inline constexpr std::size_t MAX_LINE_LENGTH = std::size_t{1} << 20;

struct ReadItem {
  ValueKind kind;
  void* target;
  int width;  // text items: the field length (0 keeps the whole value)
};

inline ReadItem integer_item(int& target) { return {ValueKind::integer, &target, 0}; }
inline ReadItem real_item(float& target) { return {ValueKind::real, &target, 0}; }
inline ReadItem text_item(std::string& target, int width) { return {ValueKind::text, &target, width}; }

struct ReadFailure {
  bool end_of_file = false;
  int line = 0;          // line of the bad value, or the last line of the file at its end
  std::string expected;  // "an integer", "a real number", "a text"
  std::string found;     // the value as it stood
  std::string context;   // what the read was for
};

class FreeFormatReader {
 public:
  // `lines_before`: lines of the stream already read by other means (the reader's line numbers
  // count on from there).
  FreeFormatReader(std::istream& in, std::string source_name, int lines_before = 0);

  // One free-format read of `items`; false on a read error, described by failure().
  bool read(std::span<const ReadItem> items, std::string_view context);
  bool read(const ReadItem& item, std::string_view context) { return read(std::span(&item, 1), context); }

  // Number of items the last read gave a value (null values and items after a slash excluded).
  int assigned() const { return assigned_; }

  // The next whole line, its line end removed; false at the end of the file.
  bool read_line(std::string& line, std::string_view context);

  const ReadFailure& failure() const { return failure_; }
  // "<source>, line N: expected ... for ..., found "..."" (or the end-of-file form).
  std::string failure_message() const;
  const std::string& source_name() const { return source_name_; }
  int line_number() const { return line_number_; }

 private:
  bool fetch_line();
  void skip_blanks();
  bool at_line_end() const { return position_ >= line_.size(); }
  bool at_separator() const;
  bool fail_at_end(const ReadItem& item, std::string_view context);
  bool fail_at_end(const char* expected, std::string_view context);
  bool fail_value(const ReadItem& item, std::string_view token, std::string_view context);
  bool scan_value(std::string& token, bool& quoted, const ReadItem& item, std::string_view context);
  bool assign(const ReadItem& item, std::string_view token, bool quoted, std::string_view context);

  std::istream& in_;
  std::string source_name_;
  std::string line_;
  std::size_t position_ = 0;
  int line_number_ = 0;
  int assigned_ = 0;
  bool line_too_long_ = false;
  ReadFailure failure_;
};

}  // namespace orvelle
