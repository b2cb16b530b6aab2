#pragma once
// The search: one replica (a plain anneal) or several (replica exchange over a geometric ladder
// of temperatures), cooled from the start to the end temperature over the run, measured in
// sweeps (one proposed move per residue and table) or in seconds. Replicas run in intervals of
// a fixed number of sweeps, one thread each or several to a thread; between intervals the
// neighbouring replicas may exchange their assignments, decided in replica order from a stream of
// its own, so that a run in sweeps is the same whatever the number of threads.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "anneal/anneal_state.hpp"
#include "anneal/final_set.hpp"
#include "anneal/moves.hpp"

namespace orvelle {

struct SEARCH_SETTINGS {
  float run_time = 0.0f;  // seconds, when n_sweeps is 0
  int n_sweeps = 0;
  double start_temperature = 1.0;
  double end_temperature = 1.0;
  int n_replicas = 1;
  int n_threads = 1;
  int n_final = 1;
};

// The share of proposals that each kind of move gets, in MoveKind order.
inline constexpr std::array<double, N_MOVE_KINDS> MOVE_SHARES = {0.15, 0.20, 0.20, 0.15, 0.20, 0.10};

// Ratio of neighbouring temperatures on the ladder. Close neighbours exchange often, so a good
// assignment found by a hotter replica soon reaches the coldest.
inline constexpr double LADDER_RATIO = 1.15;

// Sweeps between two exchanges (and two looks at the clock). In a run measured in seconds this is
// the most a replica does between exchanges: the interval ends when the first thread has done it
// for all its replicas, so a thread that shares its core with another does fewer sweeps instead of
// holding up the rest.
inline constexpr int EXCHANGE_INTERVAL = 10;

// Progress lines in a run.
inline constexpr int N_ROUNDS = 20;

struct MOVE_COUNTS {
  std::array<long long, N_MOVE_KINDS> proposed{};
  std::array<long long, N_MOVE_KINDS> built{};
  std::array<long long, N_MOVE_KINDS> accepted{};
};

// Aligned to a cache line of its own: the counts and the stream, written at every proposal, would
// otherwise share a line with the next replica's state, which another thread reads at every move.
struct alignas(64) REPLICA {
  ANNEAL_STATE state;
  double figure = 0.0;
  double temperature = 1.0;
  RandomStream stream;
  MOVE_JOURNAL journal;
  MOVE_SCRATCH scratch;
  FINAL_SET finals;
  MOVE_COUNTS counts;
  long long sweeps = 0;  // sweeps done
};

// The seed of replica k's own stream (k = 0 is the exchange stream), from the run's seed.
std::uint32_t replica_stream_seed(std::uint32_t seed, int k);

// The temperature of replica k (1 = coldest) at the fraction f of the run: the coldest cools
// geometrically from the start to the end temperature; replica k runs LADDER_RATIO^(k-1) times
// hotter.
double replica_temperature(const SEARCH_SETTINGS& settings, double f, int k);

// One sweep of Metropolis moves on a replica at its temperature.
void RUN_SWEEP(const ANNEAL_CONTEXT& context, REPLICA& replica);

// Whether the exchange of two replicas' assignments is accepted against the draw u.
bool exchange_accepted(double figure_cold, double temperature_cold, double figure_hot, double temperature_hot,
                       float u);

// What a search leaves: the best distinct assignments met over all replicas, the move counts and
// the assignment the coldest replica holds at the end.
struct SearchOutcome {
  FINAL_SET finals;
  MOVE_COUNTS counts;
  Matrix<int> coldest_peaks;
};

// Runs the search from one starting matrix per replica. Prints one progress line per round on
// `out`.
SearchOutcome run_replica_search(const ANNEAL_CONTEXT& context, const SEARCH_SETTINGS& settings, std::uint32_t seed,
                                 const std::vector<Matrix<int>>& starts, std::ostream& out);

// As run_replica_search, the finals and counts only.
void RUN_REPLICA_SEARCH(const ANNEAL_CONTEXT& context, const SEARCH_SETTINGS& settings, std::uint32_t seed,
                        const std::vector<Matrix<int>>& starts, std::ostream& out, FINAL_SET& result,
                        MOVE_COUNTS& counts);

}  // namespace orvelle
