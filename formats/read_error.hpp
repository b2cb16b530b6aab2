#pragma once
// The one error every reader throws: which file, which line (0 for the file as a whole) and what
// was expected there, so that the user can find and fix the place.

#include <stdexcept>
#include <string>
#include <string_view>

namespace orvelle::formats {

struct ReadError : std::runtime_error {
  // `FILE, line 12: PROBLEM`, or `FILE: PROBLEM` for line 0.
  ReadError(const std::string& file, int line, const std::string& problem);
  // `FILE, line 12: expected EXPECTED, found "FOUND"`.
  ReadError(const std::string& file, int line, const std::string& expected, std::string_view found);

  std::string file;
  int line = 0;
};

}  // namespace orvelle::formats
