/*
 * Runs an anneal on a set of replicas, each with its own state, random stream, temperature and set
 * of best assignments. Work goes in intervals: every replica is swept by one thread, then a single
 * thread alone counts the sweeps, exchanges neighbours, prints progress and plans the next
 * interval. That alternation is what lets the threads share the plan and the done flag without
 * locks. A sweep proposes moves, undoes those that fail or are rejected, and offers good states to
 * the replica's finals. At the end the finals of all replicas are merged into one set.
 */
#include "anneal/replica_search.hpp"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <latch>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "common/console_line.hpp"

namespace orvelle {

namespace {

using Clock = std::chrono::steady_clock;

// Walks the cumulative shares until one exceeds u: 0.30 is not below 0.15 but is below 0.35, so it
// gives peak_move. The last kind takes whatever remains, so rounding in the sum cannot leave a
// draw without a kind.
MoveKind choose_kind(float u) {
  double sum = 0.0;
  for (int k = 0; k < N_MOVE_KINDS - 1; ++k) {
    sum += MOVE_SHARES[static_cast<std::size_t>(k)];
    if (static_cast<double>(u) < sum) return static_cast<MoveKind>(k);
  }
  return static_cast<MoveKind>(N_MOVE_KINDS - 1);
}


// Holds the replicas and the interval plan for one run: construct, run once, then collect. It
// keeps references to the context, settings and stream, which must outlive it.
class Search {
 public:
  Search(const ANNEAL_CONTEXT& context, const SEARCH_SETTINGS& settings, std::uint32_t seed,
         const std::vector<Matrix<int>>& starts, std::ostream& out)
      : context_(context), settings_(settings), out_(out), replicas_(static_cast<std::size_t>(settings.n_replicas)) {
    // Stream 0 belongs to the exchanges and replicas use 1 upwards, so exchange decisions do not
    // shift the draws of any replica.
    exchange_stream_.set(replica_stream_seed(seed, 0));
    for (int k = 1; k <= settings.n_replicas; ++k) {
      REPLICA& replica = replicas_[static_cast<std::size_t>(k - 1)];
      // There must be a start for every replica, as the index is not checked.
      SET_STATE(context, starts[static_cast<std::size_t>(k - 1)], replica.state);
      replica.figure = OBJECTIVE_FIGURE(context.objective, replica.state.value);
      replica.stream.set(replica_stream_seed(seed, k));
      START_FINAL_SET(settings.n_final, replica.finals);
      // The start itself is a candidate for the finals, so a run that never improves on it can
      // still return it.
      OFFER_STATE(replica.finals, replica.figure, replica.state);
    }
    // Without residues or tables a sweep has no proposals, so run() prints one line and stops
    // instead of looping over empty sweeps.
    nothing_to_do_ = context.n_residues < 1 || context.n_tables < 1;
  }

  void run() {
    start_ = Clock::now();
    if (nothing_to_do_) {
      report_round();
      return;
    }
    // The first interval must be planned before any worker starts; later ones are planned by
    // between_intervals().
    plan_interval();
    const int n_threads = std::clamp(settings_.n_threads, 1, settings_.n_replicas);
    // When the threads could not be started no sweep has been done yet, so this loop runs the
    // whole search from the same plan.
    if (n_threads == 1 || !run_on_threads(n_threads)) {
      while (!done_) {
        work(0, 1);
        between_intervals();
      }
    }
  }

  void collect(FINAL_SET& result, MOVE_COUNTS& counts) const {
    START_FINAL_SET(settings_.n_final, result);
    counts = MOVE_COUNTS{};
    for (const REPLICA& replica : replicas_) {
      for (const FINAL_ENTRY* entry : ranked_entries(replica.finals)) OFFER_ENTRY(result, *entry);
      for (int k = 0; k < N_MOVE_KINDS; ++k) {
        const auto i = static_cast<std::size_t>(k);
        counts.proposed[i] += replica.counts.proposed[i];
        counts.built[i] += replica.counts.built[i];
        counts.accepted[i] += replica.counts.accepted[i];
      }
    }
  }

  // Replica 1 runs coldest: exchanges move assignments, not temperatures.
  const Matrix<int>& coldest_peaks() const { return replicas_.front().state.peaks; }

