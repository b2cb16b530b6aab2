#pragma once
// Output files are written whole or not at all: the text goes to a temporary file in the same
// folder, which is renamed into place once it is complete (replacing an existing file).

#include <string>
#include <string_view>

namespace orvelle {

// False when the file cannot be created or written; `error` then names the file and the cause.
// A durable write also waits until the text is on the disk before the rename.
bool write_file_whole(const std::string& path, std::string_view content, std::string& error, bool durable = true);

// Writes all of `content` to an open file descriptor (again after an interrupted call) and, when
// `durable`, waits until it is on the disk. False, with errno telling why, when either fails.
bool write_all_to(int fd, std::string_view content, bool durable);

// Sets `error` to the message of a file that cannot be written, naming it and the cause (an errno
// value), and returns false.
bool write_failure(std::string& error, const std::string& path, int code);

}  // namespace orvelle
