/*
 * Builds a console line item by item in one string. Each number brings its own lead of two
 * characters, and after_number_ remembers whether a following text needs a separating blank.
 */
#include "common/console_line.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace orvelle {

namespace {

void append_lead(std::string& line, bool negative) { line += negative ? " -" : "  "; }

// Decimal exponent of |x| once rounded to six significant digits.
int rounded_decimal_exponent(double magnitude) {
  // The exponent is read from the rounded text because rounding can raise it: 9.999996 prints as
  // 1.00000e+01, so it counts as 1, not 0.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.5e", magnitude);
  return std::atoi(std::strchr(buffer, 'e') + 1);
}

}  // namespace

std::string console_real_digits(float x) {
  const double magnitude = std::fabs(static_cast<double>(x));
  char buffer[64];
  if (magnitude == 0.0) return "0.00000";
  if (!std::isfinite(magnitude)) return std::isnan(magnitude) ? "NaN" : "Infinity";
  if (magnitude >= 0.1 && magnitude < 1000000.0) {
    // 0.8 has exponent -1 and gets 6 decimals, 0.800000; 123456 has exponent 5, gets none and ends
    // in a bare point.
    const int decimals = 5 - rounded_decimal_exponent(magnitude);
    if (decimals <= 0) {
      std::snprintf(buffer, sizeof buffer, "%.0f.", magnitude);
    } else {
      std::snprintf(buffer, sizeof buffer, "%.*f", decimals, magnitude);
    }
  } else {
    std::snprintf(buffer, sizeof buffer, "%.6E", magnitude);
  }
  return buffer;
}

ConsoleLine& ConsoleLine::text(std::string_view item) {
  if (after_number_) line_ += ' ';
  line_ += item;
  after_number_ = false;
  return *this;
}

char* put_console_integer(char* out, long long item) {
  out[0] = ' ';
  out[1] = item < 0 ? '-' : ' ';
  // The magnitude in unsigned arithmetic: the most negative value has no signed one.
  const auto bits = static_cast<unsigned long long>(item);
  return std::to_chars(out + 2, out + kWidestConsoleInteger, item < 0 ? 0ull - bits : bits).ptr;
}

ConsoleLine& ConsoleLine::integer(long long item) {
  char field[kWidestConsoleInteger];
  line_.append(field, put_console_integer(field, item));
  after_number_ = true;
  return *this;
}

ConsoleLine& ConsoleLine::real(float item) {
  // Negative zero gets no minus sign, matching the unsigned 0.00000 that console_real_digits
  // returns for it.
  append_lead(line_, std::signbit(item) && item != 0.0f);
  line_ += console_real_digits(item);
  after_number_ = true;
  return *this;
}

void write_line(std::ostream& out, const ConsoleLine& line) { out << line.str() << '\n'; }

}  // namespace orvelle
