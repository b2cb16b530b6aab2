#include "common/console_line.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace orvelle {
namespace {

TEST(ConsoleLine, LeadingBlankTextsAndNumbers) {
  // Texts follow each other directly; a text after a number gets one blank first; an integer is
  // led by two blanks, or by one blank and its minus sign.
  EXPECT_EQ(ConsoleLine().str(), " ");
  EXPECT_EQ(ConsoleLine().text("abc ").str(), " abc ");
  EXPECT_EQ(ConsoleLine().integer(5).integer(-3).text("x").text("y").integer(0).str(), "   5 -3 xy  0");
  EXPECT_EQ(ConsoleLine().text("a").integer(-2147483647 - 1).text("b").str(), " a -2147483648 b");
  EXPECT_EQ(ConsoleLine().integer(std::numeric_limits<long long>::min()).str(), "  -9223372036854775808");
}

TEST(ConsoleLine, SpectrumFileNameExample) {
  // One blank, Spectrum, the literal's blank, two blanks, 2, one blank, the literal (which
  // begins with a blank) and the name.
  const ConsoleLine line = ConsoleLine().text("Spectrum ").integer(2).text(" file name is: ").text("b.txt");
  EXPECT_EQ(line.str(), " Spectrum   2  file name is: b.txt");
}

TEST(ConsoleLine, LongLinesAreNotWrapped) {
  ConsoleLine line;
  for (int k = 0; k < 300; ++k) line.integer(7);
  std::ostringstream out;
  write_line(out, line);
  EXPECT_EQ(out.str().size(), 1u + 300u * 3u + 1u);
  EXPECT_EQ(out.str().find('\n'), out.str().size() - 1);
}

struct RealCase {
  float value;
  const char* digits;
};

void PrintTo(const RealCase& c, std::ostream* os) { *os << c.digits; }

class ConsoleReal : public ::testing::TestWithParam<RealCase> {};

TEST_P(ConsoleReal, SixSignificantDigits) {
  const RealCase& c = GetParam();
  EXPECT_EQ(console_real_digits(c.value), c.digits);
  EXPECT_EQ(ConsoleLine().real(c.value).str(), std::string("   ") + c.digits);
  EXPECT_EQ(ConsoleLine().real(-c.value).str(), std::string(c.value == 0.0f ? "   " : "  -") + c.digits);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ConsoleReal,
    ::testing::Values(
        RealCase{0.8f, "0.800000"}, RealCase{1.0f, "1.00000"}, RealCase{250.0f, "250.000"},
        RealCase{0.05f, "5.000000E-02"}, RealCase{123456.0f, "123456."},
        // The decimals follow from the value rounded to six digits.
        RealCase{9.999997f, "10.0000"}, RealCase{99999.95f, "100000."},
        // The range is tested on the float itself: 0.1f lies just above 0.1, its neighbour
        // below is outside; 1000000 is outside, the float below it is inside.
        RealCase{0.1f, "0.100000"}, RealCase{0.099999994f, "9.999999E-02"},
        RealCase{1000000.0f, "1.000000E+06"}, RealCase{999999.9375f, "1000000."},
        RealCase{3.4028235e38f, "3.402823E+38"}, RealCase{1.0e-10f, "1.000000E-10"},
        // Rounding works on the float's exact binary value, half to even on exact ties:
        // 0.3000005f is 0.30000048..., 123.4565f is 123.45649..., 2.000005f is 2.0000050...
        RealCase{0.3000005f, "0.300000"}, RealCase{123.4565f, "123.456"}, RealCase{2.000005f, "2.00001"},
        RealCase{12345.25f, "12345.2"}, RealCase{12345.75f, "12345.8"}, RealCase{999998.5f, "999998."},
        RealCase{999997.5f, "999998."},
        // The form chosen for zero, the same for -0.
        RealCase{0.0f, "0.00000"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ConsoleLine, NegativeZeroHasNoSign) {
  EXPECT_EQ(ConsoleLine().real(-0.0f).str(), ConsoleLine().real(0.0f).str());
}

TEST(ConsoleLine, TextAfterARealGetsABlank) {
  EXPECT_EQ(ConsoleLine().text("[").real(0.5f).text(",").real(1.0f).text("]").str(), " [  0.500000 ,  1.00000 ]");
}

}  // namespace
}  // namespace orvelle
