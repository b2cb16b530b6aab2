#pragma once
// Opening an input file by name: the name's leading and trailing blanks are not part of it.

#include <fstream>
#include <string>
#include <string_view>

namespace orvelle {

// True when a file (of any kind) of that name exists.
bool file_exists(std::string_view name);

// Opens an existing regular file (links followed) for reading; false when it cannot be opened
// or is not a regular file.
bool open_input_file(std::string_view name, std::ifstream& file);

}  // namespace orvelle
