#include "evolution/monte_carlo.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/run_fixture.hpp"

namespace orvelle {
namespace {

using namespace test;

struct DeltaCase {
  const char* name;
  std::array<float, 4> w;
  Counts current, trial;
  float expected;
};

TEST(MoveDelta, WeighsEachCountChangeInItsDirection) {
  const std::array<float, 4> w{1.0f, 2.0f, 3.0f, 4.0f};
  const Counts base{5, 5, 5, 5};
  const DeltaCase cases[] = {
      {"more good connections raise it", w, base, Counts{6, 5, 5, 5}, 1.0f},
      {"more bad connections lower it", w, base, Counts{5, 6, 5, 5}, -2.0f},
      {"more edges lower it", w, base, Counts{5, 5, 6, 5}, -3.0f},
      {"more used peaks raise it", w, base, Counts{5, 5, 5, 6}, 4.0f},
      {"no change gives zero", w, base, base, 0.0f},
      {"all four at once", w, base, Counts{7, 4, 3, 2}, 2.0f + 2.0f + 6.0f - 12.0f},
      // 1e8 + 1 rounds back to 1e8 in single precision, so the sum taken left to right is
      // (1e8 + 1 - 1e8) + 1 = 1; any other order or a double accumulator gives 2.
      {"summed left to right in single precision",
       {1e8f, 1.0f, 1e8f, 1.0f},
       Counts{0, 1, 0, 0},
       Counts{1, 0, 1, 1},
       1.0f},
      // The difference 16777216 is formed in integers first; converting 16777217 and 1 to single
      // precision before subtracting would give 16777215.
      {"differences formed in integers",
       {1.0f, 0.0f, 0.0f, 0.0f},
       Counts{1, 0, 0, 0},
       Counts{16777217, 0, 0, 0},
       16777216.0f},
  };
  for (const DeltaCase& c : cases) EXPECT_EQ(move_delta(c.w, c.current, c.trial), c.expected) << c.name;
}

TEST(MetropolisAccepts, ComparesSinglePrecisionExpWithTheDraw) {
  const float largest_draw = 1.0f - 0x1p-24f;
  const float e_minus_one = std::exp(-1.0f);
  struct Case {
    float delta, u;
    bool accepted;
  } const cases[] = {
      {0.0f, largest_draw, true},  // delta >= 0 is always accepted
      {0.5f, largest_draw, true},
      {1000.0f, largest_draw, true},  // exp overflows to infinity
      {std::numeric_limits<float>::max(), largest_draw, true},
      {-1.0f, e_minus_one, true},  // equality accepts
      {-1.0f, std::nextafter(e_minus_one, 1.0f), false},
      {-0.5f, 0.99f, false},
      {-200.0f, 0.0f, true},  // exp underflows to 0, which still meets a draw of 0
      {-200.0f, 0x1p-24f, false},
      {std::numeric_limits<float>::quiet_NaN(), 0.0f, false},  // a NaN change is never accepted
  };
  for (const Case& c : cases) {
    EXPECT_EQ(metropolis_accepts(c.delta, c.u), c.accepted) << "delta " << c.delta << ", u " << c.u;
  }
}

// Three residues of type A, two tables of one column, six peaks of capacity 1 in each table and
// no connections, so only Nu changes. Members are full and pairwise differ in every entry, so a
// single mutation can never make a duplicate or an empty individual.
RUN full_group_run(float null_probability) {
  TableInput table{{0.1f}, {}};
  for (int p = 1; p <= 6; ++p) table.peaks.push_back({{static_cast<float>(p)}, "A", 1});
  RUN run = make_run("AAA", {table, table}, {}, 3, 3);
  run.parameters.null_probability = null_probability;
  run.parameters.n_mc_attempts = 1;
  set_member(run, 1, {{1, 2, 3}, {1, 2, 3}});
  set_member(run, 2, {{4, 5, 6}, {4, 5, 6}});
  set_member(run, 3, {{2, 3, 1}, {3, 1, 2}});
  return run;
}

Array<ASSIGNMENT> copy_of_group(const RUN& run) { return run.collections.GROUP; }

TEST(MonteCarloStage, AcceptsEveryNonDuplicateMoveWhenDeltaIsNotNegative) {
  // Zero weights give delta 0 for every move; a weight of -1000 on used peaks makes every drop
  // worth +1000, which overflows exp. Either way each member takes its one mutation.
  const std::array<float, 4> weights[] = {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, -1000.0f}};
  for (const auto& w : weights) {
    RUN run = full_group_run(0.5f);
    const Array<ASSIGNMENT> before = copy_of_group(run);
    run.random.set(4711);
    MONTE_CARLO_STAGE(run, w);
    for (int i = 1; i <= 3; ++i) {
      const ASSIGNMENT& a = run.collections.GROUP(i);
      EXPECT_EQ(entries_differing(a.peaks, before(i).peaks), 1) << "member " << i << ", w4 " << w[3];
      EXPECT_EQ(a.counts, evaluated_counts(run, a.peaks)) << "member " << i;
    }
  }
}

TEST(MonteCarloStage, RefusesWorseMovesAndDrawsOneNumberAfterEachMutation) {
  // Only drops are possible (null probability 1) and each costs 1000: exp(-1000) = 0 loses to
  // every draw. A drop of a full member takes three draws (residue, table, value), then the
  // acceptance draw follows.
  RUN run = full_group_run(1.0f);
  const Array<ASSIGNMENT> before = copy_of_group(run);
  run.random.set(4711);
  MONTE_CARLO_STAGE(run, {0.0f, 0.0f, 0.0f, 1000.0f});
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(run.collections.GROUP(i).peaks, before(i).peaks) << "member " << i;
  EXPECT_EQ(run.random.state(), state_after(4711, 3 * 4));
}

TEST(MonteCarloStage, AcceptsAWorseMoveWhenExpOfDeltaMeetsTheDrawThatFollowsTheMutation) {
  // Every drop costs 0.7, so member i is replaced exactly when exp(-0.7) >= its acceptance
  // draw, which is the fourth of its four draws (residue, table, value, acceptance).
  const float threshold = std::exp(-0.7f);
  int accepted = 0, refused = 0;
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    RUN run = full_group_run(1.0f);
    const Array<ASSIGNMENT> before = copy_of_group(run);
    RandomStream replay;
    replay.set(seed);
    run.random.set(seed);
    MONTE_CARLO_STAGE(run, {0.0f, 0.0f, 0.0f, 0.7f});
    for (int i = 1; i <= 3; ++i) {
      for (int d = 1; d <= 3; ++d) replay.next();
      const bool expected = threshold >= replay.next();
      (expected ? accepted : refused) += 1;
      EXPECT_EQ(entries_differing(run.collections.GROUP(i).peaks, before(i).peaks), expected ? 1 : 0)
          << "seed " << seed << ", member " << i;
    }
  }
  EXPECT_GT(accepted, 0);
  EXPECT_GT(refused, 0);
}