 private:
  // The search on n_threads threads. The workers wait until all are created: when the system
  // refuses a thread, those made end at once, the console says so and the caller runs the
  // search on one thread (the replicas' results do not depend on the threads). False then.
  bool run_on_threads(int n_threads) {
    // The barrier calls this on one thread while the others are still blocked, and they are
    // released only after it returns. It may therefore change replicas_, done_ and the plan
    // without locks. std::barrier requires the completion to be noexcept.
    auto completion = [this]() noexcept { between_intervals(); };
    std::barrier sync(n_threads, completion);
    std::latch created(1);
    std::atomic<bool> abandoned{false};
    auto worker = [&](int w) {
      created.wait();
      // Must come before the first arrival at the barrier: it expects n_threads arrivals, and with
      // fewer threads those waiting would never be released.
      if (abandoned) return;
      while (!done_) {
        work(w, n_threads);
        sync.arrive_and_wait();
      }
    };
    // Declared after the barrier, latch, flag and worker, so that the threads are joined before
    // the objects they refer to are destroyed.
    std::vector<std::jthread> threads;
    try {
      for (int w = 1; w < n_threads; ++w) threads.emplace_back(worker, w);
    } catch (const std::system_error& error) {
      // Set before the latch opens, so that each worker released by it sees the flag and returns.
      abandoned = true;
      created.count_down();
      // The calling thread counts as one. The number is taken before clear(), which empties the
      // list and joins the threads.
      const int made = static_cast<int>(threads.size()) + 1;
      threads.clear();
      write_line(out_, ConsoleLine()
                           .text("Warning: only")
                           .integer(made)
                           .text("of")
                           .integer(n_threads)
                           .text("threads could be started (" + std::string(error.what()) + "); the search runs on one"));
      out_.flush();
      return false;
    }
    created.count_down();
    // The caller is worker 0. The latch is already open, so it goes straight to work.
    worker(0);
    return true;
  }

  bool by_sweeps() const { return settings_.n_sweeps > 0; }

  double elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

  double fraction_done() const {
    if (by_sweeps()) return static_cast<double>(sweeps_done_) / settings_.n_sweeps;
    // By the clock the last interval can overrun the run time, hence the cap at 1.
    return std::min(1.0, elapsed() / settings_.run_time);
  }

  // The replicas of thread w for this interval.
  void work(int w, int n_threads) {
    if (by_sweeps()) {
      work_sweeps(w, n_threads);
    } else {
      work_until_first_done(w, n_threads);
    }
  }

  // Each replica of thread w for the interval's sweeps: the same work whatever the threads.
  void work_sweeps(int w, int n_threads) {
    // Replicas are dealt out in strides: with 5 replicas and 2 threads, thread 0 takes indices 0,
    // 2 and 4 and thread 1 takes 1 and 3. No replica is touched by two threads within an interval.
    for (int k = w; k < settings_.n_replicas; k += n_threads) {
      REPLICA& replica = replicas_[static_cast<std::size_t>(k)];
      for (int s = 0; s < interval_sweeps_; ++s) {
        // sweeps_done_ stands still during the interval, so s is added: with 100 sweeps, 20 of
        // them done, s = 3 gives 0.23. The last sweep runs at 99/100, just short of the end
        // temperature.
        const double f = static_cast<double>(sweeps_done_ + s) / settings_.n_sweeps;
        replica.temperature = replica_temperature(settings_, f, k + 1);
        RUN_SWEEP(context_, replica);
      }
      replica.sweeps += interval_sweeps_;
    }
  }

  // The replicas of thread w in turn, one sweep each at a time, until each has done the interval's
  // sweeps or another thread has finished its own (after at least one sweep each): no thread waits
  // for one that runs slower, because it shares a core or has more replicas.
  void work_until_first_done(int w, int n_threads) {
    for (int s = 0; s < interval_sweeps_; ++s) {
      // Checked only between rounds over all the thread's replicas, so these stay equal in sweeps.
      // Relaxed order is enough because the flag only ends the loop early; the barrier is what
      // orders the replicas' data.
      if (s > 0 && interval_over_.load(std::memory_order_relaxed)) return;
      for (int k = w; k < settings_.n_replicas; k += n_threads) {
        REPLICA& replica = replicas_[static_cast<std::size_t>(k)];
        // The fraction is fixed for the interval, so neighbours keep the ladder's ratio when they
        // are compared for exchange, even if their sweeps ran at different moments.
        replica.temperature = replica_temperature(settings_, interval_fraction_, k + 1);
        RUN_SWEEP(context_, replica);
        ++replica.sweeps;
      }
    }
    interval_over_.store(true, std::memory_order_relaxed);
  }

