/*
 * Turns the lines of a stream into integers, reals and texts stored straight into the caller's
 * variables. A read() takes a fresh line, cuts it at blanks, commas and slashes, has scan_value()
 * collect the characters of a value and assign() convert and store it. The scan works on one
 * current line and position, which fetch_line() replaces whenever a value list or a quoted text
 * runs past the line end. A failure is recorded where it arises, and failure_message() later puts
 * it into words.
 */
#include "common/free_format_reader.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "common/text.hpp"

namespace orvelle {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

const char* kind_name(ValueKind kind) {
  switch (kind) {
    case ValueKind::integer: return "an integer";
    case ValueKind::real: return "a real number";
    case ValueKind::text: return "a text";
  }
  return "a value";
}

// The whole token must be an optional sign and digits: "12.0" and "+" are refused. `value` changes
// only on success, so a failed item keeps what it held.
bool parse_integer(std::string_view token, int& value) {
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  if (i == token.size()) return false;
  for (std::size_t k = i; k < token.size(); ++k) {
    if (!is_digit(token[k])) return false;
  }
  const std::string digits(token);
  errno = 0;
  const long long parsed = std::strtoll(digits.c_str(), nullptr, 10);
  if (errno == ERANGE || parsed < std::numeric_limits<int>::min() || parsed > std::numeric_limits<int>::max()) {
    return false;
  }
  value = static_cast<int>(parsed);
  return true;
}

// Optional sign, digits with an optional point (or a point and digits), an optional exponent
// introduced by E or D.
bool parse_real(std::string_view token, float& value) {
  std::string normal(token);
  std::size_t i = 0;
  if (i < normal.size() && (normal[i] == '+' || normal[i] == '-')) ++i;
  std::size_t mantissa_digits = 0;
  while (i < normal.size() && is_digit(normal[i])) ++i, ++mantissa_digits;
  if (i < normal.size() && normal[i] == '.') {
    ++i;
    while (i < normal.size() && is_digit(normal[i])) ++i, ++mantissa_digits;
  }
  // At least one digit must stand before or after the point: "5." and ".5" pass, "." and "E3" do
  // not.
  if (mantissa_digits == 0) return false;
  if (i < normal.size()) {
    const char e = normal[i];
    if (e != 'e' && e != 'E' && e != 'd' && e != 'D') return false;
    // strtof knows no D exponent, so the letter is rewritten: "1.5D3" is converted as "1.5e3",
    // giving 1500.
    normal[i] = 'e';
    ++i;
    if (i < normal.size() && (normal[i] == '+' || normal[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < normal.size() && is_digit(normal[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0 || i != normal.size()) return false;
  }
  errno = 0;
  const float parsed = std::strtof(normal.c_str(), nullptr);
  // A number too large for a float, such as 1e39, comes back as infinity and is refused.
  if (std::isinf(parsed)) return false;
  value = parsed;
  return true;
}

}  // namespace

FreeFormatReader::FreeFormatReader(std::istream& in, std::string source_name, int lines_before)
    : in_(in), source_name_(std::move(source_name)), line_number_(lines_before) {}

bool FreeFormatReader::fetch_line() {
  // As std::getline, but a line may not grow beyond MAX_LINE_LENGTH: a file (or a console fed
  // from a device) without line ends cannot take all memory.
  line_.clear();
  position_ = 0;
  // Once a line was too long the stream stands in its middle, so every later fetch fails rather
  // than take the remainder for a new line.
  if (line_too_long_) return false;
  std::streambuf* buffer = in_.rdbuf();
  bool any = false;
  for (int c = buffer != nullptr ? buffer->sbumpc() : EOF; c != EOF; c = buffer->sbumpc()) {
    any = true;
    if (c == '\n') break;
    if (line_.size() >= MAX_LINE_LENGTH) {
      line_.clear();
      line_too_long_ = true;
      return false;
    }
    line_.push_back(static_cast<char>(c));
  }
  // A last line without LF still counts as a line; only a call that gets no character at all means
  // the end. The flags are set by hand because reading the buffer directly leaves the stream state
  // alone.
  if (!any) {
    in_.setstate(std::ios::eofbit | std::ios::failbit);
    return false;
  }
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  ++line_number_;
  return true;
}

void FreeFormatReader::skip_blanks() {
  while (position_ < line_.size() && is_blank(line_[position_])) ++position_;
}

bool FreeFormatReader::at_separator() const {
  if (at_line_end()) return true;
  const char c = line_[position_];
  return is_blank(c) || c == ',' || c == '/';
}

bool FreeFormatReader::fail_at_end(const ReadItem& item, std::string_view context) {
  return fail_at_end(kind_name(item.kind), context);
}

bool FreeFormatReader::fail_at_end(const char* expected, std::string_view context) {
  if (line_too_long_) {
    // The overlong line was never counted, hence the + 1.
    failure_ = {false, line_number_ + 1, "a line of at most " + std::to_string(MAX_LINE_LENGTH) + " characters",
                "a longer line", std::string(context)};
  } else {
    failure_ = {true, line_number_, expected, "", std::string(context)};
  }
  return false;
}

bool FreeFormatReader::fail_value(const ReadItem& item, std::string_view token, std::string_view context) {
  failure_ = {false, line_number_, kind_name(item.kind), std::string(token), std::string(context)};
  return false;
}

// Reads one value at the current position: a quoted text (which may go on over line ends) or
// the characters up to the next separator.
bool FreeFormatReader::scan_value(std::string& token, bool& quoted, const ReadItem& item,
                                  std::string_view context) {
  token.clear();
  quoted = false;
  const char first = line_[position_];
  if (first == '\'' || first == '"') {
    quoted = true;
    ++position_;
    while (true) {
      if (at_line_end()) {
        // The line end itself adds nothing to the text: 'ab at the end of one line and cd' on the
        // next give abcd.
        if (!fetch_line()) return fail_at_end(item, context);
        continue;
      }
      const char c = line_[position_++];
      if (c != first) {
        token += c;
      } else if (!at_line_end() && line_[position_] == first) {
        // A doubled quote: 'it''s' gives it's. Both must stand on the same line, since a quote
        // that ends its line closes the text.
        token += c;
        ++position_;
      } else {
        return true;
      }
    }
  }
  while (!at_separator()) token += line_[position_++];
  return true;
}

bool FreeFormatReader::assign(const ReadItem& item, std::string_view token, bool quoted,
                              std::string_view context) {
  switch (item.kind) {
    case ValueKind::integer:
      // A quoted number is refused even if its digits are good. The cast relies on the item's kind
      // matching the type of its target.
      if (quoted || !parse_integer(token, *static_cast<int*>(item.target))) return fail_value(item, token, context);
      break;
    case ValueKind::real:
      if (quoted || !parse_real(token, *static_cast<float*>(item.target))) return fail_value(item, token, context);
      break;
    case ValueKind::text: {
      auto& target = *static_cast<std::string*>(item.target);
      target = item.width > 0 ? fit_text(token, item.width) : std::string(token);
      break;
    }
  }
  ++assigned_;
  return true;
}

bool FreeFormatReader::read(std::span<const ReadItem> items, std::string_view context) {
  assigned_ = 0;
  if (!fetch_line()) {
    // An empty list still takes one record.
    if (items.empty()) return fail_at_end("a record", context);
    return fail_at_end(items[0], context);
  }
  std::size_t next = 0;
  // In "7,,9" the first comma closes the 7 and clears this, the second finds it clear and skips an
  // item, so 9 goes to the third. It survives a line change, so a comma opening the next line
  // still belongs to the value before it.
  bool value_before_separator = false;  // a value was read and its separator not yet seen
  std::string token;
  while (next < items.size()) {
    skip_blanks();
    if (at_line_end()) {
      if (!fetch_line()) return fail_at_end(items[next], context);
      continue;
    }
    const char c = line_[position_];
    if (c == '/') break;
    if (c == ',') {
      ++position_;
      if (value_before_separator) {
        value_before_separator = false;
      } else {
        ++next;  // a null value
      }
      continue;
    }
    // A repeat count: digits and an asterisk.
    std::size_t count_end = position_;
    while (count_end < line_.size() && is_digit(line_[count_end])) ++count_end;
    long long repeat = 1;
    bool repeat_null = false;
    if (count_end > position_ && count_end < line_.size() && line_[count_end] == '*') {
      const std::string digits = line_.substr(position_, count_end - position_);
      repeat = std::strtoll(digits.c_str(), nullptr, 10);
      // Zero copies are refused, and so are counts of more than nine digits, leading zeros
      // included.
      if (repeat < 1 || digits.size() > 9) {
        return fail_value(items[next], line_.substr(position_, count_end + 1 - position_), context);
      }
      position_ = count_end + 1;
      // With "2*,5" the separator right after the asterisk makes two nulls: two items are passed
      // over, the comma closes them and 5 goes to the third.
      repeat_null = at_separator();
    }
    bool quoted = false;
    if (!repeat_null && !scan_value(token, quoted, items[next], context)) return false;
    // Copies beyond the end of the list are dropped; each copy is converted anew for the kind of
    // its own item.
    for (long long k = 0; k < repeat && next < items.size(); ++k, ++next) {
      if (!repeat_null && !assign(items[next], token, quoted, context)) return false;
    }
    value_before_separator = true;
  }
  // The rest of the line is dropped: the next read starts at the next line.
  position_ = line_.size();
  return true;
}

bool FreeFormatReader::read_line(std::string& line, std::string_view context) {
  if (!fetch_line()) return fail_at_end("a line", context);
  line = line_;
  position_ = line_.size();
  return true;
}

// Meaningful only after a failed read, since a successful one does not clear the record.
std::string FreeFormatReader::failure_message() const {
  std::string what = failure_.expected;
  if (!failure_.context.empty()) what += " (" + failure_.context + ")";
  if (failure_.end_of_file) {
    return source_name_ + ": the file ends after line " + std::to_string(failure_.line) + " where " + what +
           " was expected";
  }
  return source_name_ + ", line " + std::to_string(failure_.line) + ": expected " + what + ", found \"" +
         failure_.found + "\"";
}

}  // namespace orvelle
