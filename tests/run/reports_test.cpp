/*
 * Compares the text and order that the reporting functions produce with exact expected values. The
 * range, table and clock tests write to a string stream and match it blank for blank. The ranking
 * tests feed objectives and keys to FINAL_RANKING and read back the reordered group, its counts
 * and its Pareto orders.
 */
#include "run/reports.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/run_fixture.hpp"

namespace orvelle {
namespace {

using namespace test;

TEST(RangeReport, SmallestAndLargestOfEachCount) {
  // Each row is one member and each column one count, so the good range comes from 4, 1 and 9.
  const RUN_COLLECTIONS c = group_with_counts({{4, 0, 7, 10}, {1, 3, 2, 12}, {9, 1, 5, 11}});
  std::ostringstream out;
  RANGE_REPORT(out, c.GROUP, 3);
  EXPECT_EQ(out.str(),
            " number of good connections range: [  1 ,   9 ]\n"
            " number of bad connections range: [  0 ,   3 ]\n"
            " number of edges range: [  2 ,   7 ]\n"
            " number of used peaks range: [  10 ,   12 ]\n");
}

// With no member to narrow it, each range shows the largest int as its minimum and the smallest
// int as its maximum.
TEST(RangeReport, EmptyGroupShowsTheIntegerLimits) {
  const Array<ASSIGNMENT> empty;
  std::ostringstream out;
  RANGE_REPORT(out, empty, 0);
  // ", " keeps its own blank and a negative number is led by one blank and its sign.
  const std::string range = "[  2147483647 ,  -2147483648 ]\n";
  EXPECT_EQ(out.str(), " number of good connections range: " + range + " number of bad connections range: " + range +
                           " number of edges range: " + range + " number of used peaks range: " + range);
}

struct RankingCase {
  const char* name;
  std::vector<std::vector<float>> rows;  // four objectives per member
  std::vector<float> keys;
  std::vector<int> order;   // members in the final order
  std::vector<int> fronts;  // Pareto order of each final position
};

// Larger objectives are better. In the first case member 2 dominates 3 and member 1 dominates 4.
// Keys 5 and 1 turn front 1 into (2, 1), and keys 2 and 7 leave front 2 as (4, 3).
TEST(FinalRanking, FrontsFirstThenAscendingKeyInTheSortsOrder) {
  const RankingCase cases[] = {
      // Front 1 is (1, 2), front 2 is discovered as (4, 3); each front is then sorted by key.
      {"fronts in order, keys ascending within each",
       {{10, 0, 0, 0}, {0, 10, 0, 0}, {-1, 9, 0, 0}, {9, -1, 0, 0}},
       {5, 1, 7, 2},
       {2, 1, 4, 3},
       {1, 1, 2, 2}},
      {"a front of one comes first whatever its key", {{1, 0, 0, 0}, {5, 0, 0, 0}}, {1, 100}, {2, 1}, {1, 2}},
      // Equal rows form one front listed 1, 2, 3(, 4); equal keys come out as the sort leaves
      // them: (2, 2, 2) gives 2, 3, 1 and (1, 1, 0, 1) gives 3, 4, 1, 2, not the stable 3, 1, 2, 4.
      {"equal keys, three", {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}, {2, 2, 2}, {2, 3, 1}, {1, 1, 1}},
      {"equal keys, not stable",
       {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
       {1, 1, 0, 1},
       {3, 4, 1, 2},
       {1, 1, 1, 1}},
  };
  for (const RankingCase& rc : cases) {
    const int m = static_cast<int>(rc.rows.size());
    std::vector<Counts> counts;
    // The counts encode the member's number, so member 3 carries 3, 30, 300 and 3000 and a mix-up
    // shows after sorting.
    for (int g = 1; g <= m; ++g) counts.push_back({g, 10 * g, 100 * g, 1000 * g});
    RUN_COLLECTIONS c = group_with_counts(counts);
    Matrix<float> objectives(m, 4);
    Array<float> keys(m);
    for (int g = 1; g <= m; ++g) {
      for (int k = 1; k <= 4; ++k)
        objectives(g, k) = rc.rows[static_cast<std::size_t>(g - 1)][static_cast<std::size_t>(k - 1)];
      keys(g) = rc.keys[static_cast<std::size_t>(g - 1)];
    }
    FINAL_RANKING(objectives, keys, m, c);
    EXPECT_EQ(member_order(c, m), rc.order) << rc.name;
    EXPECT_EQ(c.pareto_order.values(), rc.fronts) << rc.name;
    for (int i = 1; i <= m; ++i) {
      // peaks(1, 1) gives the member's number before ranking, which tells the counts that must
      // have moved with it.
      const int g = c.GROUP(i).peaks(1, 1);
      EXPECT_EQ(c.GROUP(i).counts, (Counts{g, 10 * g, 100 * g, 1000 * g})) << rc.name << ": counts travel along";
    }
  }
}

TEST(FinalTable, HeaderAndFixedWidthRowsWithAsterisksOnOverflow) {
  // The counts have four places and the Pareto order three. -999 and 9999 just fill their fields,
  // while 10000, -1000 and an order of 1000 need one more and become asterisks.
  RUN_COLLECTIONS c = group_with_counts({{12, 3, 0, 25}, {10000, -1000, -999, 9999}, {0, 0, 0, 0}});
  c.pareto_order(1) = 1;
  c.pareto_order(2) = 1000;
  c.pareto_order(3) = 999;
  std::ostringstream out;
  FINAL_TABLE(out, c, 3);
  const std::string gap2 = "  ", gap3 = "   ", gap8 = "        ";
  EXPECT_EQ(out.str(),
            " --------- final results ------------\n"
            " Ng,    Nb,    Ne,    Nu,    Pareto order\n" +
                ("  12" + gap2 + "   3" + gap3 + "   0" + gap3 + "  25" + gap8 + "  1\n") +
                ("****" + gap2 + "****" + gap3 + "-999" + gap3 + "9999" + gap8 + "***\n") +
                ("   0" + gap2 + "   0" + gap3 + "   0" + gap3 + "   0" + gap8 + "999\n"));
}

TEST(ClockLines, StartStopAndCostTime) {
  std::ostringstream out;
  write_clock_line(out, "Stop at: ", {23, 5, 9});
  EXPECT_EQ(out.str(), " Stop at:   23 :  5 :  9\n");

  // In the second case 1:02:03 is 3723 s and 3:04:01 is 11041 s; the difference of 7318 s is 2 h,
  // 1 min and 58 s. Equal times give zero, not a full day.
  struct Case {
    TimeOfDay start, stop;
    const char* parts;
  } const cases[] = {
      {{10, 0, 0}, {10, 0, 0}, "  0  hours   0  minutes   0  seconds."},
      {{1, 2, 3}, {3, 4, 1}, "  2  hours   1  minutes   58  seconds."},
      // Past midnight the elapsed time gains a day instead of going negative.
      {{23, 59, 50}, {0, 0, 20}, "  0  hours   0  minutes   30  seconds."},
      {{12, 0, 0}, {11, 59, 59}, "  23  hours   59  minutes   59  seconds."},
  };
  for (const Case& c : cases) {
    std::ostringstream cost;
    write_cost_line(cost, c.start, c.stop);
    EXPECT_EQ(cost.str(), std::string(" Cost time: ") + c.parts + "\n");
  }
}

}  // namespace
}  // namespace orvelle
