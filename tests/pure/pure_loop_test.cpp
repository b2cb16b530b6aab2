#include "pure/pure_loop.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/candidate_sets.hpp"

namespace orvelle {
namespace {

struct LuckyCase {
  int n_steps;
  int step;
  float ratio;  // rounded to six digits
};

// Member i's 2 x 2 matrix holds i, so a reordering shows which member went where.
Matrix<int> member_peaks(int i) {
  Matrix<int> peaks(2, 2);
  peaks(1, 1) = i;
  peaks(1, 2) = 100 + i;
  return peaks;
}

TEST(LuckyRatio, PeaksTwoStepsBeforeTheMiddleAndFallsSymmetrically) {
  const std::vector<LuckyCase> cases = {
      {1, 1, 0.40657f},
      {10, 1, 0.67032f},     {10, 2, 0.904837f},  {10, 3, 1.0f},         {10, 4, 0.904837f},
      {10, 5, 0.67032f},     {10, 6, 0.40657f},   {10, 7, 0.201897f},    {10, 8, 0.082085f},
      {10, 9, 0.0273237f},   {10, 10, 0.00744658f},
      {40, 8, 4.53999e-05f}, {40, 18, 1.0f},      {40, 28, 4.53999e-05f},
  };
  for (const LuckyCase& c : cases) {
    EXPECT_NEAR(LUCKY_RATIO(c.step, c.n_steps), c.ratio, c.ratio * 1e-5f) << c.n_steps << " steps, step " << c.step;
  }
}

TEST(LuckyRatio, IsExactlyZeroFarFromThePeak) {
  // exp(-12.1) at step 7 of 40 is still above zero, but below the cut of 0.00001.
  for (int step = 1; step <= 40; ++step) {
    if (step >= 8 && step <= 28) {
      EXPECT_GT(LUCKY_RATIO(step, 40), 0.0f) << step;
    } else {
      EXPECT_EQ(LUCKY_RATIO(step, 40), 0.0f) << step;
    }
  }
  // In a very long run the distance from the middle squares beyond 32 bits; the ratio stays 0
  // there and peaks as usual two steps before the middle.
  EXPECT_EQ(LUCKY_RATIO(1, 200000), 0.0f);
  EXPECT_EQ(LUCKY_RATIO(7, 200000), 0.0f);
  EXPECT_EQ(LUCKY_RATIO(99998, 200000), 1.0f);
}

TEST(PureFinalRanking, FrontsByNgScoreNuNbAndEachFrontByAscendingNb) {
  // Columns Ng, score, Nu, -Nb. Front 1 is (1, 2, 3, 6): 6 stays there only through its Nb = 0,
  // since 2 beats it in Ng, score and Nu. 4 is dominated by 1, 2 and 3, 5 by 2 and 6, so peeling
  // lists front 2 as (4, 5). By ascending Nb front 1 becomes (6, 2, 3, 1); in front 2 both have
  // Nb 5, and the sort of the two equal keys exchanges them.
  const std::vector<test::Counts> counts = {
      {10, 3, 0, 0},  // score 40
      {2, 1, 0, 9},   // score 9
      {5, 2, 0, 3},   // score 13
      {2, 5, 0, 0},   // score -80
      {1, 5, 0, 5},   // score -85
      {1, 0, 3, 5},   // score 6
  };
  const int m = static_cast<int>(counts.size());
  RUN run;
  run.parameters.group_size = m;
  CREATE_RUN_COLLECTIONS(m, m, 2, 2, run.collections);
  for (int i = 1; i <= m; ++i) {
    ASSIGNMENT& a = run.collections.GROUP(i);
    const test::Counts& k = counts[static_cast<std::size_t>(i - 1)];
    a.peaks = member_peaks(i);
    a.counts = k;
  }
  PURE_FINAL_RANKING(run);
  const std::vector<int> expected = {6, 2, 3, 1, 5, 4};
  for (int i = 1; i <= m; ++i) {
    const int source = expected[static_cast<std::size_t>(i - 1)];
    const ASSIGNMENT& a = run.collections.GROUP(i);
    const test::Counts& k = counts[static_cast<std::size_t>(source - 1)];
    EXPECT_EQ(a.peaks, member_peaks(source)) << "position " << i;
    EXPECT_EQ((std::vector<int>{a.counts.Ng, a.counts.Nb, a.counts.Ne, a.counts.Nu}),
              (std::vector<int>{k.Ng, k.Nb, k.Ne, k.Nu}))
        << i;
  }
  EXPECT_EQ(run.collections.pareto_order.values(), (std::vector<int>{1, 1, 1, 1, 2, 2}));
}

}  // namespace
}  // namespace orvelle
