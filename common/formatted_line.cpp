#include "common/formatted_line.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace orvelle {

namespace {

class FormatParser {
 public:
  explicit FormatParser(std::string_view text) : text_(text) {}

  bool parse(FormatNode& program) {
    skip_blanks();
    if (!take('(')) return false;
    program = FormatNode{};
    if (!parse_list(program)) return false;
    skip_blanks();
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
      if (take(',')) continue;
      skip_blanks();
      if (position_ >= text_.size()) return false;
      FormatNode node;
      if (!parse_element(node)) return false;
      group.children.push_back(std::move(node));
    }
  }

  bool parse_element(FormatNode& node) {
    const char quote = text_[position_];
    if (quote == '\'' || quote == '"') {
      ++position_;
      node.kind = FormatNode::Kind::literal;
      while (position_ < text_.size()) {
        const char c = text_[position_++];
        if (c != quote) {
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
        field.width = width < 0 ? 0 : width;
        break;
      }
      default:
        return false;
    }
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
  auto scaled = static_cast<unsigned long long>(std::nearbyint(magnitude * scale));
  const auto unit = static_cast<unsigned long long>(scale);
  char* p = buffer;
  if (std::signbit(value)) *p++ = '-';
  p = std::to_chars(p, buffer + size, scaled / unit).ptr;
  if (decimals > 0) {
    *p++ = '.';
    unsigned long long fraction = scaled % unit;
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
  if (static_cast<int>(value.size()) > width) {
    line.append(static_cast<std::size_t>(width), '*');
    return;
  }
  line.append(static_cast<std::size_t>(width) - value.size(), ' ');
  line += value;
}

class FormatWriter {
 public:
  explicit FormatWriter(const std::vector<FormatValue>& items) : items_(items) {}

  // False once a data field finds no item left.
  bool write(const FormatNode& node) {
    switch (node.kind) {
      case FormatNode::Kind::group:
        for (int r = 0; r < node.repeat; ++r) {
          for (const FormatNode& child : node.children) {
            if (!write(child)) return false;
          }
        }
        return true;
      case FormatNode::Kind::literal:
        line_ += node.text;
        return true;
      case FormatNode::Kind::blanks:
        line_.append(static_cast<std::size_t>(node.width), ' ');
        return true;
      default:
        break;
    }
    if (next_ >= items_.size()) return false;
    const FormatValue& item = items_[next_++];
    switch (node.kind) {
      case FormatNode::Kind::integer:
        append_integer(line_, std::holds_alternative<long long>(item) ? std::get<long long>(item) : 0, node.width);
        break;
      case FormatNode::Kind::fixed:
        append_fixed(line_, std::holds_alternative<float>(item) ? std::get<float>(item) : 0.0f, node.width,
                     node.decimals);
        break;
      default: {
        const std::string_view text =
            std::holds_alternative<std::string>(item) ? std::string_view(std::get<std::string>(item)) : "";
        if (node.width == 0) {
          line_ += text;
        } else {
          append_alpha(line_, text, node.width);
        }
        break;
      }
    }
    return true;
  }

  std::string line_;

 private:
  const std::vector<FormatValue>& items_;
  std::size_t next_ = 0;
};

}  // namespace

bool parse_format(std::string_view format, FormatNode& program) { return FormatParser(format).parse(program); }

std::string format_line(const FormatNode& program, const std::vector<FormatValue>& items) {
  FormatWriter writer(items);
  writer.write(program);
  return writer.line_;
}

std::string format_line(std::string_view format, const std::vector<FormatValue>& items) {
  FormatNode program;
  if (!parse_format(format, program)) return {};
  return format_line(program, items);
}

void append_integer(std::string& line, long long value, int width) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  append_right_aligned(line, std::string_view(buffer, static_cast<std::size_t>(end - buffer)), width);
}

void append_fixed(std::string& line, float value, int width, int decimals) {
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
      buffer[1] = '-';
      text = std::string_view(buffer + 1, text.size() - 1);
    }
  }
  append_right_aligned(line, text, width);
}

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
