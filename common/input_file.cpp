#include "common/input_file.hpp"

#include <filesystem>

#include "common/text.hpp"

namespace orvelle {

bool file_exists(std::string_view name) {
  const std::string path(trim_blanks(name));
  if (path.empty()) return false;
  std::error_code error;
  return std::filesystem::exists(path, error);
}

bool open_input_file(std::string_view name, std::ifstream& file) {
  const std::string path(trim_blanks(name));
  if (path.empty()) return false;
  // Only regular files (or links to them): a FIFO would block the run and a device such as
  // /dev/zero would never end.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  file.open(path, std::ios::in | std::ios::binary);
  return file.is_open();
}

}  // namespace orvelle
