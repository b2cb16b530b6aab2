/*
 * Writes values into fixed-width text lines laid out by Fortran-style format strings such as
 * (i5,2x,f8.3). FormatParser turns the string into a tree of FormatNode, compile_format unrolls
 * its repeats into a flat list of steps, and LineWriter walks that list, taking one data field per
 * value and adding the texts and blanks in between. The append_ functions do the actual layout of
 * a field and also serve the format_ functions, which need no format string. After the last value
 * finish must be called, or closing texts are lost.
 */
#include "common/formatted_line.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace orvelle {

namespace {

// Recursive descent over the format text: parse_list handles what stands between parentheses,
// parse_element a single item, and each calls the other for nested groups. A false result stops
// the whole parse and can leave the tree partly filled.
class FormatParser {
 public:
  explicit FormatParser(std::string_view text) : text_(text) {}

  bool parse(FormatNode& program) {
    skip_blanks();
    if (!take('(')) return false;
    program = FormatNode{};
    if (!parse_list(program)) return false;
    skip_blanks();
    // Only blanks may follow the closing parenthesis of the outermost group.
    return position_ == text_.size();
  }

 private:
  void skip_blanks() {
    while (position_ < text_.size() && text_[position_] == ' ') ++position_;
  }
  bool take(char c) {
    skip_blanks();
    if (position_ < text_.size() && text_[position_] == c) {
      ++position_;
      return true;
    }
    return false;
  }
  // Returns -1 when no digit is there, so that a missing number differs from a written 0.
  int number() {
    skip_blanks();
    int value = 0;
    bool any = false;
    while (position_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[position_]))) {
      value = value * 10 + (text_[position_++] - '0');
      any = true;
    }
    return any ? value : -1;
  }

  // Elements up to and including the closing parenthesis of the group.
  bool parse_list(FormatNode& group) {
    while (true) {
      if (take(')')) return true;
      // Commas are skipped wherever an element could start, so they are optional: (i5 2x) reads
      // the same as (i5,2x).
      if (take(',')) continue;
      skip_blanks();
      if (position_ >= text_.size()) return false;
      FormatNode node;
      if (!parse_element(node)) return false;
      group.children.push_back(std::move(node));
    }
  }

  bool parse_element(FormatNode& node) {
    // Safe to index because parse_list has skipped blanks and checked for the end of the text just
    // before the call.
    const char quote = text_[position_];
    if (quote == '\'' || quote == '"') {
      ++position_;
      node.kind = FormatNode::Kind::literal;
      while (position_ < text_.size()) {
        const char c = text_[position_++];
        if (c != quote) {
          // A doubled quote stands for one quote character inside the text, so 'don''t' yields
          // don't; a single one ends the literal.
          node.text += c;
        } else if (position_ < text_.size() && text_[position_] == quote) {
          node.text += c;
          ++position_;
        } else {
          return true;
        }
      }
      return false;
    }
    // The number in front is a repeat count for groups and data fields, but for x it is the number
    // of blanks.
    const int count = number();
    if (take('(')) {
      node.kind = FormatNode::Kind::group;
      node.repeat = count < 0 ? 1 : count;
      return parse_list(node);
    }
    skip_blanks();
    if (position_ >= text_.size()) return false;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text_[position_++])));
    FormatNode field;
    switch (letter) {
      case 'x':
        node.kind = FormatNode::Kind::blanks;
        node.width = count < 0 ? 1 : count;
        return true;
      case 'i':
        field.kind = FormatNode::Kind::integer;
        field.width = number();
        if (field.width < 1) return false;
        break;
      case 'f':
        field.kind = FormatNode::Kind::fixed;
        field.width = number();
        if (field.width < 1 || !take('.')) return false;
        field.decimals = number();
        if (field.decimals < 0) return false;
        break;
      case 'a': {
        field.kind = FormatNode::Kind::alpha;
        const int width = number();
        // Width 0 marks an a without a number, for which LineWriter::put writes the text at its
        // own length.
        field.width = width < 0 ? 0 : width;
        break;
      }
      default:
        return false;
    }
    // A repeated field becomes a group with one child: 3i5 is stored like 3(i5). A count of 0 also
    // takes this path and later unrolls to nothing.
    if (count < 0 || count == 1) {
      node = field;
    } else {
      node.kind = FormatNode::Kind::group;
      node.repeat = count;
      node.children.push_back(field);
    }
    return true;
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

