/*
 * Writes save frames as STAR text. frame_text lays out the tags and hands each loop to loop_text,
 * and both pass their values through star_value, so callers supply raw, unquoted text.
 */
#include "export/star_text.hpp"

#include <algorithm>
#include <cstdio>

#include "formats/residue_names.hpp"

namespace orvelle::exporting {

std::string star_value(const std::string& text) {
  if (text.empty()) return ".";
  // Blanks and quotes could split or close a bare value, and these first characters and words
  // carry STAR syntax, such as _ for a tag name or # for a comment.
  const bool plain = text.find_first_of(" \t\n'\"") == std::string::npos && text.front() != '_' &&
                     text.front() != '#' && text.front() != '$' && text.front() != ';' && text.front() != '[' &&
                     text.front() != ']' && text.rfind("data_", 0) != 0 && text.rfind("save_", 0) != 0 &&
                     text != "loop_" && text != "stop_" && text != "global_";
  if (plain) return text;
  return text.find('\'') == std::string::npos ? "'" + text + "'" : "\"" + text + "\"";
}

std::string fixed_decimals(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string three_letter_name(char code) { return formats::three_letter_name(code).value_or("UNK"); }

// Callers must give each row one value per tag, in the order of the tags, because STAR pairs them
// by position.
std::string loop_text(const StarLoop& loop, const std::string& indent) {
  std::string text = indent + "loop_\n";
  for (const std::string& tag : loop.tags) text += indent + "   " + loop.category + "." + tag + "\n";
  text += "\n";
  for (const auto& row : loop.rows) {
    text += indent + "  ";
    for (const std::string& value : row) (text += " ") += star_value(value);
    text += "\n";
  }
  return text + "\n" + indent + "stop_\n";
}

std::string frame_text(const StarFrame& frame) {
  std::size_t width = 0;
  // The longest full name sets the width, so the subtraction below cannot wrap around; names of 20
  // and 14 characters are followed by 3 and 9 spaces.
  for (const auto& tag : frame.tags) width = std::max(width, frame.category.size() + 1 + tag.first.size());
  std::string text = "save_" + frame.name + "\n";
  for (const auto& [tag, value] : frame.tags) {
    const std::string name = frame.category + "." + tag;
    text += "   " + name + std::string(width - name.size() + 3, ' ') + star_value(value) + "\n";
  }
  for (const StarLoop& loop : frame.loops) (text += "\n") += loop_text(loop, "   ");
  return text + "\nsave_\n";
}

}  // namespace orvelle::exporting
