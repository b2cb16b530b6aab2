/*
 * Checks the sort, its partition step and the crowding distances of one front. QSORTC orders keys
 * ascending and moves a companion index with each key, and CROWD_DIST turns such an order into
 * distances for each objective. The sort is not stable, yet the exact order of equal keys is
 * pinned, because it decides which of several tied rows counts as a boundary and so changes the
 * distances. Random keys are checked by properties alone.
 */
#include "selection/crowding.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/candidate_sets.hpp"

namespace orvelle {
namespace {

using test::objective_matrix;
using test::Rows;

// Companions count from 1, so after a sort each one tells the original position of its key.
std::vector<int> first_n(int n) {
  std::vector<int> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i + 1;
  return v;
}

struct SortCase {
  std::string name;
  std::vector<float> keys;
  std::vector<float> sorted;
  std::vector<int> companions;  // after the sort, starting from 1, 2, ..., n
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class KeySort : public ::testing::TestWithParam<SortCase> {};

// For keys 3, 1, 2, 1 the partition step gives 1, 1, 2, 3 with companions 4, 2, 3, 1 and marker 4.
// Sorting the three keys before the marker swaps the equal 1s, which ends in 2, 4, 3, 1.
TEST_P(KeySort, SortsKeysAndCarriesCompanions) {
  const SortCase& c = GetParam();
  std::vector<float> keys = c.keys;
  std::vector<int> companions = first_n(static_cast<int>(keys.size()));
  QSORTC(keys.data(), companions.data(), static_cast<int>(keys.size()));
  EXPECT_EQ(keys, c.sorted);
  EXPECT_EQ(companions, c.companions);
}

INSTANTIATE_TEST_SUITE_P(
    Qsortc, KeySort,
    ::testing::Values(SortCase{"TwoEqualSmallest", {3, 1, 2, 1}, {1, 1, 2, 3}, {2, 4, 3, 1}},
                      SortCase{"AllEqual", {2, 2, 2}, {2, 2, 2}, {2, 3, 1}},
                      SortCase{"EqualPivots", {1, 1, 0, 1}, {0, 1, 1, 1}, {3, 4, 1, 2}},
                      SortCase{"TwoPairs", {5, 3, 5, 1, 3}, {1, 3, 3, 5, 5}, {4, 2, 5, 1, 3}},
                      SortCase{"AlreadySorted", {-2, 0, 1.5f, 4, 9}, {-2, 0, 1.5f, 4, 9}, {1, 2, 3, 4, 5}},
                      SortCase{"Descending", {4, 3, 2, 1}, {1, 2, 3, 4}, {4, 3, 2, 1}}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return info.param.name; });

// The arrays hold three unsorted keys while n is 0 or 1, so any access that moved a key beyond the
// given length would be seen.
TEST(Qsortc, SectionsOfNoneOrOneKeyStayAsTheyAre) {
  for (const int n : {0, 1}) {
    std::vector<float> keys = {5, 1, 0};
    std::vector<int> companions = {7, 8, 9};
    QSORTC(keys.data(), companions.data(), n);
    EXPECT_EQ(keys, (std::vector<float>{5, 1, 0})) << n;
    EXPECT_EQ(companions, (std::vector<int>{7, 8, 9})) << n;
  }
}

// The keys after the section are the smallest of all; they would move to the front if the sort
// went past its fourth key.
TEST(Qsortc, OnlyTheHandedSectionIsSorted) {
  std::vector<float> keys = {3, 1, 2, 1, -7, -8};
  std::vector<int> companions = {1, 2, 3, 4, 5, 6};
  QSORTC(keys.data(), companions.data(), 4);
  EXPECT_EQ(keys, (std::vector<float>{1, 1, 2, 3, -7, -8}));
  EXPECT_EQ(companions, (std::vector<int>{2, 4, 3, 1, 5, 6}));
}

// Standard distributions may draw different values in different libraries, so no fixed result is
// expected. The keys must ascend, the companions must still be a permutation of 1 to n, and each
// must point to the original place of an equal key.
TEST(Qsortc, RandomKeysComeOutAscendingWithTheirCompanions) {
  std::mt19937 engine(20240611u);
  for (int trial = 0; trial < 200; ++trial) {
    const int n = std::uniform_int_distribution<int>(2, 40)(engine);
    std::uniform_int_distribution<int> value(-5, 5);  // narrow, so that keys repeat
    std::vector<float> original(static_cast<std::size_t>(n));
    for (float& k : original) k = static_cast<float>(value(engine)) * 0.5f;
    std::vector<float> keys = original;
    std::vector<int> companions = first_n(n);
    QSORTC(keys.data(), companions.data(), n);
    ASSERT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    std::vector<int> seen = companions;
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen, first_n(n));
    for (int j = 0; j < n; ++j) {
      ASSERT_EQ(keys[static_cast<std::size_t>(j)], original[static_cast<std::size_t>(companions[j] - 1)]);
    }
  }
}

struct PartitionCase {
  std::vector<float> keys;
  std::vector<float> after;
  std::vector<int> companions;
  int marker;
};

// The first key is the pivot. Keys before the marker are not above it and keys from the marker on
// are not below it: 5, 3, 5, 1, 3 becomes 3, 3, 1 and 5, 5 with marker 4. Neither part need be
// sorted yet.
TEST(Partition, OneStepAroundTheFirstKey) {
  const std::vector<PartitionCase> cases = {
      // The scans cross (i > j): the marker is i.
      {{3, 1, 2, 1}, {1, 1, 2, 3}, {4, 2, 3, 1}, 4},
      {{5, 3, 5, 1, 3}, {3, 3, 1, 5, 5}, {5, 2, 4, 3, 1}, 4},
      {{1, 1, 0, 1}, {1, 0, 1, 1}, {4, 3, 2, 1}, 3},
      // The scans meet (i = j): the marker is i + 1.
      {{2, 2, 2}, {2, 2, 2}, {3, 2, 1}, 3},
      {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, 2},
  };
  for (const PartitionCase& c : cases) {
    std::vector<float> keys = c.keys;
    std::vector<int> companions = first_n(static_cast<int>(keys.size()));
    int marker = 0;
    PARTITION(keys.data(), companions.data(), static_cast<int>(keys.size()), marker);
    EXPECT_EQ(keys, c.after) << ::testing::PrintToString(c.keys);
    EXPECT_EQ(companions, c.companions) << ::testing::PrintToString(c.keys);
    EXPECT_EQ(marker, c.marker) << ::testing::PrintToString(c.keys);
  }
}

struct CrowdingCase {
  std::string name;
  Rows rows;
  std::vector<float> crowding;  // exact single-precision values
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CrowdingCase& c, std::ostream* os) { *os << c.name; }

class Crowding : public ::testing::TestWithParam<CrowdingCase> {};

TEST_P(Crowding, DistancesOfOneFront) {
  const CrowdingCase& c = GetParam();
  const int n = static_cast<int>(c.rows.size());
  const int n_objectives = static_cast<int>(c.rows.front().size());
  // The starting value of -3 cannot be a distance, so it exposes entries that were left unset or
  // merely added to.
  Array<float> crowding(n, -3.0f);
  CROWD_DIST(objective_matrix(c.rows, n_objectives), n_objectives, n, crowding);
  EXPECT_EQ(crowding.values(), c.crowding);
}

// The comparison is exact, so expected values are built from the same single-precision fractions,
// added in the order of the objectives.
constexpr float kThird = 1.0f / 3.0f;
constexpr float kTwoThirds = 2.0f / 3.0f;

// In each objective the first and last sorted rows get 1, and a row between them gets the gap
// between its neighbours divided by the range. In TwoObjectives, row 3 has neighbours 1 and 2 in
// the first objective, (2 - 1) / 3, and 1 and 3 in the second, (3 - 1) / 3, which add up to 1/3 +
// 2/3.
INSTANTIATE_TEST_SUITE_P(
    CrowdDist, Crowding,
    ::testing::Values(CrowdingCase{"OneRow", {{5, -1, 3}}, {1.0f}},
                      // A front of two gets 1.0 each once, not once per objective.
                      CrowdingCase{"TwoRows", {{0, 0, 4}, {9, -3, 4}}, {1.0f, 1.0f}},
                      CrowdingCase{"ThreeEqualRows", {{2, 2}, {2, 2}, {2, 2}}, {0.0f, 0.0f, 0.0f}},
                      // First objective sorted: rows 4, 2, 3, 5, 1 (3 before 5 among the equal 2s);
                      // second: rows 4, 5, 1, 3, 2. Contributions are added objective by objective.
                      CrowdingCase{
                          "TwoObjectives",
                          {{3, 1}, {1, 3}, {2, 2}, {0, 0}, {2, 1}},
                          {1.0f + kThird, kTwoThirds + 1.0f, kThird + kTwoThirds, 1.0f + 1.0f, kThird + kThird}},
                      // The sort puts row 2 before row 4: row 2 takes the lower boundary.
                      CrowdingCase{"OneObjectiveTiedMinimum", {{4}, {1}, {2}, {1}}, {1.0f, 1.0f, 1.0f, kThird}},
                      // A constant objective adds nothing, boundaries included.
                      CrowdingCase{"ConstantObjectiveAddsNothing", {{7, 1}, {7, 4}, {7, 2}}, {1.0f, 1.0f, 1.0f}}),
    [](const ::testing::TestParamInfo<CrowdingCase>& info) { return info.param.name; });

}  // namespace
}  // namespace orvelle
