/*
 * Checks that a mutation changes one entry of a parent to a value that is allowed there, or fails
 * without touching the random stream. Random models are judged by an exhaustive search over the
 * entries, which says in advance whether the call must succeed. A small fixed model then pins down
 * the draws spent on tries that lead nowhere, by replaying them on a second stream. The last test
 * collects situations in which no entry can change, including models without residues or tables.
 */
#include "variation/mutation.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/random_model.hpp"
#include "tests/support/draws.hpp"

namespace orvelle {
namespace {

using test::changed_cells;
using test::state_after;

// A value draw gives 0 when u < q and a candidate otherwise, u in [0, 1).
bool null_drawable(float q) { return q > 0.0f; }
bool candidate_drawable(float q) { return q < 1.0f; }

// Whether some entry of the parent has a value, other than its own, that a draw can produce and
// that capacity does not refuse.
bool some_entry_can_change(const test::Model& model, const Matrix<int>& peaks, float q) {
  // Visiting the entries one by one, with no draws, gives an answer that does not depend on how
  // MUTATION searches.
  for (int t = 1; t <= model.n_tables; ++t) {
    const SPECTRUM_TABLE& table = model.tables(t);
    for (int r = 1; r <= model.n_residues; ++r) {
      const int old = peaks(r, t);
      if (table.n_candidates(r) < 1) continue;
      if (old != 0 && null_drawable(q)) return true;
      if (!candidate_drawable(q)) continue;
      for (int j = 1; j <= table.n_candidates(r); ++j) {
        const int v = table.candidates(j, r);
        // Since v differs from the entry's own value, the uses counted lie at other residues. With
        // capacity 1, one use elsewhere blocks the peak and no use leaves it open.
        if (v != old && test::uses_of(peaks, model.n_residues, t, v) != table.capacity(v)) return true;
      }
    }
  }
  return false;
}

TEST(Mutation, RandomParentsGiveOneValidChangeOrAFailureWithoutDraws) {
  RandomStream random;
  std::mt19937 rng(12);
  // At 0 null cannot be drawn and at 1 no candidate can, while 0.3 allows both. Taking iteration %
  // 3 gives each value 200 of the 600 rounds.
  const float null_probabilities[] = {0.0f, 0.3f, 1.0f};
  int successes = 0, failures = 0;
  for (int iteration = 0; iteration < 600; ++iteration) {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    test::RandomModelShape shape;
    // Few residues, sparse candidates, many pre-assigned residues and a capacity limit down to 0
    // are mixed in so that some parents cannot change at all.
    shape.max_residues = std::uniform_int_distribution<int>(1, 8)(rng);
    shape.candidate_share = std::uniform_int_distribution<int>(0, 1)(rng) ? 0.5 : 0.1;
    shape.preassigned_share = std::uniform_int_distribution<int>(0, 1)(rng) ? 0.0 : 0.5;
    shape.max_capacity = std::uniform_int_distribution<int>(0, 2)(rng);
    const test::Model model = test::random_model(rng, shape);
    const ASSIGNMENT parent = test::random_individual(model, rng, 0.8);
    const ASSIGNMENT before = parent;
    const float q = null_probabilities[iteration % 3];
    const std::uint32_t seed = rng();

    ASSIGNMENT output;
    random.set(seed);
    const bool made = MUTATION(parent, model.tables, model.connections, model.n_residues, model.n_tables, q, random, output);
    ASSERT_TRUE(same_peaks(parent, before));
    if (!some_entry_can_change(model, parent.peaks, q)) {
      ASSERT_FALSE(made);
      // A stream set to 0 is expected to read back as a different fixed state, hence the special
      // case.
      ASSERT_EQ(random.state(), seed == 0 ? 183608127u : seed) << "a failure draws nothing";
      ++failures;
      continue;
    }
    ASSERT_TRUE(made);
    ++successes;
    const auto cells = changed_cells(parent.peaks, output.peaks);
    ASSERT_EQ(cells.size(), 1u);
    const auto [r, t] = cells.front();
    const SPECTRUM_TABLE& table = model.tables(t);
    ASSERT_GE(table.n_candidates(r), 1) << "pre-assigned and candidate-free residues never change";
    const int v = output.peaks(r, t);
    if (v == 0) {
      EXPECT_TRUE(null_drawable(q));
    } else {
      EXPECT_TRUE(candidate_drawable(q));
      EXPECT_TRUE(test::is_candidate_of(table, v, r)) << "peak " << v << " at residue " << r;
      // Uses are counted in the parent, before the new peak is added. Counting in the output would
      // include the new use and reject a peak that just fills its capacity.
      EXPECT_NE(test::uses_of(parent.peaks, model.n_residues, t, v), table.capacity(v)) << "capacity used up";
    }
    ASSERT_EQ(output.counts, test::evaluate(model, output.peaks));
  }
  EXPECT_GT(successes, 200);
  EXPECT_GT(failures, 20);
}

// One table, four residues, capacity 1:
//   residue 1: null, only candidate p1, which the pre-assigned residue 2 already holds;
//   residue 2: pre-assigned p1;
//   residue 3: holds p2, its only candidate;
//   residue 4: null, only candidate p3.
// Each try draws a residue and a table; what follows depends on the residue and the null
// probability, and the try either ends the call or the next try begins.
struct Try {
  // Draws made after the two that pick the residue and the table.
  int value_draws;
  bool ends;
};

// Entry r - 1 of tries tells what follows when residue r is drawn. One residue alone ends the call
// in each case, so the resulting change is the same for every seed.
struct RedrawCase {
  const char* name;
  float null_probability;
  Try tries[4];
  int changed_residue, new_value;
};

TEST(Mutation, RedrawsTheEntryWhenItCannotChange) {
  RandomStream random;
  Array<SPECTRUM_TABLE> tables(1);
  tables(1) = test::make_plain_table(3);
  // List j names the residues for peak j, so p1 is a candidate at residues 1 and 2. Residue 2 is
  // then marked pre-assigned and keeps p1 in use.
  test::set_candidates(tables(1), 4, {{1, 2}, {3}, {4}});
  test::mark_preassigned(tables(1), 2);
  const CONNECTION_TABLE rows;
  const ASSIGNMENT parent = [] {
    ASSIGNMENT a = test::make_individual(4, 1, {{2, 1, 1}, {3, 1, 2}});
    // Nu starts at 2 for the two placed peaks. It must fall to 1 when residue 3 is emptied and
    // rise to 3 when residue 4 is filled.
    a.counts.Nu = 2;
    return a;
  }();
  const RedrawCase cases[] = {
      // p1 is drawn at residue 1 (null test, index) and refused; residue 3 has no other value.
      {"null_probability_0", 0.0f, {{2, false}, {0, false}, {0, false}, {2, true}}, 4, 3},
      // Null entries cannot change; residue 3 becomes null after its null test.
      {"null_probability_1", 1.0f, {{0, false}, {0, false}, {1, true}, {0, false}}, 3, 0}};
  for (const RedrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::uint32_t i = 1; i <= 30; ++i) {
      const std::uint32_t seed = test::spread_seed(i);
      RandomStream local;
      local.set(seed);
      // Replays the expected tries until one ends the call. The table draw is discarded because
      // there is only one table. With null probability 0, drawing residue 1 and then residue 4
      // takes (2 + 2) + (2 + 2) = 8 numbers.
      for (;;) {
        const int r = test::index_of(local.next(), 4);
        local.next();
        const Try& next = c.tries[r - 1];
        for (int d = 0; d < next.value_draws; ++d) local.next();
        if (next.ends) break;
      }
      ASSIGNMENT output;
      random.set(seed);
      const bool made = MUTATION(parent, tables, rows, 4, 1, c.null_probability, random, output);
      ASSERT_TRUE(made);
      ASSERT_EQ(random.state(), local.state()) << "seed " << seed;
      ASSERT_EQ(changed_cells(parent.peaks, output.peaks), (std::vector<std::pair<int, int>>{{c.changed_residue, 1}}));
      EXPECT_EQ(output.peaks(c.changed_residue, 1), c.new_value);
      EXPECT_EQ(output.counts.Nu, c.new_value == 0 ? 1 : 3);
    }
  }
}

struct FailureCase {
  const char* name;
  int n_residues, n_tables;
  float null_probability;
  // Fills the tables of the case in place; the array already has n_tables entries when this runs.
  std::function<void(Array<SPECTRUM_TABLE>&)> set_up;
  std::vector<test::Placed> parent;
};

TEST(Mutation, FailsWithoutDrawingWhenNothingCanChange) {
  RandomStream random;
  const FailureCase cases[] = {
      {"preassigned_or_candidate_free", 2, 1, 0.5f,
       [](Array<SPECTRUM_TABLE>& t) {
         t(1) = test::make_plain_table(1);
         test::set_candidates(t(1), 2, {{1}});
         test::mark_preassigned(t(1), 1);
       },
       {{1, 1, 1}}},
      {"capacity_zero_and_null_entries", 2, 1, 0.4f,
       [](Array<SPECTRUM_TABLE>& t) {
         // The second argument makes the capacity 0. The peak has 0 uses, which equals its
         // capacity, so it is refused, and drawing null would leave a null entry as it is.
         t(1) = test::make_plain_table(1, 0);
         test::set_candidates(t(1), 2, {{1, 2}});
       },
       {}},
      {"only_candidate_in_place_or_used_up", 2, 1, 0.0f,
       [](Array<SPECTRUM_TABLE>& t) {
         // Null cannot be drawn at probability 0, residue 1 already holds p1, and residue 2 cannot
         // take it because that one use fills the capacity.
         t(1) = test::make_plain_table(1);
         test::set_candidates(t(1), 2, {{1, 2}});
       },
       {{1, 1, 1}}},
      {"null_probability_1_and_null_entries", 2, 2, 1.0f,
       [](Array<SPECTRUM_TABLE>& t) {
         for (int k = 1; k <= 2; ++k) {
           t(k) = test::make_plain_table(2);
           test::set_candidates(t(k), 2, {{1, 2}, {2}});
         }
       },
       {}},
      {"no_residues", 0, 1, 0.5f, [](Array<SPECTRUM_TABLE>& t) { t(1) = test::make_plain_table(2); }, {}},
      {"no_tables", 3, 0, 0.5f, [](Array<SPECTRUM_TABLE>&) {}, {}}};
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    Array<SPECTRUM_TABLE> tables(c.n_tables);
    c.set_up(tables);
    const ASSIGNMENT parent = test::make_individual(c.n_residues, c.n_tables, c.parent);
    ASSIGNMENT output;
    // A nonzero count is planted so that the last check shows a failing call resetting the counts
    // of its output.
    output.counts.Nu = 7;
    random.set(4242);
    const bool made = MUTATION(parent, tables, CONNECTION_TABLE{}, c.n_residues, c.n_tables, c.null_probability, random, output);
    EXPECT_FALSE(made);
    EXPECT_EQ(random.state(), 4242u);
    EXPECT_EQ(output.counts, test::Counts{});
  }
}

}  // namespace
}  // namespace orvelle