TEST(MonteCarloStage, RejectsAMoveThatDuplicatesAnotherMember) {
  // Residue 2 (C) has no candidate and keeps peak 3; with null probability 1 the only move of
  // a member is dropping its peak at residue 1, which every weight set here rewards (w4 = -1).
  const TableInput table{{0.1f}, {{{1.0f}, "A", 1}, {{2.0f}, "A", 1}, {{3.0f}, "G", 1}}};
  const std::array<float, 4> w{0.0f, 0.0f, 0.0f, -1.0f};

  RUN run = make_run("AC", {table}, {}, 2, 2);
  run.parameters.null_probability = 1.0f;
  run.parameters.n_mc_attempts = 1;
  set_member(run, 1, {{1, 3}});
  set_member(run, 2, {{0, 3}});  // cannot move: its only free entry is already null
  run.random.set(99);
  MONTE_CARLO_STAGE(run, w);
  EXPECT_EQ(run.collections.GROUP(1).peaks, peaks_of({{1, 3}})) << "the move would copy member 2";
  EXPECT_EQ(run.collections.GROUP(2).peaks, peaks_of({{0, 3}}));

  // Member 1 moves first and becomes (0, 3); member 2 then makes the same matrix, which is now a
  // duplicate of the replaced member 1.
  set_member(run, 2, {{2, 3}});
  run.random.set(99);
  MONTE_CARLO_STAGE(run, w);
  EXPECT_EQ(run.collections.GROUP(1).peaks, peaks_of({{0, 3}}));
  EXPECT_EQ(run.collections.GROUP(1).counts.Nu, 1);
  EXPECT_EQ(run.collections.GROUP(2).peaks, peaks_of({{2, 3}}));
}

TEST(MonteCarloStage, NoAttemptsChangeNothingAndDrawNothing) {
  RUN run = full_group_run(0.5f);
  run.parameters.n_mc_attempts = 0;
  const Array<ASSIGNMENT> before = copy_of_group(run);
  run.random.set(4711);
  MONTE_CARLO_STAGE(run, {0.0f, 0.0f, 0.0f, 0.0f});
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(run.collections.GROUP(i).peaks, before(i).peaks);
    EXPECT_EQ(run.collections.GROUP(i).counts, before(i).counts);
  }
  EXPECT_EQ(run.random.state(), state_after(4711, 0));
}

}  // namespace
}  // namespace orvelle
