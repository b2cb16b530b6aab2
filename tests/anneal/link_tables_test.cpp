#include "anneal/link_tables.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/random_model.hpp"

namespace orvelle {
namespace {

using test::make_connections;
using test::make_table;
using test::set_candidates;

// Table 1 measures H, N and CA of a residue, table 2 H and N of a residue and CA of the one
// before it: H and N pair peaks at the same residue, CA a table-1 peak at i with a table-2 peak
// at i + 1. Tolerances 0.03 (H), 0.3 (N, CA).
struct TwoTables {
  Array<SPECTRUM_TABLE> tables{2};
  CONNECTION_TABLE connections = make_connections({{1, 2, 1, 1, 0, 0}, {1, 2, 2, 2, 0, 0}, {1, 2, 3, 3, 0, -1}});
  TwoTables() {
    const std::vector<float> tolerance = {0.03f, 0.3f, 0.3f};
    tables(1) = make_table({{8.00f, 120.0f, 55.0f},    // 1
                            {8.00f, 125.0f, 9999.0f},  // 2: N far from every table-2 peak, CA absent
                            {7.00f, 110.0f, 60.0f}},   // 3
                           {tolerance, tolerance, tolerance}, {1, 1, 1});
    tables(2) = make_table({{8.01f, 120.1f, 50.0f},    // 1: H, N of table-1 peaks 1 and 2
                            {9.00f, 130.0f, 55.2f},    // 2: CA of table-1 peak 1
                            {7.01f, 110.2f, 9999.0f}},  // 3: H, N of table-1 peak 3, CA absent
                           {tolerance, tolerance, tolerance}, {1, 1, 1});
    set_candidates(tables(1), 4, {{1, 2, 3, 4}, {1, 2}, {3}});
    set_candidates(tables(2), 4, {{2, 3}, {2, 3, 4}, {1, 4}});
    tables(1).n_candidates(2) = -1;  // residue 2 of table 1 pre-assigned
  }
};

TEST(LinkTables, SlotsAndLinksFollowTheConnectionRows) {
  const TwoTables input;
  LINK_TABLES links;
  BUILD_LINK_TABLES(input.tables, input.connections, 4, 2, links);
  ASSERT_EQ(links.slots(1).size(), 2u);
  EXPECT_EQ(slot_index(links, 1, 2, 0), 0);
  EXPECT_EQ(slot_index(links, 1, 2, +1), 1);
  EXPECT_EQ(slot_index(links, 2, 1, 0), 0);
  EXPECT_EQ(slot_index(links, 2, 1, -1), 1);
  EXPECT_EQ(slot_index(links, 1, 2, -1), -1);

  const auto same = [&](int t, int p, int q) { return links.link(t)[0](p, q); };
  const auto next = [&](int t, int p, int q) { return links.link(t)[1](p, q); };
  EXPECT_EQ(same(1, 1, 1), LINK_GOOD);             // H and N agree
  EXPECT_EQ(same(1, 2, 1), LINK_GOOD | LINK_BAD);  // H agrees, N does not: one good and one bad row
  EXPECT_EQ(same(1, 1, 2), LINK_BAD);
  EXPECT_EQ(same(1, 3, 3), LINK_GOOD);
  EXPECT_EQ(next(1, 1, 2), LINK_GOOD);  // CA 55.0 and 55.2: 0.04 below 0.18
  EXPECT_EQ(next(1, 1, 1), LINK_BAD);
  EXPECT_EQ(next(1, 2, 2), 0);  // an absent shift takes no part
  EXPECT_EQ(next(1, 1, 3), 0);
  // Seen from the other table the pairs are the same.
  EXPECT_EQ(same(2, 1, 2), LINK_GOOD | LINK_BAD);
  EXPECT_EQ(next(2, 2, 1), LINK_GOOD);

  EXPECT_EQ(links.good_partners(1)[0][0], (std::vector<int>{1}));
  EXPECT_EQ(links.good_partners(1)[1][0], (std::vector<int>{2}));
  EXPECT_TRUE(links.good_partners(1)[0][1].empty());
  EXPECT_EQ(links.good_partners(2)[1][1], (std::vector<int>{1}));
}

TEST(LinkTables, CandidatesAndPlaceableResidues) {
  const TwoTables input;
  LINK_TABLES links;
  BUILD_LINK_TABLES(input.tables, input.connections, 4, 2, links);
  EXPECT_TRUE(is_candidate(links, 1, 2, 2));
  EXPECT_FALSE(is_candidate(links, 1, 3, 2));
  ASSERT_EQ(links.n_words, 1);
  // Peak 1 of table 1 is a candidate of residues 1 to 4; residue 2 is pre-assigned there.
  EXPECT_EQ(placeable_residues(links, 1, 1)[0], 0b1101u);
  EXPECT_EQ(placeable_residues(links, 1, 2)[0], 0b0001u);
  EXPECT_EQ(placeable_residues(links, 2, 3)[0], 0b1001u);
}

TEST(LinkTables, RowsJoiningATableWithItselfAreSeenFromTheirFirstSide) {
  Array<SPECTRUM_TABLE> tables(2);
  tables(1) = test::make_plain_table(2);
  tables(2) = test::make_plain_table(2);
  set_candidates(tables(1), 3, {{1, 2, 3}, {1, 2, 3}});
  set_candidates(tables(2), 3, {{1, 2, 3}, {1, 2, 3}});
  // (1, 1) with a difference of -1, (2, 2) with 0 (the cell itself), and (1, 2) twice.
  const CONNECTION_TABLE connections =
      make_connections({{1, 1, 1, 1, 0, 1}, {2, 2, 1, 1, 0, 0}, {1, 2, 1, 1, 0, 0}, {2, 1, 1, 1, 1, 0}});
  LINK_TABLES links;
  BUILD_LINK_TABLES(tables, connections, 3, 2, links);
  ASSERT_EQ(links.slots(1).size(), 3u);
  EXPECT_EQ(slot_index(links, 1, 1, -1), 0);
  EXPECT_EQ(slot_index(links, 1, 1, +1), -1);
  EXPECT_EQ(slot_index(links, 1, 2, 0), 1);
  EXPECT_EQ(slot_index(links, 1, 2, -1), 2);
  ASSERT_EQ(links.slots(2).size(), 2u);
  EXPECT_EQ(slot_index(links, 2, 2, 0), -1);
  EXPECT_EQ(slot_index(links, 2, 1, +1), 1);
  // Equal shifts (50.0) with tolerance 0.1: every pair agrees.
  EXPECT_EQ(links.link(1)[0](1, 2), LINK_GOOD);
}

}  // namespace
}  // namespace orvelle
