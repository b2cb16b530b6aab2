/*
 * Checks that EVALUATE_AND_RANK_GROUP fills in the counts and the Pareto order of each member of a
 * group. Random groups are compared with the counts of the test support code, and their fronts are
 * tested against the definition of dominance instead of a second sorting routine. Counts are
 * checked before fronts, because the objectives used for the front check are computed from those
 * same counts. A small worked group then shows that the two programs can rank the same members
 * differently.
 */
#include "run/starting_group.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/clock.hpp"
#include "common/console_line.hpp"
#include "common/random_stream.hpp"
#include "selection/objective_rows.hpp"
#include "tests/support/random_model.hpp"


namespace orvelle {
namespace {

// The columns each program ranks its start by (their choice is checked on worked values in
// tests/selection/objective_rows_test.cpp).
std::vector<float> objectives_of(Program program, const ASSIGNMENT& a) {
  // A row has a fixed store of values of which only the first size entries are in use, so the copy
  // stops there.
  const ObjectiveRow row = program == Program::hybrid ? hybrid_search_row(a.counts) : score_row(a.counts);
  return std::vector<float>(row.values.begin(), row.values.begin() + row.size);
}

// Larger is better in each column. One worse column settles the answer at once, and equal rows do
// not dominate each other: (1, 2) dominates (1, 1) but not (1, 2).
bool dominates(const std::vector<float>& q, const std::vector<float>& p) {
  bool better = false;
  for (std::size_t k = 0; k < q.size(); ++k) {
    if (q[k] < p[k]) return false;
    better = better || q[k] > p[k];
  }
  return better;
}

// Every member's front is the one non-dominated sorting gives: nobody in its own or a later
// front dominates it, and (past front 1) somebody in the front before does.
void expect_sorted_into_fronts(Program program, const RUN_COLLECTIONS& run, int group_size) {
  int n_fronts = 0;
  for (int g = 1; g <= group_size; ++g) {
    // The order serves as an index into front_size below, so a value under 1 must end the check
    // here.
    ASSERT_GE(run.pareto_order(g), 1);
    n_fronts = std::max(n_fronts, run.pareto_order(g));
  }
  std::vector<int> front_size(static_cast<std::size_t>(n_fronts) + 1, 0);
  for (int g = 1; g <= group_size; ++g) ++front_size[static_cast<std::size_t>(run.pareto_order(g))];
  // Front numbers must have no gaps: orders 1, 1, 3 would leave front 2 empty and fail.
  for (int f = 1; f <= n_fronts; ++f) EXPECT_GE(front_size[static_cast<std::size_t>(f)], 1) << "front " << f;
  for (int p = 1; p <= group_size; ++p) {
    const auto op = objectives_of(program, run.GROUP(p));
    bool dominated_by_previous = false;
    for (int q = 1; q <= group_size; ++q) {
      const auto oq = objectives_of(program, run.GROUP(q));
      // The case q = p also passes through here and is harmless, since a row never dominates
      // itself.
      if (run.pareto_order(q) >= run.pareto_order(p)) {
        EXPECT_FALSE(dominates(oq, op)) << q << " dominates " << p << " from the same or a later front";
      }
      if (run.pareto_order(q) == run.pareto_order(p) - 1 && dominates(oq, op)) dominated_by_previous = true;
    }
    if (run.pareto_order(p) > 1) {
      EXPECT_TRUE(dominated_by_previous) << p;
    }
  }
}

TEST(EvaluateAndRankGroup, CountsAndFrontsOnRandomGroups) {
  std::mt19937 rng(5);
  for (int iteration = 0; iteration < 100; ++iteration) {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    const test::Model model = test::random_model(rng);
    const int group_size = std::uniform_int_distribution<int>(1, 10)(rng);
    for (const Program program : {Program::hybrid, Program::pure}) {
      RUN_COLLECTIONS run;
      CREATE_RUN_COLLECTIONS(group_size, 1, model.n_residues, model.n_tables, run);
      // Seeding by iteration inside the program loop gives both programs the same individuals.
      std::mt19937 group_rng(static_cast<std::uint32_t>(iteration));
      for (int g = 1; g <= group_size; ++g) {
        run.GROUP(g).peaks = test::random_individual(model, group_rng, 0.7).peaks;
        // Zero is not a valid front, so a member whose order was left unset fails the check for at
        // least 1.
        run.pareto_order(g) = 0;
      }
      EVALUATE_AND_RANK_GROUP(program, model.tables, model.connections, model.n_residues, model.n_tables, group_size,
                              run);
      for (int g = 1; g <= group_size; ++g) {
        ASSERT_EQ(run.GROUP(g).counts, test::evaluate(model, run.GROUP(g).peaks)) << "individual " << g;
      }
      expect_sorted_into_fronts(program, run, group_size);
    }
  }
}

// A: a good pair and an edge (Ng 1, Ne 1, Nu 3); B: three peaks whose shifts are all absent
// (Nu 3). With -Ne as the fourth column neither dominates; with the score (10 against 3) A does.
TEST(EvaluateAndRankGroup, FourthColumnDiffersBetweenThePrograms) {
  Array<SPECTRUM_TABLE> tables(2);
  tables(1) = test::make_table({{50.0f}, {50.0f}, {1000.5f}}, {{0.1f}, {0.1f}, {0.1f}}, {1, 1, 1});
  tables(2) = test::make_table({{50.0f}, {1000.5f}, {1000.5f}}, {{0.1f}, {0.1f}, {0.1f}}, {1, 1, 1});
  const CONNECTION_TABLE rows = test::make_connections({{1, 2, 1, 1, 0, 0}});
  const struct {
    Program program;
    int order_of_B;
  } cases[] = {{Program::hybrid, 1}, {Program::pure, 2}};
  // Under hybrid, A leads on Ng (1 against 0) but trails on -Ne (-1 against 0), so both stay in
  // front 1. Under pure, Ng and the score both favour A and nothing favours B, which moves to
  // front 2.
  for (const auto& c : cases) {
    RUN_COLLECTIONS run;
    CREATE_RUN_COLLECTIONS(2, 1, 3, 2, run);
    // Each triple is residue, table, peak: {2, 1, 2} places peak 2 of table 1 at residue 2.
    run.GROUP(1).peaks = test::make_individual(3, 2, {{1, 1, 1}, {1, 2, 1}, {2, 1, 2}}).peaks;
    run.GROUP(2).peaks = test::make_individual(3, 2, {{1, 1, 3}, {2, 2, 2}, {3, 2, 3}}).peaks;
    EVALUATE_AND_RANK_GROUP(c.program, tables, rows, 3, 2, 2, run);
    EXPECT_EQ(run.GROUP(1).counts, (test::Counts{1, 0, 1, 3}));
    EXPECT_EQ(run.GROUP(2).counts, (test::Counts{0, 0, 0, 3}));
    EXPECT_EQ(run.pareto_order(1), 1);
    EXPECT_EQ(run.pareto_order(2), c.order_of_B);
  }
}

}  // namespace
}  // namespace orvelle
