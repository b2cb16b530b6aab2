/*
 * Loads a file into memory under a size limit and cuts text into lines, fields and numbers.
 * split_lines and split_fields return views, so the string from read_regular_file must outlive
 * whatever is cut from it. Reading failures throw ReadError, while the number parsers return
 * nothing and leave the verdict to the caller.
 */
#include "formats/file_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "formats/read_error.hpp"

namespace orvelle::formats {

namespace {

// Closes the descriptor it holds when it goes out of scope.
struct FileDescriptor {
  int fd;
  explicit FileDescriptor(int fd_) : fd(fd_) {}
  // A copy would close the same descriptor twice, perhaps after its number had passed to another
  // file.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string read_regular_file(const std::string& path) {
  // Opened without blocking and checked on the descriptor itself, so that a FIFO or device put in
  // the file's place can neither hang the read nor slip past the check.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.fd < 0) {
    if (errno == ENOENT) throw ReadError(path, 0, "cannot find the file; check the path");
    throw ReadError(path, 0,
                    std::string("cannot open the file (") + std::strerror(errno) + "); check that it is readable");
  }
  struct stat status {};
  if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    throw ReadError(path, 0, "is no regular file (a directory, pipe or device); give the path of a saved list");
  }
  if (static_cast<unsigned long long>(status.st_size) > MAX_FILE_BYTES) {
    throw ReadError(path, 0, "is larger than " + std::to_string(MAX_FILE_BYTES >> 20) + " MiB; is it a peak list?");
  }
  std::string text;
  char buffer[1 << 16];
  while (true) {
    const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
    // A signal can interrupt read before any byte arrives; that is no failure, so the call is
    // repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw ReadError(path, 0, std::string("cannot read the file (") + std::strerror(errno) + ")");
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    // The file may have grown since fstat, so the limit is checked again; the text exceeds it by
    // at most one 64 KiB buffer before this throws.
    if (text.size() > MAX_FILE_BYTES) throw ReadError(path, 0, "grew past the size limit while being read");
  }
  return text;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // Empty lines are kept, so a line's index plus one is its number in the text; a final newline
  // adds no further line.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t pos = 0;
  while (true) {
    // A run of blanks and tabs counts as one separator, so no field is empty and a blank line
    // gives no fields.
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string_view::npos) break;
    std::size_t end = line.find_first_of(" \t", pos);
    if (end == std::string_view::npos) end = line.size();
    fields.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return fields;
}

std::optional<double> parse_double(std::string_view field) {
  // from_chars accepts a minus but no leading plus, so the plus is removed first.
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  if (field.empty()) return std::nullopt;
  double value = 0.0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  // The whole field must be used up, so 8.25a is refused; isfinite drops inf and nan, which
  // from_chars accepts.
  if (error != std::errc() || end != field.data() + field.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int> parse_int(std::string_view field) {
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  if (field.empty()) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  // 12.0 is refused because the parse stops at the point, and a value too large for int comes back
  // as an error code.
  if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

std::string file_stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

void check_room_for_peak(std::size_t peaks_so_far, const std::string& file, int line) {
  // The count leaves out the peak about to be added, so a list may reach exactly MAX_PEAKS.
  if (peaks_so_far >= MAX_PEAKS) {
    throw ReadError(file, line,
                    "more than " + std::to_string(MAX_PEAKS) + " peaks; split the list or remove the noise peaks");
  }
}

}  // namespace orvelle::formats
