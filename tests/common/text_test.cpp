/*
 * Checks the helpers that fit, trim and measure text, where a space is blank but a tab is not.
 */
#include "common/text.hpp"

#include <gtest/gtest.h>

namespace orvelle {
namespace {

TEST(Text, FitCutsOrPads) {
  EXPECT_EQ(fit_text("abcdef", 3), "abc");
  EXPECT_EQ(fit_text("ab", 4), "ab  ");
  EXPECT_EQ(fit_text("", 2), "  ");
}

TEST(Text, TrimsBlanksOnly) {
  EXPECT_EQ(trim_trailing("  a b  "), "  a b");
  EXPECT_EQ(trim_blanks("  a b  "), "a b");
  EXPECT_EQ(trim_blanks("\ta "), "\ta");
  EXPECT_EQ(trim_blanks("    "), "");
  // Positions count from 1, which leaves 0 to mean that all is blank.
  EXPECT_EQ(last_non_blank("ab  "), 2);
  EXPECT_EQ(last_non_blank("   "), 0);
}

}  // namespace
}  // namespace orvelle
