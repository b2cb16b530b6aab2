/*
 * Checks the parallel annealing search from its parts up to whole runs. The first tests pin the
 * temperature ladder, the exchange rule and the stream seeds with plain numbers. The later ones
 * build a synthetic protein, wrap its model in a context and either sweep one replica by hand or
 * run the complete search from given start assignments. Higher figures are better throughout.
 * Random starts and seeds are fixed, so that the runs limited by sweeps can be repeated; the run
 * limited by time is checked only through loose bounds.
 */
#include "anneal/replica_search.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <regex>
#include <sstream>

#include "tests/anneal/anneal_fixture.hpp"

namespace orvelle {
namespace {

using anneal_testing::make_context;
using anneal_testing::residues_right;
using anneal_testing::sweep_settings;
using anneal_testing::synthetic_protein;

TEST(ReplicaSearch, LadderCoolsTheColdestFromStartToEndAndStaysGeometric) {
  SEARCH_SETTINGS s = sweep_settings(100, 1, 1, 1);
  s.start_temperature = 16.0;
  s.end_temperature = 1.0;
  // The cooling is geometric in the fraction of the run done: half way from 16 to 1 gives 16 x
  // (1/16)^0.5 = 4, where a straight line would give 8.5.
  EXPECT_DOUBLE_EQ(replica_temperature(s, 0.0, 1), 16.0);
  EXPECT_DOUBLE_EQ(replica_temperature(s, 0.5, 1), 4.0);
  EXPECT_DOUBLE_EQ(replica_temperature(s, 1.0, 1), 1.0);
  s.n_replicas = 4;
  EXPECT_DOUBLE_EQ(replica_temperature(s, 1.0, 1), 1.0);
  EXPECT_NEAR(replica_temperature(s, 1.0, 2), LADDER_RATIO, 1e-12);
  // The ladder moves as a whole: at half time the coldest replica is at 4, and replica 4 stands
  // three steps above it, hence the ratio three times.
  EXPECT_NEAR(replica_temperature(s, 0.5, 4), 4.0 * LADDER_RATIO * LADDER_RATIO * LADDER_RATIO, 1e-12);
}

TEST(ReplicaSearch, ExchangeFollowsTheMetropolisRuleOfTheTwoTemperatures) {
  struct Case {
    double figure_cold, temperature_cold, figure_hot, temperature_hot;
    float u;
    bool accepted;
  };
  // A hot replica with a higher or equal figure is taken whatever the random number, as the first
  // two cases show with 0.999. In the last two the hot figure is lower by 10, so the probability
  // is exp(-5), about 0.0067, and the numbers 1% below and above it must fall on different sides.
  const double e5 = std::exp(-5.0);  // (10 - 20) x (1/1 - 1/2)
  for (const Case& c : {Case{10, 1, 20, 2, 0.999f, true}, Case{20, 1, 20, 2, 0.999f, true},
                        Case{20, 1, 10, 2, static_cast<float>(e5 * 0.99), true},
                        Case{20, 1, 10, 2, static_cast<float>(e5 * 1.01), false}}) {
    EXPECT_EQ(exchange_accepted(c.figure_cold, c.temperature_cold, c.figure_hot, c.temperature_hot, c.u), c.accepted)
        << c.figure_cold << " " << c.figure_hot << " u " << c.u;
  }
}

// Replicas of one run need streams of their own, while the same seed and replica number must give
// the same stream again, or no run could be repeated.
TEST(ReplicaSearch, StreamSeedsDifferPerReplicaAndSeed) {
  EXPECT_NE(replica_stream_seed(1, 1), replica_stream_seed(1, 2));
  EXPECT_NE(replica_stream_seed(1, 1), replica_stream_seed(2, 1));
  EXPECT_EQ(replica_stream_seed(7, 3), replica_stream_seed(7, 3));
}

// The progress lines without the clock: everything before " time:".
std::string without_times(const std::string& text) {
  // Only the seconds are replaced; the rest of each line stays, so a difference in sweeps or
  // figures still shows in the comparison.
  return std::regex_replace(text, std::regex(" time: [0-9.]+ s"), " time: T s");
}

TEST(ReplicaSearch, SweepRunIsTheSameWhateverTheNumberOfThreads) {
  const auto protein = synthetic_protein(24, 5u);
  const ANNEAL_CONTEXT context = make_context(protein.model);
  std::mt19937 rng(9u);
  std::vector<Matrix<int>> starts;
  for (int k = 0; k < 4; ++k) starts.push_back(test::random_individual(protein.model, rng, 0.5).peaks);
  std::vector<std::string> outputs;
  std::vector<std::vector<Matrix<int>>> finals;
  // Settings, seed and starts are the same in each pass and only the thread count changes. Both
  // the printed text and the ranked final assignments must match those of the single-thread run,
  // so no result may depend on which thread finishes first.
  for (const int n_threads : {1, 2, 4}) {
    std::ostringstream out;
    FINAL_SET result;
    MOVE_COUNTS counts;
    RUN_REPLICA_SEARCH(context, sweep_settings(95, 4, n_threads, 5), 321u, starts, out, result, counts);
    outputs.push_back(without_times(out.str()));
    finals.emplace_back();
    for (const FINAL_ENTRY* entry : ranked_entries(result)) finals.back().push_back(entry->peaks);
  }
  ASSERT_EQ(finals[0].size(), 5u);
  for (std::size_t k = 1; k < outputs.size(); ++k) {
    EXPECT_EQ(outputs[k], outputs[0]);
    EXPECT_EQ(finals[k], finals[0]);
  }
  // 95 sweeps do not divide evenly into 20 rounds; the last line must still report all 95.
  EXPECT_NE(outputs[0].find(" Round  20  sweeps:  95 "), std::string::npos) << outputs[0];
}

TEST(ReplicaSearch, SweepsKeepTheStateConsistent) {
  const auto protein = synthetic_protein(20, 11u);
  const ANNEAL_CONTEXT context = make_context(protein.model);
  std::mt19937 rng(3u);
  const Matrix<int> start = test::random_individual(protein.model, rng, 0.5).peaks;
  REPLICA replica;
  SET_STATE(context, start, replica.state);
  // The replica carries its figure along with its state, so it has to be set from the state's
  // value before the first sweep.
  replica.figure = OBJECTIVE_FIGURE(context.objective, replica.state.value);
  replica.stream.set(17u);
  START_FINAL_SET(3, replica.finals);
  for (const double temperature : {8.0, 3.0, 1.0}) {
    replica.temperature = temperature;
    for (int s = 0; s < 20; ++s) RUN_SWEEP(context, replica);
    anneal_testing::expect_invariants(protein.model, context, start, replica.state, true, "sweep");
    // Exact equality is meant: the figure carried through the accepted and refused moves must be
    // the very number the state's value gives.
    EXPECT_EQ(replica.figure, OBJECTIVE_FIGURE(context.objective, replica.state.value));
  }
  // A move kind that was never accepted in the 60 sweeps would leave the checks above without
  // meaning for it.
  for (int k = 0; k < N_MOVE_KINDS; ++k) {
    EXPECT_GT(replica.counts.accepted[static_cast<std::size_t>(k)], 0) << MOVE_NAMES[static_cast<std::size_t>(k)];
  }
  ASSERT_NE(best_entry(replica.finals), nullptr);
  EXPECT_GE(best_entry(replica.finals)->figure, replica.figure);
}

// On a protein whose true links are the only good ones, the anneal from a random start finds
// the true assignment.
TEST(ReplicaSearch, FindsTheTrueAssignmentOfASyntheticProtein) {
  const auto protein = synthetic_protein(30, 2u);
  const ANNEAL_CONTEXT context = make_context(protein.model);
  OBJECTIVE_VALUE truth;
  OBJECTIVE_FULL(context.objective, protein.truth, truth);
  std::mt19937 rng(4u);
  // The generator lives outside the loop, so the second seed also begins from a different random
  // start.
  for (const unsigned seed : {1u, 2u}) {
    std::ostringstream out;
    FINAL_SET result;
    MOVE_COUNTS counts;
    RUN_REPLICA_SEARCH(context, sweep_settings(1500, 1, 1, 1), seed,
                       {test::random_individual(protein.model, rng, 0.5).peaks}, out, result, counts);
    const FINAL_ENTRY* best = best_entry(result);
    ASSERT_NE(best, nullptr);
    EXPECT_GE(best->figure, OBJECTIVE_FIGURE(context.objective, truth));
    // An assignment can reach the figure of the truth and still differ from it in a few places, so
    // the test asks for at least 28 right residues and not for equality.
    EXPECT_GE(residues_right(best->peaks, protein.truth), 28) << "seed " << seed;
  }
}

TEST(ReplicaSearch, TimedRunEndsAfterItsTime) {
  const auto protein = synthetic_protein(12, 8u);
  const ANNEAL_CONTEXT context = make_context(protein.model);
  // With 0 sweeps asked for, the run time of 0.3 s decides when the search ends.
  SEARCH_SETTINGS s = sweep_settings(0, 2, 2, 2);
  s.run_time = 0.3f;
  std::ostringstream out;
  FINAL_SET result;
  MOVE_COUNTS counts;
  const auto begin = std::chrono::steady_clock::now();
  RUN_REPLICA_SEARCH(context, s, 5u, {protein.truth, protein.truth}, out, result, counts);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_GE(seconds, 0.3);
  // The upper bound is wide so that a slow or busy machine does not fail the test.
  EXPECT_LT(seconds, 5.0);
  EXPECT_NE(out.str().find(" Round  20 "), std::string::npos) << out.str();
  ASSERT_NE(best_entry(result), nullptr);
}

}  // namespace
}  // namespace orvelle
