/*
 * Checks the random filling of starting individuals and the names that ask for it. A second
 * RandomStream set to the same seed replays the draws, and equal end states show that the filling
 * used the predicted number of them. One test pins hand-traced outcomes on a tiny table, another
 * checks the placement rules over 200 random models. Pre-assigned peaks have to be in the
 * individuals before the filling runs.
 */
#include "model/random_start.hpp"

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
#include "tests/support/random_model.hpp"


namespace orvelle {
namespace {

// 1 + the integer part of u * n, the product in single precision.
int index_of(float u, int n) { return 1 + static_cast<int>(u * static_cast<float>(n)); }

TEST(IsRandomStart, OnlyTheThreeNullWords) {
  // Four letters and 124 blanks make 128 characters; trailing blanks must not change the answer.
  const std::string padded = "NULL" + std::string(124, ' ');
  for (const std::string& name : {std::string("NULL"), std::string("Null"), std::string("null"), padded}) {
    EXPECT_TRUE(is_random_start(name)) << "'" << name << "'";
  }
  // The mixed-case nULL is refused, so a plain case-insensitive comparison would not pass.
  for (const std::string& name : {std::string("NULL.txt"), std::string("nULL"), std::string("NUL"), std::string("")}) {
    EXPECT_FALSE(is_random_start(name)) << "'" << name << "'";
  }
}

// One table of five residues:
//   residue 1 has no candidate (nc = 0, still one draw);
//   residue 2 may hold p3, which is pre-assigned to residue 3 (no draw there);
//   residue 4 may hold p1 (capacity 1) or p2 (capacity 0);
//   residue 5 may hold p1 or p3 (capacity 1).
// Each individual draws k in 1..1, 1..2, 1..3, 1..3 for residues 1, 2, 4, 5.
struct InitialCase {
  // Indices to be drawn at residues 2, 4 and 5. One past the candidate count means null, as 2 does
  // at residue 2, which has a single candidate.
  int k2, k4, k5;
  // Peaks expected at those residues afterwards, 0 for null.
  int r2, r4, r5;
  const char* why;
};

TEST(InitializeRandomly, FollowsTheDrawsOnATinyCase) {
  Array<SPECTRUM_TABLE> tables(1);
  // The last list holds the capacities of p1, p2 and p3.
  tables(1) = test::make_table({{50.0f}, {51.0f}, {52.0f}}, {{0.1f}, {0.1f}, {0.1f}}, {1, 0, 1});
  test::set_candidates(tables(1), 5, {{4, 5}, {4}, {2, 5}});
  test::mark_preassigned(tables(1), 3);
  const std::vector<InitialCase> cases = {
      {1, 1, 1, 3, 1, 0, "p1 used up at residue 4 leaves residue 5 null"},
      {2, 3, 1, 0, 0, 1, "the last index of each draw leaves the cell null"},
      {2, 2, 2, 0, 0, 0, "capacity 0 is never placed; the pre-assigned p3 uses up its capacity"},
      {1, 1, 2, 3, 1, 3, "p3 held twice before residue 5 differs from its capacity, so it is placed again"},
      {2, 1, 3, 0, 1, 0, "null draw at residue 5"}};
  for (const InitialCase& c : cases) {
    SCOPED_TRACE(c.why);
    std::uint32_t seed = 1;
    RandomStream local;
    // Searches for a seed whose draws give the wanted indices. The first draw belongs to residue 1
    // and its value does not matter. On leaving the loop, local has made four draws, the state
    // compared at the end. An index outside its range would never match, and the loop would not
    // end.
    for (;; ++seed) {
      local.set(seed);
      local.next();
      const int k2 = index_of(local.next(), 2);
      const int k4 = index_of(local.next(), 3);
      const int k5 = index_of(local.next(), 3);
      if (k2 == c.k2 && k4 == c.k4 && k5 == c.k5) break;
    }
    RUN_COLLECTIONS run;
    CREATE_RUN_COLLECTIONS(1, 1, 5, 1, run);
    // The filling expects the pre-assigned peak to be in place already, and its copy counts
    // against p3's capacity at residue 5.
    run.GROUP(1).peaks(3, 1) = 3;
    RandomStream random;
    random.set(seed);
    INITIALIZE_RANDOMLY(tables, 5, 1, 1, random, run);
    const Matrix<int>& peaks = run.GROUP(1).peaks;
    EXPECT_EQ(peaks(1, 1), 0);
    EXPECT_EQ(peaks(2, 1), c.r2);
    EXPECT_EQ(peaks(3, 1), 3);
    EXPECT_EQ(peaks(4, 1), c.r4);
    EXPECT_EQ(peaks(5, 1), c.r5);
    EXPECT_EQ(random.state(), local.state()) << "four draws";
  }
}

TEST(InitializeRandomly, RandomModelsKeepCandidacyCapacityAndDrawCount) {
  std::mt19937 rng(77);
  test::RandomModelShape shape;
  shape.preassigned_share = 0.2;
  shape.candidate_share = 0.6;
  for (int iteration = 0; iteration < 200; ++iteration) {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    const test::Model model = test::random_model(rng, shape);
    const int group_size = std::uniform_int_distribution<int>(1, 4)(rng);
    RUN_COLLECTIONS run;
    CREATE_RUN_COLLECTIONS(group_size, 1, model.n_residues, model.n_tables, run);
    for (int g = 1; g <= group_size; ++g) run.GROUP(g).peaks = model.preassigned;
    const std::uint32_t seed = rng();
    RandomStream random;
    random.set(seed);
    INITIALIZE_RANDOMLY(model.tables, model.n_residues, model.n_tables, group_size, random, run);

    int free_cells = 0;
    for (int t = 1; t <= model.n_tables; ++t) {
      // A cell with 0 candidates counts as free, because it still uses up a draw; -1 alone marks a
      // pre-assigned one.
      for (int r = 1; r <= model.n_residues; ++r) free_cells += model.tables(t).n_candidates(r) == -1 ? 0 : 1;
    }
    RandomStream local;
    local.set(seed);
    for (int d = 0; d < free_cells * group_size; ++d) local.next();
    ASSERT_EQ(random.state(), local.state()) << "one draw per cell that is not pre-assigned";

    for (int g = 1; g <= group_size; ++g) {
      const Matrix<int>& peaks = run.GROUP(g).peaks;
      for (int t = 1; t <= model.n_tables; ++t) {
        const SPECTRUM_TABLE& table = model.tables(t);
        for (int r = 1; r <= model.n_residues; ++r) {
          const int p = peaks(r, t);
          if (table.n_candidates(r) == -1) {
            ASSERT_EQ(p, model.preassigned(r, t)) << "pre-assigned residue " << r << " table " << t;
            continue;
          }
          if (p == 0) continue;
          ASSERT_TRUE(test::is_candidate_of(table, p, r)) << "peak " << p << " at residue " << r;
          int earlier = 0;
          // Copies at lower residues are what counts: in the tiny case p3 goes to residue 2
          // although residue 3 already holds it.
          for (int q = 1; q < r; ++q) earlier += peaks(q, t) == p ? 1 : 0;
          ASSERT_NE(earlier, table.capacity(p)) << "peak " << p << " placed at residue " << r << " past capacity";
        }
      }
    }
  }
}

// The objective columns the ranking must have used.

}  // namespace
}  // namespace orvelle
