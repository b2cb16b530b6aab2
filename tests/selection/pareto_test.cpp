#include "selection/pareto.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/candidate_sets.hpp"

namespace orvelle {
namespace {

using test::objective_matrix;
using test::Rows;

struct OrderingCase {
  std::string name;
  Rows rows;
  std::vector<int> restriction;  // empty: the unrestricted ordering
  std::vector<int> members;
  std::vector<int> sizes;  // every entry of front_size, the ones beyond n_fronts included
  int n_fronts;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const OrderingCase& c, std::ostream* os) { *os << c.name; }

struct OrderingResult {
  std::vector<int> members, sizes;
  int n_fronts = 0;
};

OrderingResult order_rows(const Rows& rows, const std::vector<int>* restriction) {
  const int n = static_cast<int>(rows.size());
  const int n_objectives = static_cast<int>(rows.front().size());
  const Matrix<float> objectives = objective_matrix(rows, n_objectives);
  Fronts fronts;
  if (restriction == nullptr) {
    fronts = PARETO(objectives, n_objectives, n);
  } else {
    Array<int> r(n);
    for (int i = 1; i <= n; ++i) r(i) = (*restriction)[static_cast<std::size_t>(i - 1)];
    fronts = PARETO_RSTR(objectives, r, n_objectives, n);
  }
  OrderingResult result;
  result.members = fronts.members.values();
  result.sizes = fronts.size.values();
  result.n_fronts = fronts.count;
  return result;
}

class Ordering : public ::testing::TestWithParam<OrderingCase> {};

TEST_P(Ordering, FrontsAndMemberOrder) {
  const OrderingCase& c = GetParam();
  const bool restricted = !c.restriction.empty();
  const OrderingResult result = order_rows(c.rows, restricted ? &c.restriction : nullptr);
  EXPECT_EQ(result.members, c.members);
  EXPECT_EQ(result.sizes, c.sizes);
  EXPECT_EQ(result.n_fronts, c.n_fronts);

  if (!restricted) {
    // One restriction value for everybody leaves only the objectives to decide.
    const std::vector<int> same(c.rows.size(), 4);
    const OrderingResult same_restriction = order_rows(c.rows, &same);
    EXPECT_EQ(same_restriction.members, c.members);
    EXPECT_EQ(same_restriction.sizes, c.sizes);
    EXPECT_EQ(same_restriction.n_fronts, c.n_fronts);
  }
}

const float kNaN = std::nanf("");

INSTANTIATE_TEST_SUITE_P(
    Pareto, Ordering,
    ::testing::Values(
        // Later fronts list members in order of discovery: 4 is freed by 1 before 3 is freed by 2.
        OrderingCase{"WorkedExample", {{10, 0}, {0, 10}, {-1, 9}, {9, -1}}, {}, {1, 2, 4, 3}, {2, 2, 0, 0}, 2},
        OrderingCase{"OneIndividual", {{3, -2}}, {}, {1}, {1}, 1},
        OrderingCase{"IdenticalRows", {{2, 5, 1}, {2, 5, 1}, {2, 5, 1}, {2, 5, 1}}, {}, {1, 2, 3, 4}, {4, 0, 0, 0}, 1},
        OrderingCase{"Chain", {{3, 3}, {2, 2}, {1, 1}}, {}, {1, 2, 3}, {1, 1, 1}, 3},
        OrderingCase{"ChainOutOfNumberOrder", {{1, 1}, {5, 5}, {3, 3}}, {}, {2, 3, 1}, {1, 1, 1}, 3},
        // 5 is dominated by 1 to 4 and joins only when the last of them (3) is peeled.
        OrderingCase{"ThreeFronts", {{5, 1}, {1, 5}, {0, 4}, {4, 0}, {0, 0}}, {}, {1, 2, 4, 3, 5}, {2, 2, 1, 0, 0}, 3},
        // A single objective: equal values share a front, and only strictly better dominates.
        OrderingCase{"OneObjectiveWithTies", {{2}, {7}, {2}, {7}, {5}}, {}, {2, 4, 5, 1, 3}, {2, 1, 2, 0, 0}, 3},
        // A NaN difference fails every comparison: row 1 neither dominates nor is dominated.
        OrderingCase{"NaNComparesWithNothing", {{kNaN, 1}, {0, 0}, {1, 2}}, {}, {1, 3, 2}, {2, 1, 0}, 2}),
    [](const ::testing::TestParamInfo<OrderingCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    RestrictedPareto, Ordering,
    ::testing::Values(
        // The restriction decides alone, against every objective.
        OrderingCase{"AllRestrictionsDifferent",
                     {{9, 9}, {0, 0}, {1, 1}, {5, 5}, {2, 2}},
                     {3, 1, 2, 5, 4},
                     {2, 3, 1, 5, 4},
                     {1, 1, 1, 1, 1},
                     5},
        OrderingCase{
            "ObjectivesOrderEqualRestrictions", {{10, 10}, {0, 0}, {1, 1}}, {2, 1, 1}, {3, 2, 1}, {1, 1, 1}, 3},
        OrderingCase{
            "BestObjectivesLastBehindRestriction", {{0, 5}, {5, 0}, {9, 9}}, {1, 1, 2}, {1, 2, 3}, {2, 1, 0}, 2}),
    [](const ::testing::TestParamInfo<OrderingCase>& info) { return info.param.name; });

TEST(Pareto, NoIndividualsGiveOneEmptyFront) {
  const Matrix<float> objectives(0, 2);
  const Array<int> restriction;
  for (const bool restricted : {false, true}) {
    const Fronts fronts = restricted ? PARETO_RSTR(objectives, restriction, 2, 0) : PARETO(objectives, 2, 0);
    EXPECT_EQ(fronts.count, 1) << restricted;
    EXPECT_TRUE(fronts.size.values().empty()) << restricted;
    EXPECT_TRUE(fronts.members.values().empty()) << restricted;
  }
}

TEST(Pareto, OrderOfEachIndividualFollowsItsFront) {
  Fronts fronts{Array<int>(4), Array<int>(4), 2};
  Array<int> order(4);
  const std::vector<int> sizes = {2, 2, 0, 0}, members = {1, 2, 4, 3};
  for (int i = 1; i <= 4; ++i) fronts.size(i) = sizes[i - 1], fronts.members(i) = members[i - 1];
  ORDER_OF_FRONTS(fronts, order);
  EXPECT_EQ(order.values(), (std::vector<int>{1, 1, 2, 2}));
}

}  // namespace
}  // namespace orvelle
