#include "run/nsga_stage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "model/random_start.hpp"
#include "run/starting_group.hpp"
#include "selection/elitism.hpp"
#include "tests/support/run_fixture.hpp"

namespace orvelle {
namespace {

using namespace test;

void set_ranks(RUN& run, const std::vector<int>& orders, const std::vector<float>& distances) {
  for (int i = 1; i <= static_cast<int>(orders.size()); ++i) {
    run.collections.pareto_order(i) = orders[static_cast<std::size_t>(i - 1)];
    run.collections.crowding_distance(i) = distances[static_cast<std::size_t>(i - 1)];
  }
}

std::vector<int> pool_of(const RUN& run) { return run.collections.mating_pool.values(); }

TEST(FillMatingPool, WholeGroupInOrderWithoutDrawing) {
  RUN run = make_run(ordinary_input(), 4, 4);
  set_ranks(run, {3, 1, 2, 1}, {0.0f, 1.0f, 2.0f, 3.0f});
  run.random.set(77);
  FILL_MATING_POOL(run);
  EXPECT_EQ(pool_of(run), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(run.random.state(), state_after(77, 0));
}

TEST(FillMatingPool, TournamentBetweenTwoGoesByOrderThenDistanceThenFirstDrawn) {
  // A group of two and a pool of one: the two drawn candidates are 1 and 2 in either order, and
  // the first drawn is 1 + int(2u) of the first draw.
  struct Case {
    const char* name;
    std::vector<int> orders;
    std::vector<float> distances;
    int winner;  // 0: the first drawn
  } const cases[] = {
      {"lower order wins over a larger distance", {1, 2}, {0.0f, 5.0f}, 1},
      {"lower order wins, either position", {2, 1}, {5.0f, 0.0f}, 2},
      {"equal order: the larger distance wins", {1, 1}, {0.5f, 2.0f}, 2},
      {"equal order: the larger distance wins, either position", {3, 3}, {2.0f, 0.5f}, 1},
      {"equal order and distance: the first drawn wins", {2, 2}, {1.0f, 1.0f}, 0},
  };
  for (const Case& c : cases) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
      RUN run = make_run(ordinary_input(), 2, 1);
      set_ranks(run, c.orders, c.distances);
      RandomStream replay;
      replay.set(seed);
      const int first_drawn = index_from_draw(replay.next(), 2);
      run.random.set(seed);
      FILL_MATING_POOL(run);
      EXPECT_EQ(pool_of(run), std::vector<int>{c.winner == 0 ? first_drawn : c.winner}) << c.name << ", seed " << seed;
    }
  }
}

TEST(FillMatingPool, WinnersAreUniqueAndTheOneAlwaysBeatenNeverEnters) {
  // In each group member 4 loses every tournament it is drawn into (by order, then by
  // distance), so a pool of four out of five must be exactly the other members.
  struct Case {
    const char* name;
    std::vector<int> orders;
    std::vector<float> distances;
  } const cases[] = {
      {"worst order", {1, 2, 1, 3, 2}, {0.0f, 0.0f, 0.0f, 9.0f, 0.0f}},
      {"equal order, smallest distance", {1, 1, 1, 1, 1}, {1.0f, 0.5f, 2.0f, 0.25f, 1.0f}},
  };
  for (const Case& c : cases) {
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
      RUN run = make_run(ordinary_input(), 5, 4);
      set_ranks(run, c.orders, c.distances);
      run.random.set(seed);
      FILL_MATING_POOL(run);
      std::vector<int> pool = pool_of(run);
      std::sort(pool.begin(), pool.end());
      EXPECT_EQ(pool, (std::vector<int>{1, 2, 3, 5})) << c.name << ", seed " << seed;
    }
  }
}

struct Rates {
  const char* name;
  float crossover, mutation, additional;
};

// A random group of the ordinary input, evaluated and ranked as a run starts.
RUN started_run(int group_size, int pool_size, const Rates& rates, std::uint32_t seed) {
  RUN run = make_run(ordinary_input(), group_size, pool_size);
  RUN_PARAMETERS& p = run.parameters;
  p.crossover_rate = rates.crossover;
  p.mutation_rate = rates.mutation;
  p.add_mutation_rate = rates.additional;
  p.null_probability = 0.1f;
  p.n_nsga_attempts = 1;
  run.random.set(seed);
  INITIALIZE_RANDOMLY(run.tables, run.n_residues, run.n_tables, group_size, run.random, run.collections);
  EVALUATE_AND_RANK_GROUP(Program::hybrid, run.tables, run.connections, run.n_residues, run.n_tables, group_size,
                          run.collections);
  return run;
}

