#pragma once
// What every reader shares: the text of a regular file, its lines and fields, strict numbers, and
// the cap on the size of a list.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvelle::formats {

// A list longer than this is refused rather than filling the memory.
inline constexpr std::size_t MAX_PEAKS = 1'000'000;

// A file larger than this is refused before it is read.
inline constexpr std::size_t MAX_FILE_BYTES = std::size_t{1} << 30;

// The whole text of the file. Refuses (ReadError, line 0) a path that is no regular file (a
// directory, FIFO or device), one that cannot be opened and one above MAX_FILE_BYTES.
std::string read_regular_file(const std::string& path);

// The lines of a text without their line ends (LF or CRLF).
std::vector<std::string_view> split_lines(std::string_view text);

// The fields of a line, separated by any run of blanks or tabs.
std::vector<std::string_view> split_fields(std::string_view line);

// The whole field as a number, or nothing when any part of it is no number.
std::optional<double> parse_double(std::string_view field);
std::optional<int> parse_int(std::string_view field);

// The file name without its folder and its last extension.
std::string file_stem(const std::string& path);

// Throws ReadError when a list already holds MAX_PEAKS peaks and another one begins on `line`.
void check_room_for_peak(std::size_t peaks_so_far, const std::string& file, int line);

}  // namespace orvelle::formats
