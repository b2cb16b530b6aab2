/*
 * Builds the message of a ReadError from file, line and problem, and keeps file and line as fields
 * for callers.
 */
#include "formats/read_error.hpp"

namespace orvelle::formats {
namespace {

std::string located(const std::string& file, int line, const std::string& problem) {
  if (line <= 0) return file + ": " + problem;
  return file + ", line " + std::to_string(line) + ": " + problem;
}

}  // namespace

ReadError::ReadError(const std::string& file_, int line_, const std::string& problem)
    : std::runtime_error(located(file_, line_, problem)), file(file_), line(line_) {}

// Words the problem and delegates to the constructor above, so both forms place the file and line
// alike.
ReadError::ReadError(const std::string& file_, int line_, const std::string& expected, std::string_view found)
    : ReadError(file_, line_, "expected " + expected + ", found \"" + std::string(found) + "\"") {}

}  // namespace orvelle::formats