TEST(CollectOffspring, MakesGroupSizeNewIndividualsWithExactCounts) {
  const Rates rate_sets[] = {
      {"all operators", 0.8f, 0.8f, 0.5f},
      {"crossover only", 1.0f, 0.0f, 0.0f},
      {"mutation only", 0.0f, 1.0f, 0.0f},
      {"additional mutation only", 0.0f, 0.0f, 1.0f},
  };
  const int m = 6;
  for (const Rates& rates : rate_sets) {
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
      RUN run = started_run(m, 4, rates, seed);
      const Array<ASSIGNMENT> group_before = run.collections.GROUP;
      FILL_MATING_POOL(run);
      std::ostringstream out;
      COLLECT_OFFSPRING(run, out);
      const RUN_COLLECTIONS& c = run.collections;
      const std::string where = std::string(rates.name) + ", seed " + std::to_string(seed);
      ASSERT_EQ(c.n_offspring, m) << where;
      EXPECT_EQ(out.str(), "") << where;
      for (int j = 1; j <= m; ++j) {
        const ASSIGNMENT& child = c.offspring(j);
        const std::string which = where + ", offspring " + std::to_string(j);
        EXPECT_NE(child.counts.Nu, 0) << which;
        EXPECT_TRUE(std::any_of(child.peaks.values().begin(), child.peaks.values().end(), [](int v) { return v != 0; }))
            << which;
        EXPECT_EQ(child.counts, evaluated_counts(run, child.peaks)) << which;
        EXPECT_EQ(c.pool_counts(m + j), child.counts) << which;
        for (int g = 1; g <= m; ++g) EXPECT_NE(child.peaks, c.GROUP(g).peaks) << which << " equals member " << g;
        // The offspring are compared with each other only once two are stored, so the second may
        // repeat the first; every later one is new.
        if (j >= 3) {
          for (int k = 1; k < j; ++k) EXPECT_NE(child.peaks, c.offspring(k).peaks) << which << " equals " << k;
        }
      }
      for (int g = 1; g <= m; ++g) EXPECT_EQ(c.GROUP(g).peaks, group_before(g).peaks) << where << ": parent changed";
    }
  }
}

// Two residues of one type and one peak of capacity 1: the only non-empty matrices are (1, 0)
// and (0, 1). A group of three copies of (1, 0) can only ever gain (0, 1): once while no
// offspring is stored, once more while one is (the offspring are not yet compared), and never
// again. Mutation cannot change anything (null probability 0, the peak is used up), equal
// parents skip the crossover, and the move of the peak to residue 2 is found again and again.
TEST(NsgaStage, EndsACollectionThatCannotFillAndSelectsFromWhatItHas) {
  const TableInput table{{0.1f}, {{{1.0f}, "A", 1}}};
  RUN run = make_run("AA", {table}, {}, 3, 3);
  RUN_PARAMETERS& p = run.parameters;
  p.crossover_rate = p.mutation_rate = p.add_mutation_rate = 1.0f;
  p.null_probability = 0.0f;
  p.n_nsga_attempts = 1;
  for (int g = 1; g <= 3; ++g) set_member(run, g, {{1, 0}});
  int candidates_offered = 0;
  std::vector<Matrix<int>> choice;
  std::vector<Matrix<int>> offered_offspring;
  const Selection select = [&](RUN& r, int n_candidates, int free_step_offset) {
    candidates_offered = n_candidates;
    RUN_COLLECTIONS& c = r.collections;
    const int m = r.parameters.group_size;
    for (int j = 1; j <= c.n_offspring; ++j) offered_offspring.push_back(c.offspring(j).peaks);
    Choice kept = ELITISM_CHOICE(c.pool_counts, m, free_step_offset, n_candidates);
    for (int i = 1; i <= m; ++i) {
      const int k = kept.chosen(i);
      choice.push_back((k <= m ? c.GROUP(k) : c.offspring(k - m)).peaks);
    }
    return kept;
  };
  run.random.set(5);
  std::ostringstream out;
  NSGA_STAGE(run, 1, select, out);

  const std::vector<std::string> lines = lines_of(out.str());
  ASSERT_EQ(lines.size(), 1u) << out.str();
  EXPECT_NE(lines[0].find("Warning"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(std::to_string(IDLE_PASS_LIMIT)), std::string::npos) << lines[0];
  const RUN_COLLECTIONS& c = run.collections;
  ASSERT_EQ(c.n_offspring, 2);
  ASSERT_EQ(offered_offspring.size(), 2u);
  EXPECT_EQ(offered_offspring[0], peaks_of({{0, 1}}));
  EXPECT_EQ(offered_offspring[1], peaks_of({{0, 1}}));
  EXPECT_EQ(candidates_offered, 3 + 2);
  for (int g = 1; g <= 3; ++g) {
    const ASSIGNMENT& a = c.GROUP(g);
    EXPECT_EQ(a.peaks, choice[static_cast<std::size_t>(g - 1)]) << "member " << g << " is the selection's choice";
    EXPECT_TRUE(a.peaks == peaks_of({{1, 0}}) || a.peaks == peaks_of({{0, 1}})) << "member " << g;
    EXPECT_EQ(a.counts, evaluated_counts(run, a.peaks)) << "member " << g;
    EXPECT_GE(c.pareto_order(g), 1);
  }
}

TEST(CollectOffspring, PoolOfOneSkipsTheCrossoverAfterItsTest) {
  // Only the crossover could apply, and with one parent it never can: each pass draws exactly
  // the three probability tests until the idle limit ends the collection.
  RUN run = make_run(ordinary_input(), 2, 1);
  run.parameters.crossover_rate = 1.0f;
  set_member(run, 1, {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 2, 0, 0, 0, 0, 0, 0, 0, 0}});
  set_member(run, 2, {{0, 0, 3, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 4, 0, 0, 0, 0, 0, 0}});
  run.collections.mating_pool(1) = 2;
  run.random.set(31);
  std::ostringstream out;
  COLLECT_OFFSPRING(run, out);
  EXPECT_EQ(run.collections.n_offspring, 0);
  EXPECT_EQ(lines_of(out.str()).size(), 1u) << out.str();
  EXPECT_EQ(run.random.state(), state_after(31, 3 * IDLE_PASS_LIMIT));
}

}  // namespace
}  // namespace orvelle
