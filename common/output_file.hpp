#pragma once
// Output files are written whole or not at all: the text goes to a temporary file in the same
// folder, which is renamed into place once it is complete (replacing an existing file).

#include <string>
#include <string_view>

namespace orvelle {

// False when the file cannot be created or written; `error` then names the file and the cause.
// A durable write also waits until the text is on the disk before the rename.
bool write_file_whole(const std::string& path, std::string_view content, std::string& error, bool durable = true);

}  // namespace orvelle
