/*
 * Checks the steps that build and rank a starting group: reading the seed, filling the individuals
 * at random, then counting and sorting them into fronts. READ_SEED and RANSET both set one
 * run-wide random stream, from which INITIALIZE_RANDOMLY draws, so the tests compare that stream's
 * state with a known value or with a local stream. Because the stream is shared, a test has to
 * seed it before relying on its state. The ranking is checked against the pairwise definition of
 * dominance instead of a second sorting routine.
 */
#include "model/starting_group.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/clock.hpp"
#include "common/console_line.hpp"
#include "common/ranf.hpp"
#include "tests/model/random_model.hpp"

namespace orvelle {
namespace {

// 1 + the integer part of u * n, the product in single precision.
int index_of(float u, int n) { return 1 + static_cast<int>(u * static_cast<float>(n)); }

// Read after a call, the state reflects both the seed that was set and the draws made since.
std::uint32_t stream_state() { return run_random_stream().state(); }

// The typed text, the seed as it is reported with its sign, and the stream state, which is the
// seed's magnitude.
struct SeedCase {
  const char* typed;
  int seed;
  std::uint32_t state;
};

TEST(ReadSeed, SeedsTheStreamWithTheMagnitude) {
  // The magnitude of INT_MIN is 2147483648, one more than an int can hold, so the state is
  // unsigned and the negation must not be done in int.
  const std::vector<SeedCase> cases = {
      {"5", 5, 5u}, {"-5", -5, 5u}, {"-2147483648", INT_MIN, 2147483648u}, {"2147483647", INT_MAX, 2147483647u}};
  for (const SeedCase& c : cases) {
    SCOPED_TRACE(c.typed);
    std::istringstream console(std::string(c.typed) + "\n");
    std::ostringstream out;
    int seed = 0;
    Stop stop;
    ASSERT_TRUE(READ_SEED(console, out, seed, stop));
    EXPECT_EQ(seed, c.seed) << "reported as typed";
    EXPECT_EQ(stream_state(), c.state);
    const std::string report = ConsoleLine().text("random seed is: ").integer(c.seed).str() + "\n";
    // Only the end of the output is compared, so text printed before the report does not matter.
    EXPECT_TRUE(out.str().ends_with(report)) << out.str();
  }
}

TEST(ReadSeed, ZeroTakesTheSumOfTheClockFields) {
  // The clock is read on both sides of the call, because a second may pass in between. As an
  // example, 13:20:05 gives 13 + 20 + 5 = 38.
  const TimeOfDay before = ITIME();
  std::istringstream console("0\n");
  std::ostringstream out;
  // No sum of clock fields is negative, so a seed left untouched at -1 fails the check.
  int seed = -1;
  Stop stop;
  ASSERT_TRUE(READ_SEED(console, out, seed, stop));
  const TimeOfDay after = ITIME();
  const int sum_before = before.hour + before.minute + before.second;
  const int sum_after = after.hour + after.minute + after.second;
  EXPECT_TRUE(seed == sum_before || seed == sum_after) << seed;
  // At 00:00:00 the sum is 0 and the stream starts from its fixed state.
  EXPECT_EQ(stream_state(), seed == 0 ? 183608127u : static_cast<std::uint32_t>(seed));
}

TEST(ReadSeed, NonIntegerIsAReadError) {
  // 1.5 must not be read as 1, and the empty text stands for input that ends before a seed is
  // typed.
  for (const char* typed : {"abc", "1.5", ""}) {
    SCOPED_TRACE(typed);
    std::istringstream console(typed);
    std::ostringstream out;
    int seed = 0;
    Stop stop;
    EXPECT_FALSE(READ_SEED(console, out, seed, stop));
    EXPECT_EQ(stop.status, EXIT_READ_ERROR);
    EXPECT_FALSE(stop.error_text.empty());
  }
}

TEST(IsRandomStart, OnlyTheThreeNullWords) {
  // Pads the word to 128 characters to show that trailing blanks are ignored.
  const std::string padded = "NULL" + std::string(124, ' ');
  for (const std::string& name : {std::string("NULL"), std::string("Null"), std::string("null"), padded}) {
    EXPECT_TRUE(is_random_start(name)) << "'" << name << "'";
  }
  // A longer name that begins with the word, a wrong mix of cases, a shortened word and an empty
  // name all count as ordinary names.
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
  // The index to be drawn at each of these residues. With n candidates the range is 1 to n + 1,
  // and n + 1 selects null.
  int k2, k4, k5;
  // The peak each of these residues must hold in the end; 0 is null.
  int r2, r4, r5;
  const char* why;
};

TEST(InitializeRandomly, FollowsTheDrawsOnATinyCase) {
  Array<SPECTRUM_TABLE> tables(1);
  tables(1) = test::make_table({{50.0f}, {51.0f}, {52.0f}}, {{0.1f}, {0.1f}, {0.1f}}, {1, 0, 1});
  // Entry p lists the residues that peak p may go to, so residue 4 has p1 and p2 to choose from
  // and residue 5 has p1 and p3.
  test::set_candidates(tables(1), 5, {{4, 5}, {4}, {2, 5}});
  test::mark_preassigned(tables(1), 3);
  // In the third case residue 2 draws null, residue 4 draws p2, whose 0 copies already equal its
  // capacity 0, and residue 5 draws p3, whose one copy at residue 3 equals its capacity 1. All
  // three cells stay null.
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
    // Tries seeds from 1 upwards on the local stream until the three indices match. The unused
    // first draw keeps the replay in step with residue 1, which draws too. Every k in the table
    // must lie in its range, or the search never ends.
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
    // Marking the table changes only the candidate data; the peak itself has to be put into the
    // individual here, before the filling.
    run.GROUP(1).peaks(3, 1) = 3;
    // Gives the run-wide stream the seed found on the local one, so both produce the same numbers.
    RANSET(seed);
    INITIALIZE_RANDOMLY(tables, 5, 1, 1, run);
    const Matrix<int>& peaks = run.GROUP(1).peaks;
    EXPECT_EQ(peaks(1, 1), 0);
    EXPECT_EQ(peaks(2, 1), c.r2);
    EXPECT_EQ(peaks(3, 1), 3);
    EXPECT_EQ(peaks(4, 1), c.r4);
    EXPECT_EQ(peaks(5, 1), c.r5);
    EXPECT_EQ(stream_state(), local.state()) << "four draws";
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
    // Every individual starts from the model's fixed peaks and null elsewhere, the state that the
    // filling expects.
    for (int g = 1; g <= group_size; ++g) run.GROUP(g).peaks = model.preassigned;
    const std::uint32_t seed = rng();
    RANSET(seed);
    INITIALIZE_RANDOMLY(model.tables, model.n_residues, model.n_tables, group_size, run);

    int free_cells = 0;
    for (int t = 1; t <= model.n_tables; ++t) {
      // Cells without candidates are included, since each of them takes a draw as well.
      for (int r = 1; r <= model.n_residues; ++r) free_cells += model.tables(t).n_candidates(r) == -1 ? 0 : 1;
    }
    RandomStream local;
    local.set(seed);
    // The free cells are the same in each individual, so the total is their number times the group
    // size: 7 free cells and 3 individuals make 21 draws.
    for (int d = 0; d < free_cells * group_size; ++d) local.next();
    ASSERT_EQ(stream_state(), local.state()) << "one draw per cell that is not pre-assigned";

    for (int g = 1; g <= group_size; ++g) {
      const Matrix<int>& peaks = run.GROUP(g).peaks;
      for (int t = 1; t <= model.n_tables; ++t) {
        const SPECTRUM_TABLE& table = model.tables(t);
        for (int r = 1; r <= model.n_residues; ++r) {
          const int p = peaks(r, t);
          if (table.n_candidates(r) == -1) {
            // The filling must leave pre-assigned cells as they were, so they are compared with
            // the model and skip the candidacy and capacity checks.
            ASSERT_EQ(p, model.preassigned(r, t)) << "pre-assigned residue " << r << " table " << t;
            continue;
          }
          if (p == 0) continue;
          ASSERT_TRUE(test::is_candidate_of(table, p, r)) << "peak " << p << " at residue " << r;
          int earlier = 0;
          // Counts the copies at lower residues, which is what the capacity is compared with when
          // residue r is filled; copies at higher residues play no part.
          for (int q = 1; q < r; ++q) earlier += peaks(q, t) == p ? 1 : 0;
          ASSERT_NE(earlier, table.capacity(p)) << "peak " << p << " placed at residue " << r << " past capacity";
        }
      }
    }
  }
}

// The objective columns the ranking must have used.
std::vector<float> objectives_of(Program program, const ASSIGNMENT& a) {
  // Nb and Ne are negated so that larger is better in each column. For Ng 1, Nb 0, Ne 1 and Nu 3
  // the fourth value is -1 for hybrid and 10 - 0 - 3 + 3 = 10 for pure.
  const float fourth = program == Program::hybrid
                           ? -static_cast<float>(a.Ne)
                           : static_cast<float>(10 * a.Ng - 20 * a.Nb - 3 * a.Ne + a.Nu);
  return {static_cast<float>(a.Ng), static_cast<float>(a.Nu), -static_cast<float>(a.Nb), fourth};
}

bool dominates(const std::vector<float>& q, const std::vector<float>& p) {
  bool better = false;
  for (std::size_t k = 0; k < q.size(); ++k) {
    // One worse column is enough to rule out dominance, whatever the others hold. Equal vectors
    // fall through with better still false, so an individual does not dominate itself or its
    // duplicate.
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
    // Fronts are numbered from 1, so a member that was left at 0 is reported here, before its
    // number is used as an index.
    ASSERT_GE(run.pareto_order(g), 1);
    n_fronts = std::max(n_fronts, run.pareto_order(g));
  }
  // One extra slot lets the front number serve as the index; slot 0 stays unused.
  std::vector<int> front_size(static_cast<std::size_t>(n_fronts) + 1, 0);
  for (int g = 1; g <= group_size; ++g) ++front_size[static_cast<std::size_t>(run.pareto_order(g))];
  // Front numbers must have no gaps: orders 1 and 3 without a 2 would fail here.
  for (int f = 1; f <= n_fronts; ++f) EXPECT_GE(front_size[static_cast<std::size_t>(f)], 1) << "front " << f;
  for (int p = 1; p <= group_size; ++p) {
    const auto op = objectives_of(program, run.GROUP(p));
    bool dominated_by_previous = false;
    for (int q = 1; q <= group_size; ++q) {
      const auto oq = objectives_of(program, run.GROUP(q));
      // The loop also pairs p with itself, which is harmless because equal columns do not
      // dominate.
      if (run.pareto_order(q) >= run.pareto_order(p)) {
        EXPECT_FALSE(dominates(oq, op)) << q << " dominates " << p << " from the same or a later front";
      }
      if (run.pareto_order(q) == run.pareto_order(p) - 1 && dominates(oq, op)) dominated_by_previous = true;
    }
    // Members of front 1 have no earlier front, so they need no dominating individual.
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
      // Seeded anew for each program, so both programs rank the same individuals and a failure can
      // be repeated from the iteration number.
      std::mt19937 group_rng(static_cast<std::uint32_t>(iteration));
      for (int g = 1; g <= group_size; ++g) {
        run.GROUP(g).peaks = test::random_individual(model, group_rng, 0.7).peaks;
        // 0 is not a valid front, so a member that the ranking skips shows up in the check that
        // orders start at 1.
        run.pareto_order(g) = 0;
      }
      EVALUATE_AND_RANK_GROUP(program, model.tables, model.connections, model.n_residues, model.n_tables, group_size,
                              run);
      // The counts are checked before the fronts, because the expected fronts are computed from
      // these same counts.
      for (int g = 1; g <= group_size; ++g) {
        ASSERT_EQ(test::counts_of(run.GROUP(g)), test::evaluate(model, run.GROUP(g).peaks)) << "individual " << g;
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
  for (const auto& c : cases) {
    RUN_COLLECTIONS run;
    CREATE_RUN_COLLECTIONS(2, 1, 3, 2, run);
    // Each triple is residue, table, peak. Residue 1 holds 50.0 in both tables, which is the good
    // pair; residue 2 holds a peak in table 1 only, which is the edge.
    run.GROUP(1).peaks = test::make_individual(3, 2, {{1, 1, 1}, {1, 2, 1}, {2, 1, 2}}).peaks;
    run.GROUP(2).peaks = test::make_individual(3, 2, {{1, 1, 3}, {2, 2, 2}, {3, 2, 3}}).peaks;
    // The columns are Ng, Nu, -Nb and the fourth. For hybrid A is (1, 3, 0, -1) and B is (0, 3, 0,
    // 0), so each wins one column and both are in front 1. For pure the fourth values are 10 and
    // 3, so A wins and B moves to front 2.
    EVALUATE_AND_RANK_GROUP(c.program, tables, rows, 3, 2, 2, run);
    EXPECT_EQ(test::counts_of(run.GROUP(1)), (test::Counts{1, 0, 1, 3}));
    EXPECT_EQ(test::counts_of(run.GROUP(2)), (test::Counts{0, 0, 0, 3}));
    EXPECT_EQ(run.pareto_order(1), 1);
    EXPECT_EQ(run.pareto_order(2), c.order_of_B);
  }
}

}  // namespace
}  // namespace orvelle
