#pragma once
// The one table of the 20 standard amino acids: three-letter names and one-letter codes.

#include <optional>
#include <string>
#include <string_view>

namespace orvelle::formats {

// The one-letter code of a three-letter name (any case), or nothing for a non-standard name.
std::optional<char> one_letter_code(std::string_view three_letter_name);

// The upper-case three-letter name of a one-letter code (any case), or nothing.
std::optional<std::string> three_letter_name(char one_letter_code);

bool is_standard_code(char one_letter_code);

}  // namespace orvelle::formats