// The digits of value rounded to `decimals` places. With up to 9 places the float times
// 10^decimals is exact in double precision (24 + 21 significant bits), so rounding it to an
// integer (to nearest, ties to even) rounds the exact value; values whose scaled magnitude does
// not fit 63 bits are left to the library.
std::string_view fixed_digits(float value, int decimals, char* buffer, std::size_t size) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  const double magnitude = std::fabs(static_cast<double>(value));
  if (decimals < 0 || decimals > 9 || magnitude * kPowers[decimals] >= 9.0e18) {
    const auto end = std::to_chars(buffer, buffer + size, static_cast<double>(value), std::chars_format::fixed,
                                   decimals < 0 ? 0 : decimals).ptr;
    return std::string_view(buffer, static_cast<std::size_t>(end - buffer));
  }
  const double scale = kPowers[decimals];
  const double exact = magnitude * scale;
  auto scaled = static_cast<unsigned long long>(exact);  // truncated
  const double rest = exact - static_cast<double>(scaled);
  // Half to even: 0.125 with 2 decimals scales to 12.5 and stays 12, giving 0.12, while 0.375
  // scales to 37.5 and goes up to 38, giving 0.38.
  if (rest > 0.5 || (rest == 0.5 && (scaled & 1u) != 0)) ++scaled;
  const auto unit = static_cast<unsigned long long>(scale);
  char* p = buffer;
  // The sign is taken from the value, not from the rounded digits, so -0.001 with 2 decimals reads
  // -0.00.
  if (std::signbit(value)) *p++ = '-';
  p = std::to_chars(p, buffer + size, scaled / unit).ptr;
  if (decimals > 0) {
    *p++ = '.';
    unsigned long long fraction = scaled % unit;
    // Filled from the right over exactly `decimals` places, which keeps leading zeros: a scaled
    // value of 105 with 2 decimals leaves the fraction 5, written as 05.
    for (int k = decimals - 1; k >= 0; --k) {
      p[k] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    p += decimals;
  }
  return std::string_view(buffer, static_cast<std::size_t>(p - buffer));
}

// A value too wide for its field is written as asterisks.
void append_right_aligned(std::string& line, std::string_view value, int width) {
  const std::size_t w = static_cast<std::size_t>(width);
  if (value.size() > w) {
    line.append(w, '*');
    return;
  }
  char field[64];
  if (w > sizeof field) {
    line.append(w - value.size(), ' ');
    line += value;
    return;
  }
  // The field made whole first, so that the line grows once.
  std::memset(field, ' ', w - value.size());
  std::memcpy(field + (w - value.size()), value.data(), value.size());
  line.append(field, w);
}

}  // namespace

bool parse_format(std::string_view format, FormatNode& program) { return FormatParser(format).parse(program); }

namespace {

// Copies the leaves in writing order and repeats each group's children as a whole, so 2(i3,1x)
// gives i3, 1x, i3, 1x. No group is left in the steps, which lets LineWriter move through them
// with a single index.
void flatten(const FormatNode& node, std::vector<FormatNode>& steps) {
  if (node.kind != FormatNode::Kind::group) {
    steps.push_back(node);
    return;
  }
  for (int r = 0; r < node.repeat; ++r) {
    for (const FormatNode& child : node.children) flatten(child, steps);
  }
}

}  // namespace

LINE_FORMAT compile_format(const FormatNode& program) {
  LINE_FORMAT format;
  flatten(program, format.steps);
  return format;
}

LineWriter::LineWriter(const LINE_FORMAT& format, std::string& line, std::size_t first_step)
    : format_(format), line_(line), next_(first_step) {}

// Takes text the caller has already laid out for the steps from the current one up to end_step,
// which is the first step still to be written. The two must agree, or later values land in the
// wrong fields.
void LineWriter::put_written(std::string_view text, std::size_t end_step) {
  line_ += text;
  next_ = end_step;
}

// Writes the texts and blanks that stand before the next data field, then consumes that field. It
// returns null once the steps run out, so surplus values are dropped; the format does not start
// over.
const FormatNode* LineWriter::next_field() {
  while (next_ < format_.steps.size()) {
    const FormatNode& step = format_.steps[next_++];
    switch (step.kind) {
      case FormatNode::Kind::literal:
        line_ += step.text;
        break;
      case FormatNode::Kind::blanks:
        line_.append(static_cast<std::size_t>(step.width), ' ');
        break;
      default:
        return &step;
    }
  }
  return nullptr;
}

// The three put overloads share one pattern: each uses up exactly one field, even when the kinds
// differ, so the values that follow keep their places.
void LineWriter::put(long long value) {
  if (const FormatNode* field = next_field()) {
    if (field->kind == FormatNode::Kind::integer) {
      append_integer(line_, value, field->width);
    } else {
      put_other(*field);
    }
  }
}

