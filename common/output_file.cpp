/*
 * Fills a temporary file through write_all_to() and only then renames it over the target, each
 * failure on the way going through write_failure() so that the caller gets a message and false.
 */
#include "common/output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orvelle {

bool write_all_to(int fd, std::string_view content, bool durable) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write() may take only part of the text; the loop goes on with the rest.
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return !durable || ::fsync(fd) == 0;
}

bool write_failure(std::string& error, const std::string& path, int code) {
  error = "cannot write the file " + path + ": " + std::strerror(code);
  return false;
}

bool write_file_whole(const std::string& path, std::string_view content, std::string& error, bool durable) {
  if (path.empty()) return write_failure(error, "(no name)", ENOENT);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = path + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL makes open fail on an existing name, so only EEXIST moves on to the next number.
    if (fd < 0 && errno != EEXIST) return write_failure(error, path, errno);
  }
  if (fd < 0) return write_failure(error, path, EEXIST);
  if (!write_all_to(fd, content, durable)) {
    // Saved first, since close and unlink may overwrite errno.
    const int code = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return write_failure(error, path, code);
  }
  // If close fails the rename is skipped and the target stays as it was.
  if (::close(fd) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int code = errno;
    ::unlink(temporary.c_str());
    return write_failure(error, path, code);
  }
  return true;
}

}  // namespace orvelle
