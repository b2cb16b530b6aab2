#include "selection/objective_rows.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace orvelle {
namespace {

std::vector<float> values_of(const ObjectiveRow& row) {
  return std::vector<float>(row.values.begin(), row.values.begin() + row.size);
}

// Each ranking's columns, worked out by hand for Ng 3, Nb 1, Ne 2, Nu 5 (score 30 - 20 - 6 + 5 = 9)
// with a mixed objective of 0.25 and an anneal figure of -7.5.
TEST(ObjectiveRows, EachRankingTakesItsColumnsInItsOrder) {
  const Counts counts{3, 1, 2, 5};
  const struct {
    const char* ranking;
    ObjectiveRow row;
    std::vector<float> expected;
  } cases[] = {
      {"hybrid search", hybrid_search_row(counts), {3, 5, -1, -2}},
      {"hybrid after the free steps", hybrid_restricted_row(counts), {3, 5, -2}},
      {"pure start and hybrid final", score_row(counts), {3, 5, -1, 9}},
      {"pure search", pure_search_row(counts, 0.25f), {3, 5, -1, 0.25f}},
      {"pure after the free steps", pure_restricted_row(counts, 0.25f), {3, 5, 0.25f}},
      {"pure final", pure_final_row(counts), {3, 9, 5, -1}},
      {"anneal final", anneal_final_row(counts, -7.5), {3, 5, -1, -7.5f}},
  };
  for (const auto& c : cases) EXPECT_EQ(values_of(c.row), c.expected) << c.ranking;
}

TEST(Score, TheThreeArithmeticTypesAgreeOnWorkedValues) {
  const struct {
    Counts counts;
    int score;
  } cases[] = {{{3, 1, 2, 5}, 9}, {{0, 0, 0, 0}, 0}, {{0, 4, 7, 0}, -101}, {{120, 3, 40, 200}, 1220}};
  for (const auto& c : cases) {
    EXPECT_EQ(integer_score(c.counts), c.score);
    EXPECT_EQ(single_score(c.counts), static_cast<float>(c.score));
    EXPECT_EQ(double_score(c.counts), static_cast<double>(c.score));
  }
  // In single precision each product is rounded before the sum: 10 x 16777217 is 167772170 in
  // integers but 167772160 once 16777217 has become 16777216.0f.
  EXPECT_EQ(single_score(Counts{16777217, 0, 0, 0}), 167772160.0f);
  EXPECT_EQ(double_score(Counts{16777217, 0, 0, 0}), 167772170.0);
}

}  // namespace
}  // namespace orvelle