void LineWriter::put(float value) {
  if (const FormatNode* field = next_field()) {
    if (field->kind == FormatNode::Kind::fixed) {
      append_fixed(line_, value, field->width, field->decimals);
    } else {
      put_other(*field);
    }
  }
}

void LineWriter::put(std::string_view value) {
  if (const FormatNode* field = next_field()) {
    if (field->kind == FormatNode::Kind::alpha) {
      if (field->width == 0) {
        line_ += value;
      } else {
        append_alpha(line_, value, field->width);
      }
    } else {
      put_other(*field);
    }
  }
}

// A value of another kind than its field asks for: the field's zero or empty text.
void LineWriter::put_other(const FormatNode& field) {
  switch (field.kind) {
    case FormatNode::Kind::integer: append_integer(line_, 0, field.width); break;
    case FormatNode::Kind::fixed: append_fixed(line_, 0.0f, field.width, field.decimals); break;
    default: append_alpha(line_, "", field.width); break;
  }
}

// With (i3,' a',i3,' b') and the single value 7 the line becomes "  7 a": the text after the
// filled field is written, and the next empty field ends it.
void LineWriter::finish() {
  // Texts and blanks up to the next data field still belong to the line.
  while (next_ < format_.steps.size()) {
    const FormatNode& step = format_.steps[next_];
    if (step.kind == FormatNode::Kind::literal) {
      line_ += step.text;
    } else if (step.kind == FormatNode::Kind::blanks) {
      line_.append(static_cast<std::size_t>(step.width), ' ');
    } else {
      return;
    }
    ++next_;
  }
}

std::string format_line(const FormatNode& program, const std::vector<FormatValue>& items) {
  std::string line;
  append_formatted_line(line, program, items);
  return line;
}

// Compiles the program anew on every call. The visit picks the put overload by the type each item
// holds, so items must come in the order of the format's data fields.
void append_formatted_line(std::string& text, const FormatNode& program, const std::vector<FormatValue>& items) {
  const LINE_FORMAT format = compile_format(program);
  LineWriter writer(format, text);
  for (const FormatValue& item : items) std::visit([&writer](const auto& value) { writer.put(value); }, item);
  writer.finish();
}

std::string format_line(std::string_view format, const std::vector<FormatValue>& items) {
  FormatNode program;
  // A format that cannot be parsed gives an empty string, without any other sign of the failure.
  if (!parse_format(format, program)) return {};
  return format_line(program, items);
}

void append_integer(std::string& line, long long value, int width) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  append_right_aligned(line, std::string_view(buffer, static_cast<std::size_t>(end - buffer)), width);
}

void append_fixed(std::string& line, float value, int width, int decimals) {
  // Must come before fixed_digits, which converts to an integer and has no meaning for NaN or
  // infinity. These words follow the width rule too: NaN in a field of 2 becomes two asterisks.
  if (!std::isfinite(value)) {
    append_right_aligned(line, std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf"), width);
    return;
  }
  // Correctly rounded from the float's exact binary value, half to even, as printf does.
  char buffer[128];
  std::string_view text = fixed_digits(value, decimals, buffer, sizeof buffer);
  // Without room for it, the zero before the point is left out (0.5 -> .5).
  if (static_cast<int>(text.size()) > width) {
    if (text.starts_with("0.")) {
      text.remove_prefix(1);
    } else if (text.starts_with("-0.")) {
      // The minus sign overwrites the zero in the buffer and the view starts one character later,
      // so -0.50 becomes -.50 without a copy.
      buffer[1] = '-';
      text = std::string_view(buffer + 1, text.size() - 1);
    }
  }
  append_right_aligned(line, text, width);
}

// Short texts are right-aligned and long ones keep their beginning, with no asterisks: ALA is two
// blanks and ALA at width 5, and AL at width 2. Width 0 writes nothing here, so put handles the a
// without a width itself.
void append_alpha(std::string& line, std::string_view value, int width) {
  if (static_cast<int>(value.size()) >= width) {
    line += value.substr(0, static_cast<std::size_t>(width));
  } else {
    line.append(static_cast<std::size_t>(width) - value.size(), ' ');
    line += value;
  }
}

std::string format_integer(long long value, int width) {
  std::string text;
  append_integer(text, value, width);
  return text;
}

std::string format_fixed(float value, int width, int decimals) {
  std::string text;
  append_fixed(text, value, width, decimals);
  return text;
}

std::string format_alpha(std::string_view value, int width) {
  std::string text;
  append_alpha(text, value, width);
  return text;
}

}  // namespace orvelle
