#include "consensus/links.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/random_model.hpp"

namespace orvelle::consensus {
namespace {

// Four residues, two tables of three columns. Table 1 holds CA, CB and N of its own residue;
// table 2 the CA and CB of the residue before and the N of its own. Rows 1 and 2 join CA and CB
// across neighbours, row 3 the Ns within a residue (always disagreeing here, so it must not count
// for a link).
//   table 1: p1..p4 at CA 50, 52, 54, 56, CB 30, 32, 34, 36 (+-0.2), N 100
//   table 2: q1..q3 at CA 50.1, 52.1, 54.1 with CB 30.1, 32.1, 34.1; q4 at CA 70, CB 40 (wrong);
//            q5 with CA and CB absent; q6 at CA 52.1 (right for p2) but CB 39 (wrong); N 120
Array<SPECTRUM_TABLE> link_tables() {
  Array<SPECTRUM_TABLE> tables(2);
  tables(1) = test::make_table({{50.0f, 30.0f, 100.0f}, {52.0f, 32.0f, 100.0f}, {54.0f, 34.0f, 100.0f}, {56.0f, 36.0f, 100.0f}},
                               std::vector<std::vector<float>>(4, {0.2f, 0.2f, 0.2f}), {1, 1, 1, 1});
  tables(2) = test::make_table({{50.1f, 30.1f, 120.0f}, {52.1f, 32.1f, 120.0f}, {54.1f, 34.1f, 120.0f}, {70.0f, 40.0f, 120.0f},
                                {1000.5f, 1000.5f, 120.0f}, {52.1f, 39.0f, 120.0f}},
                               std::vector<std::vector<float>>(6, {0.2f, 0.2f, 0.2f}), {1, 1, 1, 1, 1, 1});
  return tables;
}

struct LinkCase {
  const char* name;
  std::vector<int> table_1;  // peak per residue
  std::vector<int> table_2;
  std::vector<Link> links;
  std::vector<int> fragments;
};

class SequentialLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SequentialLinks, ComparesTheSharedShiftsOfNeighbours) {
  const LinkCase& c = GetParam();
  const CONNECTION_TABLE connections = test::make_connections({{1, 2, 1, 1, 0, -1}, {1, 2, 2, 2, 0, -1}, {1, 2, 3, 3, 0, 0}});
  const std::vector<Link> links = sequential_links({c.table_1, c.table_2}, link_tables(), connections);
  EXPECT_EQ(links, c.links);
  EXPECT_EQ(fragment_lengths(links), c.fragments);
}

constexpr Link g = Link::good, b = Link::bad, o = Link::open;

INSTANTIATE_TEST_SUITE_P(
    Cases, SequentialLinks,
    ::testing::Values(LinkCase{"all_agree", {1, 2, 3, 4}, {0, 1, 2, 3}, {g, g, g}, {4, 4, 4, 4}},
                      LinkCase{"wrong_peak_breaks", {1, 2, 3, 4}, {0, 1, 4, 3}, {g, b, g}, {2, 2, 2, 2}},
                      LinkCase{"empty_cell_leaves_open", {1, 2, 3, 4}, {0, 1, 0, 3}, {g, o, g}, {2, 2, 2, 2}},
                      LinkCase{"one_agreeing_shift_is_enough", {1, 2, 3, 4}, {0, 1, 6, 3}, {g, g, g}, {4, 4, 4, 4}},
                      LinkCase{"absent_shift_leaves_open", {1, 2, 3, 4}, {0, 5, 2, 3}, {o, g, g}, {1, 3, 3, 3}},
                      // Peak 3 of table 2 at residue 2 claims CA 54.1 and CB 34.1 for residue 1, which holds 50 and 30.
                      LinkCase{"shifted_block", {1, 2, 3, 4}, {0, 3, 4, 0}, {b, b, o}, {1, 1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FragmentCase {
  const char* name;
  std::vector<Link> links;
  std::vector<int> fragments;
};

class FragmentLengths : public ::testing::TestWithParam<FragmentCase> {};

TEST_P(FragmentLengths, CountsTheResiduesOfEveryStretch) {
  EXPECT_EQ(fragment_lengths(GetParam().links), GetParam().fragments);
}

INSTANTIATE_TEST_SUITE_P(Cases, FragmentLengths,
                         ::testing::Values(FragmentCase{"one_residue", {}, {1}},
                                           FragmentCase{"stretches_of_two_and_three", {g, b, g, g}, {2, 2, 3, 3, 3}},
                                           FragmentCase{"open_ends_a_stretch", {g, o, o, g}, {2, 2, 1, 2, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvelle::consensus
