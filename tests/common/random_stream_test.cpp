/*
 * Pins the random stream to exact states and values, from the recurrence and the default state to
 * skipping ahead and the helpers that turn a draw into an index or a decision. A draw advances the
 * state by one step, so the tests set a seed first and then compare the state after a known number
 * of draws. Values are 24-bit integers scaled by a power of two, which a float holds exactly, so
 * they can be compared for equality.
 */
#include "common/random_stream.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace orvelle {
namespace {

// Values worked out from x = 69069 x + 1 (mod 2^32), value = (x >> 8) * 2^-24.
TEST(RandomStream, FollowsTheRecurrenceFromAKnownState) {
  RandomStream stream;
  stream.set(1);
  EXPECT_EQ(stream.next(), 269.0f * 0x1p-24f);  // x = 69070
  EXPECT_EQ(stream.state(), 69070u);
  // 69069 * 69070 + 1 = 4770595831, which less 2^32 is 475628535; shifted right by 8 bits that
  // gives 1857923.
  EXPECT_EQ(stream.next(), 1857923.0f * 0x1p-24f);  // x = 475628535
  EXPECT_EQ(stream.state(), 475628535u);
  EXPECT_EQ(stream.next(), 12802359.0f * 0x1p-24f);  // x = 3277404108, past 2^31
  EXPECT_EQ(stream.state(), 3277404108u);
}

TEST(RandomStream, ZeroSeedGivesTheDefaultState) {
  RandomStream stream;
  stream.set(0);
  EXPECT_EQ(stream.state(), 183608127u);
  EXPECT_EQ(stream.next(), 11274476.0f * 0x1p-24f);  // x = 2886265972
  stream.set(4294967295u);
  EXPECT_EQ(stream.state(), 4294967295u);
  // 69069 * (2^32 - 1) + 1 = -69068 (mod 2^32).
  stream.next();
  // The literal does not fit 32 bits, so the subtraction is done in a wider type and gives
  // 4294898228.
  EXPECT_EQ(stream.state(), 4294967296u - 69068u);
}

TEST(RandomStream, SkipLandsWhereThatManyDrawsWould) {
  for (const std::uint64_t count : {0ull, 1ull, 2ull, 3ull, 64ull, 1000ull, 123457ull}) {
    for (const std::uint32_t seed : {1u, 183608127u, 4294967295u}) {
      // Both streams start from the same seed; a count of 0 must leave it untouched.
      RandomStream stepped, skipped;
      stepped.set(seed);
      skipped.set(seed);
      for (std::uint64_t i = 0; i < count; ++i) stepped.next();
      skipped.skip(count);
      EXPECT_EQ(skipped.state(), stepped.state()) << count << " draws from " << seed;
    }
  }
}

TEST(RandomStream, SetSeedsTheStreamAndZeroTakesTheDefaultState) {
  RandomStream random;
  random.set(0);
  EXPECT_EQ(random.state(), 183608127u);
  random.set(1);
  EXPECT_EQ(random.next(), 269.0f * 0x1p-24f);
  EXPECT_EQ(random.next(), 1857923.0f * 0x1p-24f);
}

TEST(RandomStream, SeedMagnitudeWithoutOverflow) {
  // Written as a difference because 2147483648 does not fit an int, which is also why the
  // magnitude has to be unsigned.
  EXPECT_EQ(seed_magnitude(-2147483647 - 1), 2147483648u);
  EXPECT_EQ(seed_magnitude(-5), 5u);
  EXPECT_EQ(seed_magnitude(0), 0u);
  EXPECT_EQ(seed_magnitude(2147483647), 2147483647u);
}

TEST(RandomStream, RandomIndexIsOnePlusTheTruncatedSinglePrecisionProduct) {
  const float largest = 16777215.0f * 0x1p-24f;  // the largest value a stream gives
  EXPECT_EQ(index_from_draw(0.0f, 7), 1);
  // The product rounds to about 6.9999995, still below 7, so it truncates to 6 and the index stays
  // within 1 to 7.
  EXPECT_EQ(index_from_draw(largest, 7), 7);
  EXPECT_EQ(index_from_draw(0.25f, 4), 2);  // exactly on a boundary
  EXPECT_EQ(index_from_draw(largest, 1), 1);
  // 13981013 * 2^-24 * 6 is 4.99999988 exactly, but 5.0 in single precision.
  EXPECT_EQ(index_from_draw(13981013.0f * 0x1p-24f, 6), 6);

  // One draw per index: from state 1 the draws are 0.000016, 0.110741, 0.763080.
  RandomStream random;
  random.set(1);
  // Times 10 the draws are about 0.00016, 1.107 and 7.631; truncated and raised by one they give
  // 1, 2 and 8.
  EXPECT_EQ(random_index(random, 10), 1);
  EXPECT_EQ(random_index(random, 10), 2);
  EXPECT_EQ(random_index(random, 10), 8);
  EXPECT_EQ(random.state(), 3277404108u);
}

TEST(RandomStream, ProbabilityTestAppliesOnlyBelowTheRate) {
  // The draw from state 1 is 269 * 2^-24. The comparison is strict, so a rate of 0 never applies.
  const struct {
    float rate;
    bool applies;
  } cases[] = {{269.0f * 0x1p-24f, false} /* equal to the draw */, {270.0f * 0x1p-24f, true}, {0.0f, false}};
  for (const auto& c : cases) {
    RandomStream random;
    random.set(1);
    EXPECT_EQ(probability_test(random, c.rate), c.applies) << c.rate;
  }
}

}  // namespace
}  // namespace orvelle
