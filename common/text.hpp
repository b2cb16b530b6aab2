#pragma once
// Fixed-length texts: names and labels are held padded with blanks to their field length.

#include <string>
#include <string_view>

namespace orvelle {

inline constexpr int FILE_NAME_LENGTH = 128;
inline constexpr int PEAK_LABEL_LENGTH = 100;
inline constexpr int PEAK_NAME_LENGTH = 20;

// The text cut to its first `length` characters or padded with blanks to `length`.
std::string fit_text(std::string_view text, int length);

// The text without its trailing blanks.
std::string_view trim_trailing(std::string_view text);

// The text without its leading and trailing blanks (the form used to open a file).
std::string_view trim_blanks(std::string_view text);

// Position (1-based) of the last non-blank character, 0 when the text is all blank.
int last_non_blank(std::string_view text);

}  // namespace orvelle
