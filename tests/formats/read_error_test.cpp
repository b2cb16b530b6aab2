/*
 * Pins how ReadError builds its message from file, line, expectation and finding, and that file
 * and line stay readable as fields.
 */
#include "formats/read_error.hpp"

#include <gtest/gtest.h>

namespace orvelle::formats {
namespace {

TEST(ReadError, NamesFileLineExpectedAndFound) {
  const ReadError error("peaks.list", 12, "a ppm value in column w2", "abc");
  EXPECT_STREQ(error.what(), "peaks.list, line 12: expected a ppm value in column w2, found \"abc\"");
  EXPECT_EQ(error.file, "peaks.list");
  EXPECT_EQ(error.line, 12);
}

TEST(ReadError, LineZeroIsTheFileAsAWhole) {
  EXPECT_STREQ(ReadError("peaks.list", 0, "holds no peaks").what(), "peaks.list: holds no peaks");
}

}  // namespace
}  // namespace orvelle::formats
