/*
 * Exercises write_file_whole, on success and on two kinds of failure, with a fresh scratch folder
 * for each test. The folder listing is compared as a whole, so a stray temporary file fails a test
 * as surely as a wrong result does.
 */
#include "common/output_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/scratch_folder.hpp"

namespace orvelle {
namespace {

// Binary mode gives the bytes as they are on disk. A missing file reads as the empty string, just
// as an empty one does.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(OutputFile, WritesAndReplacesLeavingNoTemporaryFile) {
  const test::ScratchFolder folder;
  // The old content is longer than the new, so writing over it without cutting it short would
  // leave a tail.
  const std::string path = folder.write("result.dat", "an older and longer content\n");
  std::string error;
  ASSERT_TRUE(write_file_whole(path, " new\n", error)) << error;
  EXPECT_EQ(contents(path), " new\n");
  EXPECT_EQ(folder.listing(), "result.dat;");
  // An empty text must still create the file.
  ASSERT_TRUE(write_file_whole(folder.file("empty.txt"), "", error)) << error;
  EXPECT_EQ(folder.listing(), "empty.txt;result.dat;");
}

TEST(OutputFile, MissingFolderGivesAMessageNamingTheFile) {
  const test::ScratchFolder folder;
  const std::string path = folder.file("no-such-folder/result.dat");
  std::string error;
  EXPECT_FALSE(write_file_whole(path, "text", error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_EQ(folder.listing(), "");
}

TEST(OutputFile, FailedReplacementLeavesNothingBehind) {
  // The temporary file can be made, but it cannot be renamed onto a folder of that name.
  const test::ScratchFolder folder;
  const std::string path = folder.file("taken");
  std::filesystem::create_directory(path);
  std::string error;
  EXPECT_FALSE(write_file_whole(path, "text", error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_EQ(folder.listing(), "taken;");
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

}  // namespace
}  // namespace orvelle