  void plan_interval() {
    if (by_sweeps()) {
      // The last interval is cut to what is left, so 25 sweeps run as 10, 10 and 5 and the
      // fraction ends at exactly 1.
      interval_sweeps_ = static_cast<int>(std::min<long long>(EXCHANGE_INTERVAL, settings_.n_sweeps - sweeps_done_));
    } else {
      interval_sweeps_ = EXCHANGE_INTERVAL;
      interval_fraction_ = fraction_done();
      // Cleared while no thread is sweeping; left set, it would end the next interval after one
      // sweep per replica.
      interval_over_.store(false, std::memory_order_relaxed);
    }
  }

  // In a run measured in seconds the replicas may differ in sweeps: the progress lines show their
  // mean.
  void between_intervals() {
    // The sweep count comes first because fraction_done() and plan_interval() read it.
    if (by_sweeps()) {
      sweeps_done_ += interval_sweeps_;
    } else {
      long long total = 0;
      for (const REPLICA& replica : replicas_) total += replica.sweeps;
      sweeps_done_ = total / settings_.n_replicas;
    }
    ++intervals_;
    exchange_replicas();
    const double f = fraction_done();
    done_ = f >= 1.0;
    // A line is due each time another twentieth of the run has passed, and the end of the run
    // always prints one.
    if (done_ || f * N_ROUNDS >= rounds_ + 1) report_round();
    if (!done_) plan_interval();
  }

  // Neighbouring pairs, starting with the first pair after an even interval and the second after
  // an odd one, each decided with one draw of the exchange stream.
  void exchange_replicas() {
    // k is the index of the hotter partner. With 5 replicas, intervals_ = 1 pairs indices 1-2 and
    // 3-4, and intervals_ = 2 pairs 0-1 and 2-3; alternating lets an assignment travel the whole
    // ladder.
    for (int k = 1 + intervals_ % 2; k < settings_.n_replicas; k += 2) {
      REPLICA& cold = replicas_[static_cast<std::size_t>(k - 1)];
      REPLICA& hot = replicas_[static_cast<std::size_t>(k)];
      // Drawn even when the exchange is certain, so the number of draws does not depend on the
      // figures.
      const float u = exchange_stream_.next();
      if (!exchange_accepted(cold.figure, cold.temperature, hot.figure, hot.temperature, u)) continue;
      // State and figure must move together, since RUN_SWEEP measures each change against the
      // stored figure. Temperature, stream, finals and counts stay with the replica.
      std::swap(cold.state, hot.state);
      std::swap(cold.figure, hot.figure);
      OFFER_STATE(cold.finals, cold.figure, cold.state);
    }
  }

  void report_round() {
    // Advances by at least one but skips rounds that passed within a long interval: after round 3,
    // a fraction of 0.32 gives 6.
    rounds_ = std::min(N_ROUNDS, std::max(rounds_ + 1, static_cast<int>(fraction_done() * N_ROUNDS)));
    const FINAL_ENTRY* best = nullptr;
    for (const REPLICA& replica : replicas_) {
      const FINAL_ENTRY* entry = best_entry(replica.finals);
      if (entry != nullptr && (best == nullptr || entry->figure > best->figure)) best = entry;
    }
    ConsoleLine line;
    line.text("Round").integer(rounds_).text(" sweeps:").integer(sweeps_done_).text(" temperature:");
    line.real(static_cast<float>(replicas_.empty() ? 0.0 : replicas_.front().temperature));
    if (best != nullptr) {
      const bool likelihood = context_.objective.kind == ObjectiveKind::likelihood;
      line.text(likelihood ? " best likelihood:" : " best score:").real(static_cast<float>(best->figure));
      // The entry is const and its counts may be stale under the likelihood, so they are brought
      // up to date in a copy.
      OBJECTIVE_VALUE value = best->value;
      OBJECTIVE_COUNTS(context_.objective, best->peaks, value);
      line.text(" Ng, Nb, Ne, Nu:")
          .integer(value.counts.Ng)
          .integer(value.counts.Nb)
          .integer(value.counts.Ne)
          .integer(value.counts.Nu);
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, " time: %.2f s", elapsed());
    line.text(seconds);
    write_line(out_, line);
    out_.flush();
  }

