/*
 * Tries a table of paths in a scratch folder with open_input_file and compares the returned flag
 * with the expected one.
 */
#include "common/input_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/scratch_folder.hpp"

namespace orvelle {
namespace {

// Only regular files are opened: a FIFO would block the run, a device would never end.
TEST(OpenInputFile, OpensRegularFilesOnly) {
  const test::ScratchFolder folder;
  const std::string regular = folder.write("peaks.txt", "1 1\n");
  std::filesystem::create_symlink(regular, folder.file("link.txt"));
  // Asserted, since without the FIFO its case would be just another missing file and pass for the
  // wrong reason.
  ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(folder.file("folder"));
  // Blanks around a name are ignored, and a link counts as the file it leads to.
  const struct {
    std::string name;
    bool opened;
  } cases[] = {
      {regular, true},
      {"  " + regular + "   ", true},
      {folder.file("link.txt"), true},
      {folder.file("fifo"), false},
      {folder.file("folder"), false},
      {"/dev/zero", false},
      {folder.file("missing.txt"), false},
      {"", false},
  };
  for (const auto& c : cases) {
    std::ifstream file;
    EXPECT_EQ(open_input_file(c.name, file), c.opened) << c.name;
  }
}

}  // namespace
}  // namespace orvelle
