/*
 * Cuts, pads and trims texts, with the space as the only blank: a tab counts as text. Trimmed
 * views point into the caller's characters, which must outlive them.
 */
#include "common/text.hpp"

namespace orvelle {

std::string fit_text(std::string_view text, int length) {
  // substr stops at the text's end, so "ab" at length 4 is copied whole and padded below.
  std::string fitted(text.substr(0, static_cast<std::size_t>(length)));
  fitted.resize(static_cast<std::size_t>(length), ' ');
  return fitted;
}

std::string_view trim_trailing(std::string_view text) {
  return text.substr(0, static_cast<std::size_t>(last_non_blank(text)));
}

std::string_view trim_blanks(std::string_view text) {
  text = trim_trailing(text);
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

int last_non_blank(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? 0 : static_cast<int>(last) + 1;
}

}  // namespace orvelle
