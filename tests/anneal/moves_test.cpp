#include "anneal/moves.hpp"

#include <gtest/gtest.h>

#include <random>

#include "tests/anneal/anneal_fixture.hpp"

namespace orvelle {
namespace {

using anneal_testing::expect_invariants;
using anneal_testing::irregular_start;
using anneal_testing::make_context;
using anneal_testing::make_likelihood_context;

void expect_same_state(const ANNEAL_STATE& a, const ANNEAL_STATE& b) {
  ASSERT_EQ(a.peaks, b.peaks);
  ASSERT_EQ(a.value, b.value);
  ASSERT_EQ(a.uses, b.uses);
  ASSERT_EQ(a.hash, b.hash);
}

struct PropertyCase {
  MoveKind kind;
  bool distinct_tables;  // rows joining a table with itself are scored one-sidedly, so the
                         // counts are compared with a full evaluation only without them
  bool likelihood = false;  // the likelihood objective, compared with a full recomputation
};

void PrintTo(const PropertyCase& c, std::ostream* out) {
  *out << MOVE_NAMES[static_cast<std::size_t>(c.kind)] << (c.distinct_tables ? "" : ", with self rows")
       << (c.likelihood ? ", likelihood" : "");
}

class EveryMove : public testing::TestWithParam<PropertyCase> {};

// Random models (capacities 0 to 3, pre-assigned residues, residues without candidates) and
// random starts, a third of them with entries only a result file could hold. After every move
// that passes the capacity check, as the sweep applies them, the invariants hold; a move undone
// (refused, or thrown back at random as Metropolis would) leaves the state exactly as it was.
TEST_P(EveryMove, KeepsCountsCandidacyCapacityAndPreassignment) {
  const PropertyCase c = GetParam();
  std::mt19937 rng(1234u + static_cast<unsigned>(c.kind) * 17u + (c.distinct_tables ? 0u : 1000u) +
                   (c.likelihood ? 5000u : 0u));
  test::RandomModelShape shape;
  shape.max_residues = 12;
  shape.max_tables = 3;
  shape.max_peaks = 8;
  shape.max_columns = 2;
  shape.max_connections = 6;
  shape.distinct_tables = c.distinct_tables;
  shape.candidate_share = 0.5;
  shape.preassigned_share = 0.1;
  shape.max_capacity = 3;
  long long built = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const test::Model model = test::random_model(rng, shape);
    const ANNEAL_CONTEXT context = c.likelihood ? make_likelihood_context(model, rng) : make_context(model);
    const Matrix<int> start = irregular_start(model, rng, trial % 3 == 0 ? 0.15 : 0.0);
    ANNEAL_STATE state;
    SET_STATE(context, start, state);
    RandomStream stream;
    stream.set(static_cast<std::uint32_t>(trial) + 1u);
    MOVE_JOURNAL journal;
    MOVE_SCRATCH scratch;
    for (int m = 0; m < 40; ++m) {
      const ANNEAL_STATE before = state;
      BEGIN_MOVE(state, journal);
      const bool proposed = PROPOSE_MOVE(c.kind, context, state, journal, stream, scratch);
      if (!proposed || !MOVE_KEEPS_CAPACITY(context, state, journal)) {
        UNDO_MOVE(state, journal);
        expect_same_state(state, before);
        continue;
      }
      if (!journal.changes.empty()) ++built;
      expect_invariants(model, context, start, state, c.distinct_tables, MOVE_NAMES[static_cast<std::size_t>(c.kind)]);
      if (HasFatalFailure()) return;
      if (stream.next() < 0.3f) {
        UNDO_MOVE(state, journal);
        expect_same_state(state, before);
      }
    }
  }
  // The test means something only if the move was made often.
  EXPECT_GT(built, 200);
}

INSTANTIATE_TEST_SUITE_P(
    Anneal, EveryMove,
    testing::Values(PropertyCase{MoveKind::single_cell, true}, PropertyCase{MoveKind::peak_move, true},
                    PropertyCase{MoveKind::residue_exchange, true}, PropertyCase{MoveKind::spin_system, true},
                    PropertyCase{MoveKind::link_guided, true}, PropertyCase{MoveKind::fragment, true},
                    PropertyCase{MoveKind::single_cell, false}, PropertyCase{MoveKind::residue_exchange, false},
                    PropertyCase{MoveKind::link_guided, false}, PropertyCase{MoveKind::fragment, false},
                    PropertyCase{MoveKind::single_cell, true, true}, PropertyCase{MoveKind::peak_move, true, true},
                    PropertyCase{MoveKind::residue_exchange, true, true},
                    PropertyCase{MoveKind::spin_system, true, true}, PropertyCase{MoveKind::link_guided, true, true},
                    PropertyCase{MoveKind::fragment, true, true}, PropertyCase{MoveKind::single_cell, false, true},
                    PropertyCase{MoveKind::peak_move, false, true},
                    PropertyCase{MoveKind::residue_exchange, false, true},
                    PropertyCase{MoveKind::spin_system, false, true},
                    PropertyCase{MoveKind::link_guided, false, true}, PropertyCase{MoveKind::fragment, false, true}),
    [](const testing::TestParamInfo<PropertyCase>& info) {
      std::string name = MOVE_NAMES[static_cast<std::size_t>(info.param.kind)];
      for (char& ch : name) ch = ch == ' ' ? '_' : ch;
      return name + (info.param.distinct_tables ? "" : "_with_self_rows") +
             (info.param.likelihood ? "_likelihood" : "");
    });

// The link flags of rows i and i + 1 read slot by slot from every slot of both rows' tables.
std::uint8_t flags_over_every_slot(const ANNEAL_CONTEXT& context, const ANNEAL_STATE& state, int i) {
  std::uint8_t flags = 0;
  for (int t = 1; t <= context.n_tables; ++t) {
    const std::vector<PARTNER_SLOT>& slots = context.links.slots(t);
    for (std::size_t k = 0; k < slots.size(); ++k) {
      const int d = slots[k].difference;
      if (d == 0) continue;
      const int own_row = d == +1 ? i : i + 1;
      const int p = state.peaks(own_row, t);
      const int q = state.peaks(own_row + d, slots[k].table);
      if (p != 0 && q != 0) flags |= context.links.link(t)[k](p, q);
    }
  }
  return flags;
}

// Random models, with and without rows joining a table with itself, and random starts: two rows
// link well exactly when some slot of either row sees a good link and none a bad one.
TEST(RowsLinkWell, AgreesWithEverySlotOfBothRows) {
  std::mt19937 rng(77u);
  test::RandomModelShape shape;
  shape.max_residues = 10;
  shape.max_tables = 3;
  shape.max_peaks = 6;
  shape.max_columns = 2;
  shape.max_connections = 6;
  shape.candidate_share = 0.7;
  int well = 0, not_well = 0;
  for (int trial = 0; trial < 200; ++trial) {
    shape.distinct_tables = trial % 2 == 0;
    const test::Model model = test::random_model(rng, shape);
    const ANNEAL_CONTEXT context = make_context(model);
    ANNEAL_STATE state;
    SET_STATE(context, irregular_start(model, rng, 0.0), state);
    for (int i = 1; i < context.n_residues; ++i) {
      const bool expected = flags_over_every_slot(context, state, i) == LINK_GOOD;
      ASSERT_EQ(rows_link_well(context, state, i), expected) << "trial " << trial << ", rows " << i << " and " << i + 1;
      ++(expected ? well : not_well);
    }
  }
  // Both answers occur often enough for the comparison to mean something.
  EXPECT_GT(well, 50);
  EXPECT_GT(not_well, 50);
}

// Rows 1 to 10 labelled by their numbers: the content of rows first..last after a fragment move.
std::vector<int> moved_rows(int a, int L, int c, bool swap) {
  int first = 0, last = 0;
  fragment_range(a, L, c, swap, first, last);
  std::vector<int> rows;
  for (int x = first; x <= last; ++x) rows.push_back(fragment_source_row(a, L, c, swap, x));
  return rows;
}

TEST(FragmentMove, LandsWholeAtItsNewStartByRotationOrSwap) {
  struct Case {
    int a, L, c;
    bool swap;
    std::vector<int> rows;  // from the first changed row on
  };
  for (const Case& k : {
           Case{3, 3, 7, false, {6, 7, 8, 9, 3, 4, 5}},  // right: rows 6-9 close up to 3-6
           Case{6, 3, 2, false, {6, 7, 8, 2, 3, 4, 5}},  // left: rows 2-5 move behind it
           Case{3, 3, 4, false, {6, 3, 4, 5}},           // one residue on, overlapping its old place
           Case{4, 2, 3, false, {4, 5, 3}},              // one residue back
           Case{2, 2, 6, true, {6, 7, 4, 5, 2, 3}},      // swap with the block at 6-7
           Case{7, 3, 1, true, {7, 8, 9, 4, 5, 6, 1, 2, 3}},
       }) {
    EXPECT_EQ(moved_rows(k.a, k.L, k.c, k.swap), k.rows)
        << "fragment " << k.a << "+" << k.L << " to " << k.c << (k.swap ? " by swap" : " by rotation");
  }
}

}  // namespace
}  // namespace orvelle
