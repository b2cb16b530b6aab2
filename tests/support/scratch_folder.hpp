#pragma once
// A folder of its own for one test, removed with everything in it when the test ends.

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace orvelle::test {

// The text of a file made of these lines, each ended by a line feed.
inline std::string lines_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class ScratchFolder {
 public:
  ScratchFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("orvelle-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The full name of a file in the folder.
  std::string file(std::string_view name) const { return (path_ / name).string(); }

  // Writes the file byte for byte and returns its full name.
  std::string write(std::string_view name, std::string_view content) const {
    const std::string full = file(name);
    std::ofstream out(full, std::ios::binary);
    out << content;
    return full;
  }

  const std::filesystem::path& path() const { return path_; }

  // Names of the entries of the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) entries.push_back(entry.path().filename());
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  // The same names, each followed by a semicolon.
  std::string listing() const {
    std::string text;
    for (const auto& name : names()) text += name + ";";
    return text;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace orvelle::test