  const ANNEAL_CONTEXT& context_;
  const SEARCH_SETTINGS& settings_;
  std::ostream& out_;
  std::vector<REPLICA> replicas_;
  RandomStream exchange_stream_;
  Clock::time_point start_;
  // In a run by the clock this is the rounded-down mean over the replicas, used for the progress
  // lines only.
  long long sweeps_done_ = 0;
  long long intervals_ = 0;
  int interval_sweeps_ = 0;
  double interval_fraction_ = 0.0;
  std::atomic<bool> interval_over_{false};  // a thread has done the interval's sweeps (seconds)
  int rounds_ = 0;
  bool done_ = false;
  bool nothing_to_do_ = false;
};

}  // namespace

std::uint32_t replica_stream_seed(std::uint32_t seed, int k) {
  // Seed and k fill separate halves, so different pairs start from different 64-bit values. The
  // steps below are reversible and keep them distinct; only the final cut to 32 bits can make two
  // seeds coincide.
  std::uint64_t x = (static_cast<std::uint64_t>(seed) << 32) ^ static_cast<std::uint32_t>(k);
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  x ^= x >> 31;
  return static_cast<std::uint32_t>(x >> 32);
}

double replica_temperature(const SEARCH_SETTINGS& settings, double f, int k) {
  // Both temperatures must be positive. From 8 to 2, the coldest is at 8 * 0.25^0.5 = 4 halfway,
  // and replica 3 then runs at 4 * 1.15^2 = 5.29.
  const double coldest =
      settings.start_temperature * std::pow(settings.end_temperature / settings.start_temperature, std::min(f, 1.0));
  return coldest * std::pow(LADDER_RATIO, k - 1);
}

bool exchange_accepted(double figure_cold, double temperature_cold, double figure_hot, double temperature_hot,
                       float u) {
  // Positive when the hotter replica holds the better figure, and the exchange is then certain. At
  // temperatures 1 and 1.15, a hot figure worse by 10 gives about -1.30, a chance of about 0.27.
  const double exponent = (figure_hot - figure_cold) * (1.0 / temperature_cold - 1.0 / temperature_hot);
  return exponent >= 0.0 || static_cast<double>(u) < std::exp(exponent);
}

void RUN_SWEEP(const ANNEAL_CONTEXT& context, REPLICA& replica) {
  const int n_proposals = context.n_residues * context.n_tables;
  ANNEAL_STATE& state = replica.state;
  MOVE_JOURNAL& journal = replica.journal;
  for (int n = 0; n < n_proposals; ++n) {
    const MoveKind kind = choose_kind(replica.stream.next());
    const auto k = static_cast<std::size_t>(kind);
    ++replica.counts.proposed[k];
    BEGIN_MOVE(state, journal);
    const bool built = PROPOSE_MOVE(kind, context, state, journal, replica.stream, replica.scratch);
    // A move that gave up may already have changed cells, so the undo is needed here as well as
    // after a rejection. Such proposals count as proposed but not as built.
    if (!built || journal.changes.empty() || !MOVE_KEEPS_CAPACITY(context, state, journal)) {
      UNDO_MOVE(state, journal);
      continue;
    }
    ++replica.counts.built[k];
    const double figure = OBJECTIVE_FIGURE(context.objective, state.value);
    const double delta = figure - replica.figure;
    // Metropolis rule: an equal or better figure is taken without a draw, a worse one by chance. A
    // loss of 2 at temperature 1.5 passes with probability exp(-1.33), about 0.26.
    if (delta >= 0.0 || static_cast<double>(replica.stream.next()) < std::exp(delta / replica.temperature)) {
      ++replica.counts.accepted[k];
      replica.figure = figure;
      // The figure is tested first, so that a state which cannot enter is not offered at every
      // accepted move.
      if (would_enter(replica.finals, figure)) OFFER_STATE(replica.finals, figure, state);
    } else {
      UNDO_MOVE(state, journal);
    }
  }
}

SearchOutcome run_replica_search(const ANNEAL_CONTEXT& context, const SEARCH_SETTINGS& settings, std::uint32_t seed,
                                 const std::vector<Matrix<int>>& starts, std::ostream& out) {
  Search search(context, settings, seed, starts, out);
  search.run();
  SearchOutcome outcome;
  search.collect(outcome.finals, outcome.counts);
  // Copied out, because the search and its replicas end with this function.
  outcome.coldest_peaks = search.coldest_peaks();
  return outcome;
}

void RUN_REPLICA_SEARCH(const ANNEAL_CONTEXT& context, const SEARCH_SETTINGS& settings, std::uint32_t seed,
                        const std::vector<Matrix<int>>& starts, std::ostream& out, FINAL_SET& result,
                        MOVE_COUNTS& counts) {
  SearchOutcome outcome = run_replica_search(context, settings, seed, starts, out);
  result = std::move(outcome.finals);
  counts = outcome.counts;
}

}  // namespace orvelle
