/*
 * Checks the two additional mutation operators, MUTATION_AD_1 within one table and MUTATION_AD_2
 * across tables, on random models and on small cases worked out by hand. The random tests keep no
 * expected output; they check properties of the result, using the helpers below, and compare the
 * counts with a full evaluation. Both operators draw from a RandomStream, so a test sets the seed,
 * replays the first draws itself to learn the starting table, then sets the same seed again before
 * the call. That replay ties the tests to the order and number of draws.
 */
#include "variation/additional_mutation.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/random_model.hpp"
#include "tests/support/draws.hpp"
#include "variation/crossover.hpp"

namespace orvelle {
namespace {

using test::changed_cells;
using test::state_after;

// Whether some placed peak of table t could start a move: its residue has candidates and the
// peak has another candidate residue.
bool some_move_can_start(const test::Model& model, const Matrix<int>& peaks, int t) {
  // A necessary condition, not a sufficient one: the target may still turn out to be pre-assigned
  // or to hold the same peak. The tests therefore demand failure when this is false and accept
  // either result when it is true.
  const SPECTRUM_TABLE& table = model.tables(t);
  for (int r = 1; r <= model.n_residues; ++r) {
    const int G = peaks(r, t);
    if (G != 0 && table.n_candidates(r) >= 1 && table.n_candidate_residues(G) >= 2) return true;
  }
  return false;
}

// The operators shuffle the placed residues of the starting table with one draw each, so this
// count predicts how far the random stream has moved.
int placed_in(const Matrix<int>& peaks, int n_residues, int t) {
  int m = 0;
  for (int r = 1; r <= n_residues; ++r) m += peaks(r, t) != 0 ? 1 : 0;
  return m;
}

// No peak is used more often in any table than in the parent.
void expect_no_use_grows(const test::Model& model, const Matrix<int>& parent, const Matrix<int>& output) {
  for (int t = 1; t <= model.n_tables; ++t) {
    for (int p = 1; p <= model.tables(t).n_peaks; ++p) {
      EXPECT_LE(test::uses_of(output, model.n_residues, t, p), test::uses_of(parent, model.n_residues, t, p))
          << "peak " << p << " of table " << t;
    }
  }
}

// The residues whose entries changed, in any table.
std::vector<int> changed_residues(const Matrix<int>& parent, const Matrix<int>& output) {
  // The set removes residues that changed in several tables and leaves the result in ascending
  // order.
  std::set<int> residues;
  for (const auto& [r, t] : changed_cells(parent, output)) residues.insert(r);
  return {residues.begin(), residues.end()};
}

// A changed entry is either emptied or receives the peak the other changed residue held, and
// only at a candidate residue of that peak.
void expect_moves_between(const test::Model& model, const Matrix<int>& parent, const Matrix<int>& output,
                          const std::vector<int>& residues) {
  for (const auto& [r, t] : changed_cells(parent, output)) {
    const int v = output(r, t);
    if (v == 0) continue;
    // Also protects the index residues[1] below. In a helper the ASSERT ends this function alone;
    // the calling test goes on.
    ASSERT_EQ(residues.size(), 2u) << "a single changed residue can only be emptied";
    const int other = residues[0] == r ? residues[1] : residues[0];
    EXPECT_EQ(v, parent(other, t)) << "residue " << r << " table " << t;
    EXPECT_TRUE(test::is_candidate_of(model.tables(t), v, r)) << "peak " << v << " at residue " << r;
  }
}

// Covers 500 random models and parents. Some placements are pre-assigned and candidates are
// limited, so that both outcomes occur often enough to be checked.
TEST(MutationAd1, RandomParentsGiveAMoveWithinOneTable) {
  RandomStream random;
  std::mt19937 rng(41);
  test::RandomModelShape shape;
  shape.candidate_share = 0.5;
  shape.preassigned_share = 0.15;
  int successes = 0, failures = 0;
  for (int iteration = 0; iteration < 500; ++iteration) {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    const test::Model model = test::random_model(rng, shape);
    const ASSIGNMENT parent = test::random_individual(model, rng, 0.7);
    const ASSIGNMENT before = parent;
    const std::uint32_t seed = rng();
    // A second stream with the same seed repeats the operator's first draw and so tells which
    // table it will pick.
    RandomStream local;
    local.set(seed);
    const int t = test::index_of(local.next(), model.n_tables);

    ASSIGNMENT output;
    random.set(seed);
    const bool made = MUTATION_AD_1(parent, model.tables, model.connections, model.n_residues, model.n_tables, random, output);
    // The parent is an input only; later checks compare the output against it and would mean
    // nothing if it had been altered.
    ASSERT_TRUE(same_peaks(parent, before));
    if (!some_move_can_start(model, parent.peaks, t)) {
      ASSERT_FALSE(made);
      // One draw for the table plus one per placed residue: with five placed peaks in the table
      // the stream must stand six draws after the seed. Extra or fewer draws would change every
      // later random decision of a run.
      ASSERT_EQ(random.state(), state_after(seed, 1 + placed_in(parent.peaks, model.n_residues, t)))
          << "the table and the shuffle of its placed residues";
    }
    if (!made) {
      ++failures;
      // On failure the counts of the output must remain at their initial values.
      EXPECT_EQ(output.counts, test::Counts{});
      continue;
    }
    ASSERT_TRUE(made);
    ++successes;
    const auto cells = changed_cells(parent.peaks, output.peaks);
    ASSERT_GE(cells.size(), 1u);
    ASSERT_LE(cells.size(), 2u);
    for (const auto& [r, ct] : cells) {
      ASSERT_EQ(ct, t) << "only the drawn table changes";
      // A pre-assigned residue has no candidates in the table, so an entry that changed there
      // would mean a fixed assignment was touched.
      EXPECT_GE(model.tables(t).n_candidates(r), 1) << "residue " << r;
    }
    expect_moves_between(model, parent.peaks, output.peaks, changed_residues(parent.peaks, output.peaks));
    expect_no_use_grows(model, parent.peaks, output.peaks);
    // The counts of the output have to equal those of an evaluation from scratch, otherwise
    // selection would work with scores that do not fit the peaks.
    ASSERT_EQ(output.counts, test::evaluate(model, output.peaks));
  }
  // Guards the test itself: if the random models drifted towards one outcome, the checks for the
  // other would hardly run.
  EXPECT_GT(successes, 100);
  EXPECT_GT(failures, 50);
}

// Like the test for one table, but the exchange of two residues may reach into all tables. The
// rules about candidates and pre-assignment are strict in the first table, while the others follow
// along.
TEST(MutationAd2, RandomParentsExchangeTwoResiduesAcrossTables) {
  RandomStream random;
  std::mt19937 rng(43);
  test::RandomModelShape shape;
  shape.candidate_share = 0.5;
  shape.preassigned_share = 0.15;
  shape.max_tables = 4;
  int successes = 0, failures = 0;
  for (int iteration = 0; iteration < 500; ++iteration) {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    const test::Model model = test::random_model(rng, shape);
    const ASSIGNMENT parent = test::random_individual(model, rng, 0.7);
    const ASSIGNMENT before = parent;
    const std::uint32_t seed = rng();
    // The first table is the head of the permutation drawn first.
    Array<int> B(model.n_tables);
    // Shuffling the identity permutation with the operator's own seed gives the same table order
    // that the operator will draw.
    for (int k = 1; k <= model.n_tables; ++k) B(k) = k;
    random.set(seed);
    SHUFFLE_Y(B, model.n_tables, random);
    const int t1 = B(1);

    ASSIGNMENT output;
    random.set(seed);
    const bool made = MUTATION_AD_2(parent, model.tables, model.connections, model.n_residues, model.n_tables, random, output);
    ASSERT_TRUE(same_peaks(parent, before));
    if (!some_move_can_start(model, parent.peaks, t1)) {
      ASSERT_FALSE(made);
      // The permutation takes one draw per table, the shuffle one per placed residue of the first
      // table. Three tables and five placed peaks there make eight draws.
      ASSERT_EQ(random.state(), state_after(seed, model.n_tables + placed_in(parent.peaks, model.n_residues, t1)));
    }
    if (!made) {
      ++failures;
      EXPECT_EQ(output.counts, test::Counts{});
      continue;
    }
    ASSERT_TRUE(made);
    ++successes;
    const std::vector<int> residues = changed_residues(parent.peaks, output.peaks);
    ASSERT_GE(residues.size(), 1u);
    ASSERT_LE(residues.size(), 2u);
    bool first_table_changed = false;
    for (const int r : residues) {
      // A residue may have changed in a following table only. Pre-assignment protects it in the
      // first table alone, so just the entries that differ there are checked.
      if (parent.peaks(r, t1) == output.peaks(r, t1)) continue;
      first_table_changed = true;
      EXPECT_GE(model.tables(t1).n_candidates(r), 1) << "pre-assigned in the first table: residue " << r;
    }
    // The move starts in the first table, so a success that left it untouched would be no move at
    // all.
    ASSERT_TRUE(first_table_changed);
    expect_moves_between(model, parent.peaks, output.peaks, residues);
    if (residues.size() == 2) {
      for (int t = 1; t <= model.n_tables; ++t) {
        const bool changed = parent.peaks(residues[0], t) != output.peaks(residues[0], t) ||
                             parent.peaks(residues[1], t) != output.peaks(residues[1], t);
        // If neither peak may go to the other residue, the table has to stay as it was. Emptying
        // both entries would lose peaks without placing any.
        if (changed) {
          EXPECT_FALSE(output.peaks(residues[0], t) == 0 && output.peaks(residues[1], t) == 0)
              << "table " << t << " emptied at both residues";
        }
      }
    }
    expect_no_use_grows(model, parent.peaks, output.peaks);
    ASSERT_EQ(output.counts, test::evaluate(model, output.peaks));
  }
  EXPECT_GT(successes, 100);
  EXPECT_GT(failures, 50);
}

// With one table both operators draw one number for the table, then make the same move.
TEST(MutationAd2, OneTableBehavesAsTheMoveWithinOneTable) {
  RandomStream random;
  std::mt19937 rng(47);
  test::RandomModelShape shape;
  shape.distinct_tables = false;
  shape.max_tables = 1;
  shape.candidate_share = 0.5;
  int successes = 0;
  for (int iteration = 0; iteration < 200; ++iteration) {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    const test::Model model = test::random_model(rng, shape);
    const ASSIGNMENT parent = test::random_individual(model, rng, 0.7);
    const std::uint32_t seed = rng();
    ASSIGNMENT out1, out2;
    int failed1 = -1, failed2 = -1;
    random.set(seed);
    failed1 = MUTATION_AD_1(parent, model.tables, model.connections, model.n_residues, 1, random, out1) ? 0 : 1;
    const std::uint32_t state1 = random.state();
    random.set(seed);
    failed2 = MUTATION_AD_2(parent, model.tables, model.connections, model.n_residues, 1, random, out2) ? 0 : 1;
    ASSERT_EQ(failed2, failed1);
    // Checked before failures are skipped, so the operators must use equally many draws even when
    // no move is found.
    ASSERT_EQ(random.state(), state1);
    if (failed1 == 1) continue;
    ++successes;
    ASSERT_EQ(out2.peaks, out1.peaks);
    ASSERT_EQ(out2.counts, out1.counts);
  }
  EXPECT_GT(successes, 50);
}

// One table of three residues and no connection rows; `placed` is the parent's column,
// residues_of_peak the candidate residues of peaks 1 and 2.
struct Ad1Case {
  const char* name;
  std::vector<int> placed;
  std::vector<std::vector<int>> residues_of_peak;
  std::vector<int> preassigned;
  bool fails;
  std::vector<int> expected;
};

// Each case has one possible result whichever residue the shuffle puts first, so a single expected
// column holds for all seeds. In the last case peak 2 may only sit at residue 2 and cannot start;
// peak 1 moves there, peak 2 cannot go to residue 1 in return, and {1, 2, 0} becomes {0, 1, 0}.
TEST(MutationAd1, SmallMoves) {
  RandomStream random;
  const Ad1Case cases[] = {
      {"no_placed_peak", {0, 0, 0}, {{1, 2}, {2, 3}}, {}, true, {}},
      {"peaks_with_one_candidate_residue", {1, 2, 0}, {{1}, {2}}, {}, true, {}},
      {"peak_at_a_preassigned_residue", {1, 0, 0}, {{1, 2}, {3}}, {1}, true, {}},
      {"target_preassigned", {1, 2, 0}, {{1, 2}, {2}}, {2}, true, {}},
      {"target_already_holds_the_peak", {1, 1, 0}, {{1, 2}, {3}}, {}, true, {}},
      {"move_to_an_empty_residue", {1, 0, 0}, {{1, 2}, {3}}, {}, false, {0, 1, 0}},
      {"swap_when_both_may_move", {1, 2, 0}, {{1, 2}, {1, 2}}, {}, false, {2, 1, 0}},
      {"peak_found_there_dropped", {1, 2, 0}, {{1, 2}, {2}}, {}, false, {0, 1, 0}}};
  for (const Ad1Case& c : cases) {
    SCOPED_TRACE(c.name);
    Array<SPECTRUM_TABLE> tables(1);
    tables(1) = test::make_plain_table(2, 2);
    test::set_candidates(tables(1), 3, c.residues_of_peak);
    // Marked after the candidates are set, so the mark applies to a table that already has them.
    for (const int r : c.preassigned) test::mark_preassigned(tables(1), r);
    ASSIGNMENT parent = test::make_individual(3, 1, {});
    for (int r = 1; r <= 3; ++r) {
      parent.peaks(r, 1) = c.placed[static_cast<std::size_t>(r - 1)];
      parent.counts.Nu += parent.peaks(r, 1) != 0 ? 1 : 0;
    }
    for (std::uint32_t i = 1; i <= 12; ++i) {
      const std::uint32_t seed = test::spread_seed(i);
      ASSIGNMENT output;
      random.set(seed);
      const bool made = MUTATION_AD_1(parent, tables, CONNECTION_TABLE{}, 3, 1, random, output);
      // With nothing placed there is nothing to shuffle, so the stream moves by the single draw
      // for the table.
      if (c.placed == std::vector<int>{0, 0, 0}) {
        EXPECT_EQ(random.state(), state_after(seed, 1)) << "only the table is drawn";
      }
      ASSERT_EQ(made, !c.fails) << "seed " << seed;
      // A failing case has an empty expected column, which must not be indexed.
      if (c.fails) continue;
      for (int r = 1; r <= 3; ++r) EXPECT_EQ(output.peaks(r, 1), c.expected[static_cast<std::size_t>(r - 1)]);
      int used = 0;
      for (const int v : c.expected) used += v != 0 ? 1 : 0;
      EXPECT_EQ(output.counts.Nu, used);
    }
  }
}

// Two tables, two residues. Table 1: p1 at residue 1, a candidate of residues 1 and 2; residue
// 2 empty. Started there, the move takes p1 to residue 2 and table 2 follows the exchange of
// residues 1 and 2. Table 2 varies; `fails_first` says whether a call that starts in table 2
// finds no move.
struct Ad2Case {
  const char* name;
  std::vector<int> table2;                       // entries at residues 1 and 2
  std::vector<std::vector<int>> residues_of_peak;  // of peaks 1 and 2 of table 2
  bool preassign_residue_1;
  std::vector<int> expected_table2;
  bool fails_first;
};

// Follows what happens in table 2 when table 1 exchanges its residues. In only_one_may_move, peak
// 2 may go to residue 1 but peak 1 may not go to residue 2, so {1, 2} becomes {2, 0}. Starting
// from table 2 gives the same result there, because peak 2 can make that move itself and table 1
// follows.
TEST(MutationAd2, OtherTablesExchangeAsFarAsCandidatesAllow) {
  RandomStream random;
  const Ad2Case cases[] = {
      {"neither_may_move_table_unchanged", {1, 2}, {{1}, {2}}, false, {1, 2}, true},
      {"only_one_may_move", {1, 2}, {{1}, {1, 2}}, false, {2, 0}, false},
      {"preassigned_entry_exchanged", {1, 2}, {{1, 2}, {1, 2}}, true, {2, 1}, true},
      {"two_empty_entries_stay_empty", {0, 0}, {{1, 2}, {1, 2}}, false, {0, 0}, true}};
  for (const Ad2Case& c : cases) {
    SCOPED_TRACE(c.name);
    Array<SPECTRUM_TABLE> tables(2);
    tables(1) = test::make_plain_table(1);
    test::set_candidates(tables(1), 2, {{1, 2}});
    tables(2) = test::make_plain_table(2);
    test::set_candidates(tables(2), 2, c.residues_of_peak);
    // The pre-assignment blocks a start in table 2, yet the entry is still exchanged when the move
    // starts in table 1; the expected {2, 1} fixes that difference.
    if (c.preassign_residue_1) test::mark_preassigned(tables(2), 1);
    const CONNECTION_TABLE rows = test::make_connections({{1, 2, 1, 1, 0, 0}, {2, 1, 1, 1, 0, 1}});
    // The triples are residue, table and peak.
    ASSIGNMENT parent = test::make_individual(2, 2, {{1, 1, 1}, {1, 2, c.table2[0]}, {2, 2, c.table2[1]}});
    // The parent needs counts that fit its peaks before the operator is called.
    parent.counts = EVALUATE_IDV(parent.peaks, tables, rows, 2, 2, rows.n_connections);
    int successes = 0;
    for (std::uint32_t i = 1; i <= 16; ++i) {
      const std::uint32_t seed = test::spread_seed(i);
      Array<int> B(2);
      // Repeats the first shuffle of the operator to see which table this seed starts in.
      B(1) = 1, B(2) = 2;
      random.set(seed);
      SHUFFLE_Y(B, 2, random);
      ASSIGNMENT output;
      random.set(seed);
      const bool made = MUTATION_AD_2(parent, tables, rows, 2, 2, random, output);
      if (B(1) == 2 && c.fails_first) {
        EXPECT_FALSE(made) << "seed " << seed;
        continue;
      }
      ASSERT_TRUE(made) << "seed " << seed;
      ++successes;
      // These entries are the same whichever table started, since a successful move exchanges
      // residues 1 and 2 in table 1 as well.
      EXPECT_EQ(output.peaks(1, 1), 0);
      EXPECT_EQ(output.peaks(2, 1), 1);
      EXPECT_EQ(output.peaks(1, 2), c.expected_table2[0]);
      EXPECT_EQ(output.peaks(2, 2), c.expected_table2[1]);
      test::Counts full;
      full = EVALUATE_IDV(output.peaks, tables, rows, 2, 2, rows.n_connections);
      EXPECT_EQ(output.counts, full);
    }
    // Fails if every seed happened to start in table 2 of a case that finds no move there, which
    // would leave the expected entries unchecked.
    EXPECT_GT(successes, 0);
  }
}

}  // namespace
}  // namespace orvelle
