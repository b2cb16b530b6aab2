/*
 * Checks the shuffle and the crossover operator by replaying their random draws. A second stream
 * set to the same seed predicts the first draws, and the stream state after the call shows how
 * many numbers were taken. The shuffle tests use lists whose values reveal their origin and hold
 * the lazy form to the eager one. The crossover tests work out from the parents whether an
 * exchange is possible, then require either a failure or one swapped cell with counts that agree
 * with a full evaluation.
 */
#include "variation/crossover.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/random_model.hpp"
#include "tests/support/draws.hpp"

namespace orvelle {
namespace {

using test::changed_cells;
using test::state_after;

// Entry i holds 10 * i, so after shuffling a value such as 30 still tells that it started at
// position 3.
Array<int> iota_array(int size) {
  Array<int> y(size);
  for (int i = 1; i <= size; ++i) y(i) = 10 * i;
  return y;
}

TEST(ShuffleY, DrawsOnePerEntryAndPermutes) {
  RandomStream random;
  // Counts below 1 must draw nothing and move nothing, while 6 of the 8 entries leaves positions 7
  // and 8 as a tail that shows writes past n.
  for (const int n : {-1, 0, 1, 6}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    Array<int> y = iota_array(8);
    random.set(99);
    SHUFFLE_Y(y, n, random);
    EXPECT_EQ(random.state(), state_after(99, std::max(n, 0)));
    // Finding 10, 20 and so on after sorting shows that no entry was lost or doubled, without
    // fixing their order.
    std::vector<int> head(y.begin(), y.begin() + std::max(n, 0));
    std::sort(head.begin(), head.end());
    for (int i = 1; i <= std::max(n, 0); ++i) EXPECT_EQ(head[static_cast<std::size_t>(i - 1)], 10 * i);
    for (int i = std::max(n, 0) + 1; i <= 8; ++i) EXPECT_EQ(y(i), 10 * i) << "entries past n stay";
    if (n == 1) {
      EXPECT_EQ(y(1), 10);
    }
  }
}

// Reading a prefix of the lazily shuffled list gives SHUFFLE_Y's entries, and the run's stream
// ends where SHUFFLE_Y leaves it, however few entries are read.
TEST(ShuffleY, LazyShuffleGivesTheSameListAndLeavesTheSameStream) {
  RandomStream random;
  for (const int n : {0, 1, 2, 5, 40}) {
    for (const int read : {0, 1, 3, 40}) {
      if (read > n) continue;
      SCOPED_TRACE("n = " + std::to_string(n) + ", read = " + std::to_string(read));
      for (const std::uint32_t seed : {7u, 123456789u}) {
        Array<int> whole = iota_array(std::max(n, 1)), lazy = iota_array(std::max(n, 1));
        random.set(seed);
        SHUFFLE_Y(whole, n, random);
        const float next_after_whole = random.next();
        random.set(seed);
        LazyShuffle shuffled(lazy, n, random);
        for (int i = 1; i <= read; ++i) EXPECT_EQ(shuffled.at(i), whole(i)) << "position " << i;
        // The lazy object still exists here and may have been read fewer than n times, so the
        // stream must reach its end state without waiting for reads or destruction.
        EXPECT_EQ(random.next(), next_after_whole);
      }
    }
  }
}

// With two entries the first draw picks k = 1 + int(u * 2): the pair is exchanged when u >= 0.5.
TEST(ShuffleY, TwoEntriesExchangedWhenTheFirstDrawIsHalfOrMore) {
  RandomStream random;
  int exchanged = 0;
  for (std::uint32_t i = 1; i <= 40; ++i) {
    const std::uint32_t seed = test::spread_seed(i);
    RandomStream local;
    local.set(seed);
    const bool expect_exchange = local.next() >= 0.5f;
    Array<int> y = iota_array(2);
    random.set(seed);
    SHUFFLE_Y(y, 2, random);
    EXPECT_EQ(y(1), expect_exchange ? 20 : 10) << "seed " << seed;
    exchanged += expect_exchange ? 1 : 0;
  }
  // Both outcomes must occur among the 40 seeds, or one half of the rule would go untested.
  EXPECT_GT(exchanged, 0);
  EXPECT_LT(exchanged, 40);
}

// Whether residue r of table t can be exchanged between the parents.
bool exchange_allowed(const SPECTRUM_TABLE& table, const std::array<ASSIGNMENT, 2>& parents, int n_residues, int r,
                      int t) {
  // A count below 1 covers residues without candidates as well as pre-assigned ones, which are
  // marked with -1.
  if (table.n_candidates(r) < 1) return false;
  for (std::size_t k = 0; k < 2; ++k) {
    // Child k would take the other parent's entry at r. Null uses no capacity, so only a peak is
    // tested. With capacity 1 and the peak already at another residue of parent k, uses equal
    // capacity and the exchange is refused for both children, even if the other child could accept
    // its entry.
    const int proposed = parents[1 - k].peaks(r, t);
    if (proposed != 0 && test::uses_of(parents[k].peaks, n_residues, t, proposed) == table.capacity(proposed)) {
      return false;
    }
  }
  return true;
}

TEST(Crossover, RandomParentsGiveConsistentChildren) {
  RandomStream random;
  std::mt19937 rng(31);
  test::RandomModelShape shape;
  shape.preassigned_share = 0.15;
  int successes = 0, failures = 0;
  for (int iteration = 0; iteration < 400; ++iteration) {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    const test::Model model = test::random_model(rng, shape);
    std::array<ASSIGNMENT, 2> parents = {test::random_individual(model, rng), test::random_individual(model, rng)};
    // About one round in four starts with parents that differ in one entry at most, which keeps m
    // below 2 and leads to the failure path unless the next block adds differences.
    if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) {
      // Parents that differ in one entry at most.
      const int r = std::uniform_int_distribution<int>(1, model.n_residues)(rng);
      const int t = std::uniform_int_distribution<int>(1, model.n_tables)(rng);
      // The entry is saved before parent 2 becomes a copy of parent 1. The copied counts belong to
      // parent 1, so they are evaluated again once the entry is back.
      const int other = parents[1].peaks(r, t);
      parents[1] = parents[0];
      parents[1].peaks(r, t) = other;
      const test::Counts c = test::evaluate(model, parents[1].peaks);
      parents[1].counts = c;
    }
    if (std::uniform_int_distribution<int>(0, 2)(rng) == 0) {
      // Pre-assigned entries that differ, as after a start from a result file.
      for (int t = 1; t <= model.n_tables; ++t) {
        for (int r = 1; r <= model.n_residues; ++r) {
          if (model.tables(t).n_candidates(r) != -1) continue;
          // Values are drawn without regard to capacity. Where they differ, these residues enter
          // the shuffle although they can never be exchanged.
          parents[1].peaks(r, t) = std::uniform_int_distribution<int>(0, model.tables(t).n_peaks)(rng);
        }
      }
      const test::Counts c = test::evaluate(model, parents[1].peaks);
      parents[1].counts = c;
    }
    const std::array<ASSIGNMENT, 2> before = parents;
    const std::uint32_t seed = rng();

    // What the call must do: the table is its first draw; the differing residues are shuffled.
    RandomStream local;
    local.set(seed);
    const int t = test::index_of(local.next(), model.n_tables);
    int m = 0;
    bool some_allowed = false;
    for (int r = 1; r <= model.n_residues; ++r) {
      if (parents[0].peaks(r, t) == parents[1].peaks(r, t)) continue;
      // A differing residue counts towards m whether or not it may be exchanged, because the
      // number of draws depends on the length of the shuffled list.
      ++m;
      some_allowed = some_allowed || exchange_allowed(model.tables(t), parents, model.n_residues, r, t);
    }

    std::array<ASSIGNMENT, 2> children;
    random.set(seed);
    const bool made = CROSSOVER(parents, model.tables, model.connections, model.n_residues, model.n_tables, random, children);
    // One draw picks the table and shuffling m residues takes m more: m = 3 gives 4 draws, while m
    // = 1 stops after the first. The number is the same whether or not an allowed residue is then
    // found.
    ASSERT_EQ(random.state(), state_after(seed, 1 + (m >= 2 ? m : 0)));
    ASSERT_TRUE(same_peaks(parents[0], before[0]) && same_peaks(parents[1], before[1]));
    const bool expect_failure = m < 2 || !some_allowed;
    ASSERT_EQ(made, !expect_failure) << "m = " << m;
    if (expect_failure) {
      ++failures;
      continue;
    }
    ++successes;
    const auto cells = changed_cells(parents[0].peaks, children[0].peaks);
    ASSERT_EQ(cells.size(), 1u);
    ASSERT_EQ(changed_cells(parents[1].peaks, children[1].peaks), cells) << "both children change the same cell";
    const auto [r, ct] = cells.front();
    ASSERT_EQ(ct, t);
    ASSERT_TRUE(exchange_allowed(model.tables(t), parents, model.n_residues, r, t));
    EXPECT_EQ(children[0].peaks(r, t), parents[1].peaks(r, t));
    EXPECT_EQ(children[1].peaks(r, t), parents[0].peaks(r, t));
    for (std::size_t k = 0; k < 2; ++k) {
      ASSERT_EQ(children[k].counts, test::evaluate(model, children[k].peaks)) << "child " << k + 1;
    }
  }
  // These lower bounds make sure that the 400 rounds exercise both outcomes.
  EXPECT_GT(successes, 50);
  EXPECT_GT(failures, 50);
}

// Table 1, residues 1 to 4 (capacity 1 everywhere):
//   parent 1:  0  p2 p1 p4        parent 2:  p1 0  p3 0
// Residue 1 would give child 1 a second p1, residue 3 child 2 a second p1; residue 4 is
// pre-assigned. Only residue 2 can be exchanged, whatever the shuffle.
// Table 2 differs at one residue only, so drawing it fails after that one draw.
TEST(Crossover, CapacityAndPreassignmentLeaveOneResidueToExchange) {
  RandomStream random;
  Array<SPECTRUM_TABLE> tables(2);
  tables(1) = test::make_plain_table(4);
  // List j names the residues that peak j may go to: p1 fits residues 1 and 3, while p3 fits
  // residue 3 only.
  test::set_candidates(tables(1), 4, {{1, 3}, {2}, {3}, {4}});
  test::mark_preassigned(tables(1), 4);
  tables(2) = test::make_plain_table(1);
  test::set_candidates(tables(2), 4, {{1}});
  const CONNECTION_TABLE rows = test::make_connections({{1, 2, 1, 1, 0, 0}});
  // Each triple is residue, table, peak, so {2, 1, 2} puts p2 at residue 2 of table 1. Entries not
  // named stay null.
  std::array<ASSIGNMENT, 2> parents = {
      test::make_individual(4, 2, {{2, 1, 2}, {3, 1, 1}, {4, 1, 4}, {1, 2, 1}}),
      test::make_individual(4, 2, {{1, 1, 1}, {3, 1, 3}})};
  for (ASSIGNMENT& p : parents) {
    p.counts = EVALUATE_IDV(p.peaks, tables, rows, 2, 4, rows.n_connections);
  }
  // Tables are numbered from 1, so slot 0 stays unused.
  bool saw_table[3] = {false, false, false};
  for (std::uint32_t i = 1; i <= 30; ++i) {
    const std::uint32_t seed = test::spread_seed(i);
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomStream local;
    local.set(seed);
    const int t = test::index_of(local.next(), 2);
    saw_table[t] = true;
    std::array<ASSIGNMENT, 2> children;
    random.set(seed);
    const bool made = CROSSOVER(parents, tables, rows, 4, 2, random, children);
    if (t == 2) {
      EXPECT_FALSE(made);
      EXPECT_EQ(random.state(), state_after(seed, 1));
      continue;
    }
    ASSERT_TRUE(made);
    EXPECT_EQ(random.state(), state_after(seed, 5)) << "table, then a shuffle of the four differing residues";
    ASSERT_EQ(changed_cells(parents[0].peaks, children[0].peaks), (std::vector<std::pair<int, int>>{{2, 1}}));
    EXPECT_EQ(children[0].peaks(2, 1), 0);
    EXPECT_EQ(children[1].peaks(2, 1), 2);
    for (const ASSIGNMENT& child : children) {
      test::Counts full;
      full = EVALUATE_IDV(child.peaks, tables, rows, 2, 4, rows.n_connections);
      EXPECT_EQ(child.counts, full);
    }
  }
  EXPECT_TRUE(saw_table[1] && saw_table[2]);
}

}  // namespace
}  // namespace orvelle
