/*
 * Tests a selection that replaces one objective by a blend of normalised score and random draws,
 * and the function that computes this blend. Expected draws are read ahead from a copy of the
 * random stream, which lets the tests predict the blended values and also check how many draws
 * were used. Selection itself goes through a candidate set: the choice is computed from its pool,
 * applied to it, and the kept candidates are then inspected. The last test replaces fixed cases by
 * random ones and checks general rules.
 */
#include "pure/pure_elitism.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "common/random_stream.hpp"
#include "selection/elitism.hpp"
#include "tests/support/candidate_sets.hpp"

namespace orvelle {
namespace {

using test::CandidateSet;
using test::Counts;

// The next n draws of a stream, read from a copy of it, and that copy's state after them.
struct Draws {
  std::vector<float> values;
  std::uint32_t state_after = 0;
};

// The copy is advanced, not the caller's stream, so the code under test still sees the same n
// values. Its final state equals state_after only if it consumed as many draws.
Draws next_draws(const RandomStream& random, int n) {
  RandomStream copy = random;
  Draws d;
  for (int i = 0; i < n; ++i) d.values.push_back(copy.next());
  d.state_after = copy.state();
  return d;
}

Array<int> scores(const std::vector<int>& values) {
  Array<int> a(static_cast<int>(values.size()));
  // Array counts from 1 and the vector from 0, hence the shift by one.
  for (int i = 1; i <= a.size(); ++i) a(i) = values[static_cast<std::size_t>(i - 1)];
  return a;
}

TEST(MixedObjectives, RatioZeroGivesTheNormalisedScore) {
  RandomStream random;
  random.set(4242u);
  const Draws draws = next_draws(random, 3);
  Array<float> mixed(3);
  MIXED_OBJECTIVES(scores({10, -20, 5}), 3, 0.0f, random, mixed);
  // Scores are divided by the largest absolute value, here 20: 10 / 20 = 0.5 and -20 / 20 = -1.
  // These quotients are exact in binary, so exact comparison works.
  EXPECT_EQ(mixed.values(), (std::vector<float>{0.5f, -1.0f, 0.25f}));
  EXPECT_EQ(random.state(), draws.state_after) << "the draws are made at ratio 0 too";
}

TEST(MixedObjectives, BlendsOneDrawPerCandidateWithTheScore) {
  const std::vector<int> score = {10, -20, 5, 0, 17};
  for (const float ratio : {0.0f, 0.25f, 0.6f, 1.0f}) {
    RandomStream random;
    random.set(99u);
    const Draws draws = next_draws(random, 5);
    Array<float> mixed(5);
    MIXED_OBJECTIVES(scores(score), 5, ratio, random, mixed);
    EXPECT_EQ(random.state(), draws.state_after) << ratio;
    const float weight_of_score = 1.0f - ratio;
    for (int c = 1; c <= 5; ++c) {
      const float normalised = static_cast<float>(score[c - 1]) / 20.0f;
      const float r = draws.values[static_cast<std::size_t>(c - 1)];
      // Compared exactly, so the expected value has to be formed in float with the same roundings.
      // At ratio 0.25 a score of 10 gives 0.25 * r + 0.5 * 0.75.
      EXPECT_EQ(mixed(c), ratio * r + normalised * weight_of_score) << "ratio " << ratio << ", candidate " << c;
      if (ratio == 1.0f) {
        EXPECT_EQ(mixed(c), r) << "pure chance at ratio 1";
      }
    }
  }
}

// The largest absolute score is 0 here and can't serve as divisor; the score's share must be 0,
// not NaN, which leaves ratio times the draw.
TEST(MixedObjectives, AllScoresZeroGiveNormalisedScoreZero) {
  for (const float ratio : {0.0f, 0.5f}) {
    RandomStream random;
    random.set(7u);
    const Draws draws = next_draws(random, 4);
    Array<float> mixed(4);
    MIXED_OBJECTIVES(scores({0, 0, 0, 0}), 4, ratio, random, mixed);
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(mixed(c), ratio * draws.values[static_cast<std::size_t>(c - 1)]) << ratio;
  }
}

void pure_select(CandidateSet& s, int free_step_offset, float lucky_ratio, RandomStream& random) {
  s.keep(PURE_ELITISM_CHOICE(s.pool, s.group_size, free_step_offset, lucky_ratio, s.n_candidates, random));
}

TEST(PureElitism, ScoreTakesThePlaceOfEdges) {
  // Candidate 1 has one more Ng and Nu than candidate 2 and Ne edges more; by Ng, Nu, -Nb, -Ne the
  // two are incomparable, and the hybrid selection keeps candidate 2 on the tie. Here the score
  // difference 11 - 3 Ne decides: with Ne = 3 candidate 1 dominates and stands alone in front 1;
  // with Ne = 4 the two are incomparable again and the tie keeps candidate 2.
  struct Case {
    int Ne;
    int kept;
  };
  // The score difference is 11 - 9 = 2 for Ne = 3 and 11 - 12 = -1 for Ne = 4, so its sign flips
  // between the two cases.
  for (const Case c : {Case{3, 1}, Case{4, 2}}) {
    const std::vector<Counts> counts = {{5, 0, c.Ne, 5}, {4, 0, 0, 4}};
    CandidateSet hybrid(1, counts);
    hybrid.keep(ELITISM_CHOICE(hybrid.pool, 1, -1, 2));
    EXPECT_EQ(hybrid.kept_sources(), (std::vector<int>{2})) << c.Ne;
    for (const int offset : {-1, 0}) {
      CandidateSet s(1, counts);
      // No seed is needed: at ratio 0 the draws carry no weight in the result.
      RandomStream random;
      pure_select(s, offset, 0.0f, random);
      EXPECT_EQ(s.kept_sources(), (std::vector<int>{c.kept})) << "Ne " << c.Ne << ", offset " << offset;
      EXPECT_EQ(s.pareto_order(1), 1) << "Ne " << c.Ne << ", offset " << offset;
      EXPECT_EQ(s.crowding_distance(1), 1.0f) << "Ne " << c.Ne << ", offset " << offset;
    }
  }
}

TEST(PureElitism, DrawsTwiceTheGroupSizeWhateverTheRatio) {
  const std::vector<Counts> counts = {{3, 1, 0, 2}, {1, 0, 4, 6}, {5, 2, 1, 1},
                                      {0, 0, 0, 0}, {2, 2, 2, 2}, {6, 1, 3, 0}};
  for (const float ratio : {0.0f, 0.4f, 1.0f}) {
    for (const int offset : {-1, 0}) {
      RandomStream random;
      random.set(31337u);
      // Six draws, one for each of the 2 * 3 candidates in the pool.
      const Draws draws = next_draws(random, 6);
      CandidateSet s(3, counts);
      pure_select(s, offset, ratio, random);
      EXPECT_EQ(random.state(), draws.state_after) << "ratio " << ratio << ", offset " << offset;
    }
  }
}

TEST(PureElitism, AtRatioOneTheLargerDrawWinsBetweenEqualCounts) {
  // With equal counts the mixed objective alone separates the two candidates; on equal rows the
  // tie would go to candidate 2 whatever the draws.
  bool kept_first = false, kept_second = false;
  for (std::uint32_t k = 1; k <= 12; ++k) {
    // The unsigned product wraps modulo 2^32, and since the multiplier is odd, the twelve seeds
    // are distinct.
    const std::uint32_t seed = k * 2654435761u;  // spread over the whole state range
    RandomStream random;
    random.set(seed);
    const Draws draws = next_draws(random, 2);
    // With equal draws there is no larger one to expect, so the seed is passed over.
    if (draws.values[0] == draws.values[1]) continue;
    const int larger = draws.values[0] > draws.values[1] ? 1 : 2;
    CandidateSet s(1, {{4, 1, 2, 3}, {4, 1, 2, 3}});
    pure_select(s, -1, 1.0f, random);
    EXPECT_EQ(s.kept_sources(), (std::vector<int>{larger})) << "seed " << seed;
    EXPECT_EQ(s.pareto_order(1), 1) << "seed " << seed;
    (larger == 1 ? kept_first : kept_second) = true;
  }
  // Without this, a selection that keeps the same position each time could pass if the seeds
  // happened to favour it.
  EXPECT_TRUE(kept_first && kept_second) << "the seeds should exercise both outcomes";
}

TEST(PureElitism, BadConnectionsStillOverrideChanceAfterTheFreeSteps) {
  std::mt19937 engine(5150u);
  auto draw = [&engine](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); };
  RandomStream random;
  random.set(2718u);
  for (int trial = 0; trial < 300; ++trial) {
    const int m = draw(1, 6);
    std::vector<Counts> counts;
    // Values in a braced list are evaluated from left to right, so the engine's numbers go to the
    // fields in a fixed order.
    for (int c = 1; c <= 2 * m; ++c) counts.push_back({draw(0, 4), draw(0, 3), draw(0, 3), draw(0, 4)});
    const int offset = draw(-2, 2);
    const float ratio = static_cast<float>(draw(0, 4)) / 4.0f;
    CandidateSet s(m, counts);
    pure_select(s, offset, ratio, random);
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ", m " << m << ", offset " << offset << ", ratio "
                                      << ratio);
    ASSERT_TRUE(test::kept_are_distinct_candidates(s));
    // The rule on bad connections is checked only from offset 0 upwards; with a negative offset,
    // chance and the other objectives may keep a candidate with more of them.
    if (offset >= 0) {
      ASSERT_TRUE(test::fewer_bad_connections_kept_first(s));
    }
    // Infinity would be the usual crowding distance at the ends of a front, but here each kept
    // member must have a finite one.
    for (int i = 1; i <= m; ++i) ASSERT_TRUE(std::isfinite(s.crowding_distance(i)));
  }
}

}  // namespace
}  // namespace orvelle
