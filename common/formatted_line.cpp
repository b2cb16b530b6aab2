#include "common/formatted_line.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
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

std::string asterisks(int width) { return std::string(static_cast<std::size_t>(width), '*'); }

std::string right_aligned(const std::string& value, int width) {
  if (static_cast<int>(value.size()) > width) return asterisks(width);
  return std::string(static_cast<std::size_t>(width) - value.size(), ' ') + value;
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
        line_ += format_integer(std::holds_alternative<long long>(item) ? std::get<long long>(item) : 0, node.width);
        break;
      case FormatNode::Kind::fixed:
        line_ += format_fixed(std::holds_alternative<float>(item) ? std::get<float>(item) : 0.0f, node.width,
                              node.decimals);
        break;
      default: {
        const std::string text = std::holds_alternative<std::string>(item) ? std::get<std::string>(item) : "";
        line_ += node.width == 0 ? text : format_alpha(text, node.width);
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

std::string format_integer(long long value, int width) { return right_aligned(std::to_string(value), width); }

std::string format_fixed(float value, int width, int decimals) {
  if (!std::isfinite(value)) return right_aligned(std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf"), width);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
  std::string text = buffer;
  // Without room for it, the zero before the point is left out (0.5 -> .5).
  if (static_cast<int>(text.size()) > width) {
    if (text.rfind("0.", 0) == 0) {
      text.erase(0, 1);
    } else if (text.rfind("-0.", 0) == 0) {
      text.erase(1, 1);
    }
  }
  return right_aligned(text, width);
}

std::string format_alpha(std::string_view value, int width) {
  if (static_cast<int>(value.size()) >= width) return std::string(value.substr(0, static_cast<std::size_t>(width)));
  return std::string(static_cast<std::size_t>(width) - value.size(), ' ') + std::string(value);
}

}  // namespace orvelle
