/*
 * Follows the life of an OutputSet: it is built from the final paths, filled through write() by
 * position in that list, and made visible by commit(). Until the commit the final names keep their
 * old content, and a set destroyed uncommitted takes its temporaries with it. Further tests cover
 * a commit that cannot succeed, leftovers of other processes and a process ended by a signal.
 */
#include "common/output_set.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/scratch_folder.hpp"

namespace orvelle {
namespace {

// A missing file also reads as empty, so the tests ask the file system when a file must be absent.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(OutputSet, FilesAppearOnlyWhenTheSetIsCommitted) {
  const test::ScratchFolder folder;
  folder.write("result.txt", "old result\n");
  // The order matters: write(0, ...) goes to tab_001.txt, which is new, and write(1, ...) to
  // result.txt, which replaces a file.
  const std::vector<std::string> names{folder.file("tab_001.txt"), folder.file("result.txt")};
  std::string error;
  {
    OutputSet set(names);
    ASSERT_TRUE(set.write(0, "table\n", false, error)) << error;
    ASSERT_TRUE(set.write(1, "new result\n", true, error)) << error;
    EXPECT_EQ(contents(folder.file("result.txt")), "old result\n");
    EXPECT_FALSE(std::filesystem::exists(folder.file("tab_001.txt")));
  }  // not committed: the temporaries go, the old result stays
  EXPECT_EQ(folder.listing(), "result.txt;");
  EXPECT_EQ(contents(folder.file("result.txt")), "old result\n");

  OutputSet set(names);
  ASSERT_TRUE(set.write(0, "table\n", false, error)) << error;
  ASSERT_TRUE(set.write(1, "new result\n", true, error)) << error;
  ASSERT_TRUE(set.commit(error)) << error;
  EXPECT_EQ(folder.listing(), "result.txt;tab_001.txt;");
  EXPECT_EQ(contents(folder.file("result.txt")), "new result\n");
  EXPECT_EQ(contents(folder.file("tab_001.txt")), "table\n");
}

TEST(OutputSet, AFolderInThePlaceOfOneOutputRenamesNone) {
  const test::ScratchFolder folder;
  std::filesystem::create_directory(folder.file("result.txt"));
  // The folder blocks the second name, so a commit that renamed in list order without looking
  // ahead would already have put tab_001.txt in place.
  OutputSet set({folder.file("tab_001.txt"), folder.file("result.txt")});
  std::string error;
  ASSERT_TRUE(set.write(0, "table\n", false, error)) << error;
  ASSERT_TRUE(set.write(1, "result\n", true, error)) << error;
  EXPECT_FALSE(set.commit(error));
  EXPECT_NE(error.find(folder.file("result.txt")), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(folder.file("tab_001.txt")));
}

TEST(OutputSet, RemovesTemporariesThatAnEndedRunLeft) {
  const test::ScratchFolder folder;
  const std::string own = std::to_string(::getpid());
  // A leftover goes only if it is named after an output of the set and its process is gone or is
  // this one. Process 1 is always running, so its file stays.
  const struct {
    std::string entry;
    bool kept;
  } cases[] = {
      {"result.txt.999999999.tmp", false},          // no such process
      {"result.txt.999999999-3.tmp", false},        // the older form of the name
      {"tab_001.txt." + own + ".tmp", false},       // this process's own
      {"result.txt.1.tmp", true},                   // a process that still runs
      {"other.txt.999999999.tmp", true},            // not an output of the set
      {"result.txt.12x.tmp", true},                 // not a temporary name
      {"result.txt", true},
  };
  for (const auto& c : cases) folder.write(c.entry, "x");
  { OutputSet set({folder.file("tab_001.txt"), folder.file("result.txt")}); }
  for (const auto& c : cases) {
    EXPECT_EQ(std::filesystem::exists(folder.file(c.entry)), c.kept) << c.entry;
  }
}

TEST(OutputSetDeathTest, ATerminatedRunLeavesNoTemporary) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int signal_number : {SIGTERM, SIGINT}) {
    const test::ScratchFolder folder;
    // KilledBySignal asks that the signal itself end the child, so cleaning up and then exiting
    // normally would not pass. Statuses 3 and 4 tell a failed write from a survived signal.
    EXPECT_EXIT(
        {
          OutputSet set({folder.file("tab_001.txt"), folder.file("result.txt")});
          std::string error;
          if (!set.write(0, "table\n", false, error)) std::_Exit(3);
          std::raise(signal_number);
          std::_Exit(4);
        },
        testing::KilledBySignal(signal_number), "");
    EXPECT_EQ(folder.listing(), "") << signal_number;
  }
}

}  // namespace
}  // namespace orvelle
