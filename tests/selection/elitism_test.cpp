#include "selection/elitism.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tests/support/candidate_sets.hpp"

namespace orvelle {
namespace {

using test::CandidateSet;
using test::Counts;

void select(CandidateSet& s, int free_step_offset) {
  s.keep(ELITISM_CHOICE(s.pool, s.group_size, free_step_offset, s.n_candidates));
}

TEST(Elitism, GroupOfTwoKeepsBothOffspring) {
  // Fronts (1, 3, 4) and (2); the three members of front 1 all have distance 4.0, and the sort of
  // their equal keys puts members 2 and 3 (candidates 3 and 4) first.
  CandidateSet s(2, {{10, 0, 2, 20}, {5, 1, 3, 15}, {12, 0, 2, 18}, {8, 2, 1, 25}});
  select(s, -1);
  EXPECT_EQ(s.kept_sources(), (std::vector<int>{3, 4}));
  EXPECT_EQ(s.pareto_order.values(), (std::vector<int>{1, 1}));
  EXPECT_EQ(s.crowding_distance.values(), (std::vector<float>{4.0f, 4.0f}));
}

TEST(Elitism, FrontsThatExactlyFillAreKeptWholeInTheirOrder) {
  // Ng and Nu only: 2 and 7 form front 1; 2 frees 8 before 7 frees 3, so front 2 is listed (8, 3);
  // the four equal (0, 0) candidates of front 3 find no place. Nb is the same everywhere, so the
  // restricted ordering agrees.
  const Counts zero{0, 0, 0, 0};
  const std::vector<Counts> counts = {zero, {11, 0, 0, 1}, {0, 0, 0, 10}, zero,
                                      zero, zero,          {1, 0, 0, 11}, {10, 0, 0, 0}};
  for (const int offset : {-1, 0}) {
    CandidateSet s(4, counts);
    select(s, offset);
    EXPECT_EQ(s.kept_sources(), (std::vector<int>{2, 7, 8, 3})) << offset;
    EXPECT_EQ(s.pareto_order.values(), (std::vector<int>{1, 1, 2, 2})) << offset;
    EXPECT_EQ(s.crowding_distance.values(), (std::vector<float>{1, 1, 1, 1})) << offset;
  }
}

TEST(Elitism, OversizedFirstFrontKeepsTheLargestDistances) {
  // Ng + Nu = 11 for all six: one front. Ng sorted 0, 1, 3, 6, 10, 11 gives the distances
  // 2, 6/11, 10/11, 14/11, 10/11, 2 (Nu mirrors Ng; the constant Nb and Ne add nothing).
  // The two boundary candidates (2 and 5) and then candidate 4 are kept.
  CandidateSet s(3, {{3, 0, 0, 8}, {11, 0, 0, 0}, {1, 0, 0, 10}, {6, 0, 0, 5}, {0, 0, 0, 11}, {10, 0, 0, 1}});
  select(s, -1);
  EXPECT_EQ(s.kept_sources(), (std::vector<int>{2, 5, 4}));
  EXPECT_EQ(s.pareto_order.values(), (std::vector<int>{1, 1, 1}));
  const float seven_elevenths = 7.0f / 11.0f;
  EXPECT_EQ(s.crowding_distance.values(), (std::vector<float>{2.0f, 2.0f, seven_elevenths + seven_elevenths}));
}

TEST(Elitism, BadConnectionsOverrideOnlyAfterTheFreeSteps) {
  // Candidate 3 has the best Ng and Nu but Nb = 5; candidate 2 is poor but has Nb = 0 and is
  // dominated only by candidate 1.
  const std::vector<Counts> counts = {{10, 0, 0, 10}, {1, 0, 0, 1}, {20, 5, 0, 20}, {0, 6, 9, 0}};
  for (const int offset : {-5, -1}) {
    CandidateSet s(2, counts);
    select(s, offset);
    EXPECT_EQ(s.kept_sources(), (std::vector<int>{1, 3})) << offset;
    EXPECT_EQ(s.pareto_order.values(), (std::vector<int>{1, 1})) << offset;
  }
  for (const int offset : {0, 3}) {
    CandidateSet s(2, counts);
    select(s, offset);
    EXPECT_EQ(s.kept_sources(), (std::vector<int>{1, 2})) << offset;
    EXPECT_EQ(s.pareto_order.values(), (std::vector<int>{1, 2})) << offset;
    EXPECT_EQ(s.crowding_distance.values(), (std::vector<float>{1, 1})) << offset;
  }
}

// Whether candidate b beats candidate a under the ordering of the step: on every ranking column
// at least as good and not equal in all, with Nb first as an overriding restriction after the free
// steps.
bool outranks(const CandidateSet& s, int b, int a, bool restricted) {
  if (restricted && s.pool(b).Nb != s.pool(a).Nb) return s.pool(b).Nb < s.pool(a).Nb;
  std::vector<int> gains = {s.pool(b).Ng - s.pool(a).Ng, s.pool(b).Nu - s.pool(a).Nu, s.pool(a).Ne - s.pool(b).Ne};
  if (!restricted) gains.push_back(s.pool(a).Nb - s.pool(b).Nb);
  bool some_gain = false;
  for (const int g : gains) {
    if (g < 0) return false;
    some_gain = some_gain || g > 0;
  }
  return some_gain;
}

TEST(Elitism, RandomCandidatesAreKeptOnceAndNeverDropABetterOne) {
  std::mt19937 engine(7011u);
  auto draw = [&engine](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); };
  for (int trial = 0; trial < 300; ++trial) {
    const int m = draw(1, 6);
    const int n_candidates = draw(m, 2 * m);  // fewer than 2m when a collection ended early
    std::vector<Counts> counts;
    for (int c = 1; c <= n_candidates; ++c) counts.push_back({draw(0, 4), draw(0, 3), draw(0, 3), draw(0, 4)});
    const int offset = draw(-2, 2);
    const bool restricted = offset >= 0;
    CandidateSet s(m, counts);
    select(s, offset);
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ", m " << m << ", offset " << offset);

    ASSERT_TRUE(test::kept_are_distinct_candidates(s));
    if (restricted) {
      ASSERT_TRUE(test::fewer_bad_connections_kept_first(s));
    }
    const std::vector<int> kept = s.kept_sources();
    for (int c = 1; c <= n_candidates; ++c) {
      if (std::find(kept.begin(), kept.end(), c) != kept.end()) continue;
      for (const int a : kept) ASSERT_FALSE(outranks(s, c, a, restricted)) << "dropped " << c << " beats kept " << a;
    }
    for (int i = 1; i <= m; ++i) {
      ASSERT_GE(s.pareto_order(i), 1);
      if (i > 1) {
        ASSERT_GE(s.pareto_order(i), s.pareto_order(i - 1));
      }
    }
  }
}

}  // namespace
}  // namespace orvelle
