// Benchmarks of the search's inner kernels on the simulated maltose-binding-protein set (370
// residues, four tables) and the ubiquitin set (76 residues, two tables).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "common/random_stream.hpp"
#include "evolution/evolution_loop.hpp"
#include "evolution/monte_carlo.hpp"
#include "run/nsga_stage.hpp"
#include "run/run.hpp"
#include "input/candidates.hpp"
#include "model/preassigned_peaks.hpp"
#include "model/evaluation.hpp"
#include "selection/crowding.hpp"
#include "selection/elitism.hpp"
#include "selection/pareto.hpp"
#include "variation/delete_z_i.hpp"
#include "variation/mutation.hpp"

namespace orvelle {
namespace {

// A run of the set `name` started with its hybrid control file and seed, its group resized to
// `group_size` and brought near convergence by a few hybrid steps.
std::unique_ptr<RUN> make_run(const std::string& name, int group_size) {
  const std::string folder = std::string(ORVELLE_BENCH_DATA_DIR) + "/" + name;
  if (chdir(folder.c_str()) != 0) std::abort();
  auto run = std::make_unique<RUN>();
  std::istringstream console("control_hybrid.txt\n12345\n");
  std::ostringstream out;
  Stop stop;
  if (!START_UP(Program::hybrid, console, out, *run, stop)) std::abort();
  RUN_PARAMETERS& p = run->parameters;
  p.group_size = group_size;
  p.pool_size = group_size / 2;
  CREATE_RUN_COLLECTIONS(p.group_size, p.pool_size, run->n_residues, run->n_tables, run->collections);
  BUILD_CANDIDATE_TABLES(run->sequence, run->n_residues, run->tables);
  if (!APPLY_PREASSIGNED_PEAKS(run->n_residues, run->tables, run->collections.GROUP, p.group_size, out, stop) ||
      !BUILD_STARTING_GROUP(console, out, *run, stop)) {
    std::abort();
  }
  p.n_steps = 3;
  p.n_nsga_attempts = 2;
  p.n_mc_attempts = 20;
  RUN_HYBRID_EVOLUTION(out, *run);
  return run;
}

RUN& shared_run(const std::string& name, int group_size) {
  static std::map<std::pair<std::string, int>, std::unique_ptr<RUN>> runs;
  auto& slot = runs[{name, group_size}];
  if (!slot) slot = make_run(name, group_size);
  return *slot;
}

void BM_EvaluatePeakRsd(benchmark::State& state) {
  RUN& run = shared_run("mbp", 200);
  const ASSIGNMENT& a = run.collections.GROUP(1);
  int residue = 1, table = 1;
  for (auto _ : state) {
    const Counts counts = EVALUATE_PEAK_RSD(a.peaks, run.tables, run.connections, run.n_tables, run.n_residues,
                                            run.connections.n_connections, table, residue, a.peaks(residue, table));
    benchmark::DoNotOptimize(counts.Ng + counts.Nb + counts.Ne);
    if (++table > run.n_tables) table = 1, residue = residue % run.n_residues + 1;
  }
}
BENCHMARK(BM_EvaluatePeakRsd);

void BM_EvaluateIdv(benchmark::State& state) {
  RUN& run = shared_run("mbp", 200);
  const ASSIGNMENT& a = run.collections.GROUP(1);
  for (auto _ : state) {
    const Counts counts =
        EVALUATE_IDV(a.peaks, run.tables, run.connections, run.n_tables, run.n_residues, run.connections.n_connections);
    benchmark::DoNotOptimize(counts.Ng + counts.Nb + counts.Ne + counts.Nu);
  }
}
BENCHMARK(BM_EvaluateIdv);

// The candidate is a mutant of a member of a converged group; the offspring hold mutants too.
void BM_DeleteZI(benchmark::State& state) {
  RUN& run = shared_run("mbp", 200);
  RUN_COLLECTIONS& c = run.collections;
  const int m = run.parameters.group_size;
  run.random.set(7);
  for (int j = 1; j <= m; ++j) {
    // A member that cannot change leaves its offspring record empty, which the test skips.
    static_cast<void>(MUTATION(c.GROUP(j), run.tables, run.connections, run.n_residues, run.n_tables,
                               run.parameters.null_probability, run.random, c.offspring(j)));
  }
  ASSIGNMENT candidate;
  static_cast<void>(MUTATION(c.GROUP(m / 2), run.tables, run.connections, run.n_residues, run.n_tables,
                             run.parameters.null_probability, run.random, candidate));
  for (auto _ : state) {
    const bool rejected = DELETE_Z_I(candidate, c.GROUP, c.offspring, m, run.n_residues, run.n_tables, m);
    benchmark::DoNotOptimize(rejected);
  }
}
BENCHMARK(BM_DeleteZI);

// Rows with many fronts (objectives that mostly agree) or one front (the first two objectives
// trade off exactly, so no row dominates another).
Matrix<float> ranking_rows(int n, bool one_front, int n_objectives) {
  Matrix<float> rows(n, n_objectives);
  RandomStream random;
  random.set(99);
  for (int i = 1; i <= n; ++i) {
    const float base = static_cast<float>(static_cast<int>(random.next() * 200.0f));
    for (int k = 1; k <= n_objectives; ++k) {
      rows(i, k) = base + static_cast<float>(static_cast<int>(random.next() * 5.0f));
    }
    if (one_front) {
      rows(i, 1) = static_cast<float>(i);
      rows(i, 2) = static_cast<float>(-i);
    }
  }
  return rows;
}

void BM_Pareto(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Matrix<float> rows = ranking_rows(n, state.range(1) == 1, 4);
  int n_fronts = 0;
  for (auto _ : state) {
    n_fronts = PARETO(rows, 4, n).count;
    benchmark::DoNotOptimize(n_fronts);
  }
  state.counters["fronts"] = n_fronts;
}
BENCHMARK(BM_Pareto)->ArgsProduct({{400, 2000}, {0, 1}})->ArgNames({"n", "one_front"});

void BM_ParetoRstr(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Matrix<float> rows = ranking_rows(n, state.range(1) == 1, 3);
  Array<int> restriction(n);
  for (int i = 1; i <= n; ++i) restriction(i) = state.range(1) == 1 ? 0 : i % 7;
  int n_fronts = 0;
  for (auto _ : state) {
    n_fronts = PARETO_RSTR(rows, restriction, 3, n).count;
    benchmark::DoNotOptimize(n_fronts);
  }
  state.counters["fronts"] = n_fronts;
}
BENCHMARK(BM_ParetoRstr)->ArgsProduct({{400, 2000}, {0, 1}})->ArgNames({"n", "one_front"});

void BM_CrowdDist(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Matrix<float> rows = ranking_rows(n, false, 4);
  Array<float> crowding(n);
  for (auto _ : state) {
    CROWD_DIST(rows, 4, n, crowding);
    benchmark::DoNotOptimize(crowding(1));
  }
}
BENCHMARK(BM_CrowdDist)->Arg(400)->Arg(2000);

// One NSGA-II attempt (mating pool, collection, selection, copy back) with the hybrid selection.
void BM_NsgaAttempt(benchmark::State& state) {
  RUN& run = shared_run("mbp", static_cast<int>(state.range(0)));
  run.parameters.n_nsga_attempts = 1;
  const Selection select = [](RUN& r, int n_candidates, int free_step_offset) {
    return ELITISM_CHOICE(r.collections.pool_counts, r.parameters.group_size, free_step_offset, n_candidates);
  };
  std::ostringstream out;
  for (auto _ : state) NSGA_STAGE(run, 1, select, out);
}
BENCHMARK(BM_NsgaAttempt)->Arg(100)->Arg(200)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// The parts of one attempt: the collection of group_size offspring (mating pool included) and the
// elitist choice among group and offspring (the dominance sort and crowding distances).
void BM_CollectOffspring(benchmark::State& state) {
  RUN& run = shared_run("mbp", static_cast<int>(state.range(0)));
  std::ostringstream out;
  for (auto _ : state) {
    FILL_MATING_POOL(run);
    COLLECT_OFFSPRING(run, out);
  }
}
BENCHMARK(BM_CollectOffspring)->Arg(100)->Arg(200)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ElitismChoice(benchmark::State& state) {
  RUN& run = shared_run("mbp", static_cast<int>(state.range(0)));
  RUN_COLLECTIONS& c = run.collections;
  const int m = run.parameters.group_size;
  std::ostringstream out;
  FILL_MATING_POOL(run);
  COLLECT_OFFSPRING(run, out);
  for (int i = 1; i <= m; ++i) c.pool_counts(i) = c.GROUP(i).counts;
  for (auto _ : state) benchmark::DoNotOptimize(ELITISM_CHOICE(c.pool_counts, m, -1, m + c.n_offspring));
}
BENCHMARK(BM_ElitismChoice)->Arg(100)->Arg(200)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// Monte Carlo sweeps over the ubiquitin group of 100, ten per stage as a step makes them; the
// time is per sweep.
void BM_MonteCarloSweep(benchmark::State& state) {
  RUN& run = shared_run("ubiquitin", 100);
  run.parameters.n_mc_attempts = 10;
  const std::array<float, 4> w = step_weights(run.parameters, 1);
  for (auto _ : state) MONTE_CARLO_STAGE(run, w);
  state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_MonteCarloSweep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvelle

BENCHMARK_MAIN();
