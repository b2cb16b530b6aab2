/*
 * Checks the writing of lines from Fortran-like format texts. A format is first parsed into a tree
 * of nodes, which then takes the items one by one as its data fields come up; blanks and quoted
 * texts use no item. The last tests cover texts that are refused and the functions for single
 * fields.
 */
#include "common/formatted_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvelle {
namespace {

struct FormatCase {
  const char* name;
  const char* format;
  std::vector<FormatValue> items;
  std::string line;
};

// Lets a failing case be reported by its name.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormattedLine : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormattedLine, WritesExactlyWhatTheFormatGives) {
  const FormatCase& c = GetParam();
  FormatNode program;
  ASSERT_TRUE(parse_format(c.format, program)) << c.format;
  EXPECT_EQ(format_line(program, c.items), c.line);
}

using V = std::vector<FormatValue>;

// A value that does not fit fills its field with stars and never widens it, so later columns stay
// in place: 1000 and -100 in two i3 fields give six stars. Texts are the exception in kind: they
// are cut to the width. In the nested case the group runs three times with one integer and two
// reals each, 9 items, which with the 3 outside it makes 12.
INSTANTIATE_TEST_SUITE_P(
    Notation, FormattedLine,
    ::testing::Values(
        FormatCase{"integer_right_aligned", "(i4,i4)", V{42LL, -123LL}, "  42-123"},
        FormatCase{"integer_too_wide", "(i3,i3)", V{1000LL, -100LL}, "******"},
        FormatCase{"fixed_rounded_and_right_aligned", "(f8.1,f8.1,f6.2)", V{12.34f, -0.06f, 3.14159f},
                   "    12.3    -0.1  3.14"},
        FormatCase{"fixed_zero", "(f8.1)", V{0.0f}, "     0.0"},
        FormatCase{"fixed_too_wide", "(f5.1,f8.1)", V{1000.0f, -123456.7f}, "*************"},
        FormatCase{"alpha_shorter_right_aligned_longer_cut", "(a6,a2,a)", V{std::string("ab"), std::string("abcd"),
                                                                              std::string("xyz")},
                   "    abab" "xyz"},
        FormatCase{"blanks_and_quoted_texts", "(3x,'Res',i2,x,'it''s')", V{7LL}, "   Res 7 it's"},
        FormatCase{"repeated_group", "(2(i2,'|'))", V{1LL, 2LL}, " 1| 2|"},
        FormatCase{"nested_repeat_groups", "(i4, a2,(3(i4,2f8.1)),a6)",
                   V{7LL, std::string("A"), 1LL, 1.5f, 2.5f, 12LL, 100.0f, -3.5f, -5LL, 0.0f, 8.0f,
                     std::string("GS")},
                   "   7 A   1     1.5     2.5  12   100.0    -3.5  -5     0.0     8.0    GS"},
        FormatCase{"final_table_row", "(i4,2x,i4,3x,i4,3x,i4,8x,i3)", V{25LL, 3LL, 10LL, 40LL, 1LL},
                   "  25     3     10     40          1"},
        FormatCase{"final_table_row_overflow", "(i4,2x,i4,3x,i4,3x,i4,8x,i3)", V{10000LL, -1000LL, 9999LL, -999LL, 1000LL},
                   "****  ****   9999   -999        ***"},
        // Output ends at the first data field left without an item; texts before it are written.
        FormatCase{"items_run_out", "(i4,'x',i4,'y')", V{1LL}, "   1x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormattedLine, RefusesTextsThatAreNoFormat) {
  FormatNode program;
  // In order: no parentheses, no closing one, an unknown letter, a real field without decimals, a
  // width of zero and an open quote.
  for (const char* bad : {"i4", "(i4", "(q4)", "(f8)", "(i0)", "('open)"}) {
    EXPECT_FALSE(parse_format(bad, program)) << bad;
  }
  // Given the format as text, a format that cannot be parsed yields an empty line.
  EXPECT_EQ(format_line("(q4)", V{1LL}), "");
}

TEST(FormattedLine, SingleFields) {
  EXPECT_EQ(format_integer(-5, 3), " -5");
  EXPECT_EQ(format_fixed(2.25f, 6, 3), " 2.250");
  // Ten thousand million with one decimal takes 13 characters, too many for 8.
  EXPECT_EQ(format_fixed(1.0e10f, 8, 1), "********");
  EXPECT_EQ(format_alpha("abc", 3), "abc");
  EXPECT_EQ(format_alpha("", 2), "  ");
}

}  // namespace
}  // namespace orvelle
