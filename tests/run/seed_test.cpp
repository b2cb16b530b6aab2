/*
 * Feeds typed seeds to READ_SEED through string streams and checks the reported seed, the state of
 * the random stream and the stop record. A nonzero seed keeps its sign in the report while the
 * stream starts from its magnitude; zero is replaced by a sum taken from the clock; text that is
 * not an integer ends in a read error.
 */
#include "run/seed.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/clock.hpp"
#include "common/console_line.hpp"
#include "common/random_stream.hpp"
#include "tests/support/random_model.hpp"

namespace orvelle {
namespace {

struct SeedCase {
  const char* typed;
  int seed;
  std::uint32_t state;
};

TEST(ReadSeed, SeedsTheStreamWithTheMagnitude) {
  // The magnitude of INT_MIN is 2147483648, one more than an int can hold, so the expected state
  // is unsigned.
  const std::vector<SeedCase> cases = {
      {"5", 5, 5u}, {"-5", -5, 5u}, {"-2147483648", INT_MIN, 2147483648u}, {"2147483647", INT_MAX, 2147483647u}};
  for (const SeedCase& c : cases) {
    SCOPED_TRACE(c.typed);
    std::istringstream console(std::string(c.typed) + "\n");
    std::ostringstream out;
    int seed = 0;
    RandomStream random;
    Stop stop;
    ASSERT_TRUE(READ_SEED(console, out, seed, random, stop));
    EXPECT_EQ(seed, c.seed) << "reported as typed";
    EXPECT_EQ(random.state(), c.state);
    const std::string report = ConsoleLine().text("random seed is: ").integer(c.seed).str() + "\n";
    EXPECT_TRUE(out.str().ends_with(report)) << out.str();
  }
}

TEST(ReadSeed, ZeroTakesTheSumOfTheClockFields) {
  // The clock is read on both sides of the call because a second may pass during it. The sum can
  // also fall, from 89 at 10:20:59 to 31 at 10:21:00, so the seed is compared with each reading
  // and not with a range.
  const TimeOfDay before = ITIME();
  std::istringstream console("0\n");
  std::ostringstream out;
  int seed = -1;
  RandomStream random;
  Stop stop;
  ASSERT_TRUE(READ_SEED(console, out, seed, random, stop));
  const TimeOfDay after = ITIME();
  const int sum_before = before.hour + before.minute + before.second;
  const int sum_after = after.hour + after.minute + after.second;
  EXPECT_TRUE(seed == sum_before || seed == sum_after) << seed;
  // At 00:00:00 the sum is 0 and the stream starts from its fixed state.
  EXPECT_EQ(random.state(), seed == 0 ? 183608127u : static_cast<std::uint32_t>(seed));
}

TEST(ReadSeed, NonIntegerIsAReadError) {
  // "1.5" starts with a valid integer but must be refused as a whole, and the empty text stands
  // for input that ends before a seed is typed.
  for (const char* typed : {"abc", "1.5", ""}) {
    SCOPED_TRACE(typed);
    std::istringstream console(typed);
    std::ostringstream out;
    int seed = 0;
    RandomStream random;
    Stop stop;
    EXPECT_FALSE(READ_SEED(console, out, seed, random, stop));
    EXPECT_EQ(stop.status, EXIT_READ_ERROR);
    EXPECT_FALSE(stop.error_text.empty());
  }
}

}  // namespace
}  // namespace orvelle
