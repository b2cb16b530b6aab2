/*
 * Opens a run: takes the seed, can draw the group at random, and gives the group its first
 * ranking. READ_SEED has to come before INITIALIZE_RANDOMLY, whose draws depend on the stream
 * seeded there. The draw sets only the individuals' peaks; EVALUATE_AND_RANK_GROUP then derives
 * their counts and hash, builds a matrix of objectives and hands it to RANK_BY_FRONTS, which fills
 * the Pareto order and crowding distance held in the run.
 */
#include "model/starting_group.hpp"

#include <algorithm>
#include <istream>
#include <vector>
#include <ostream>

#include "common/clock.hpp"
#include "common/console_line.hpp"
#include "common/free_format_reader.hpp"
#include "common/ranf.hpp"
#include "common/text.hpp"
#include "model/evaluation.hpp"
#include "selection/crowding.hpp"
#include "selection/pareto.hpp"
#include "variation/crossover.hpp"

namespace orvelle {

bool READ_SEED(std::istream& console, std::ostream& out, int& seed, Stop& stop) {
  write_line(out, ConsoleLine().text(
                      " Input a random number seed (when 0 is input, it will be generated based on the clock time "
                      "automatically): "));
  out.flush();
  // The control file name took the first line of the console.
  FreeFormatReader reader(console, "standard input", 1);
  seed = 0;
  // A failed read returns before RANSET, so the stream is not seeded.
  if (!reader.read(integer_item(seed), "the random number seed")) return read_error(stop, reader);
  if (seed == 0) {
    const TimeOfDay now = ITIME();
    // The parts of the clock time are added up: 14:30:05 gives 14 + 30 + 5 = 49.
    seed = now.hour + now.minute + now.second;
  }
  write_line(out, ConsoleLine().text("random seed is: ").integer(seed));
  RANSET(seed_magnitude(seed));
  return true;
}

bool is_random_start(const std::string& initial_data_file_name) {
  const std::string_view name = trim_trailing(initial_data_file_name);
  return name == "NULL" || name == "Null" || name == "null";
}

void INITIALIZE_RANDOMLY(const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables, int group_size,
                         RUN_COLLECTIONS& run) {
  Matrix<int>& work = run.work_peaks;
  std::vector<int> uses;  // of each peak in the column being filled (its later residues are still empty)
  for (int g = 1; g <= group_size; ++g) {
    work.fill(0);
    for (int t = 1; t <= n_tables; ++t) {
      const SPECTRUM_TABLE& table = tables(t);
      uses.assign(static_cast<std::size_t>(std::max(table.n_peaks, 0)) + 1, 0);
      auto place = [&](int r, int p) {
        work(r, t) = p;
        if (p >= 1 && p <= table.n_peaks) ++uses[static_cast<std::size_t>(p)];
      };
      for (int r = 1; r <= n_residues; ++r) {
        const int nc = table.n_candidates(r);
        if (nc == -1) {
          // A pre-assigned peak skips the capacity test but is counted, so later draws in the
          // column take it into account.
          place(r, run.GROUP(g).peaks(r, t));
          continue;
        }
        const int k = random_index(nc + 1);
        if (k > nc) continue;
        const int p = table.candidates(k, r);
        // A peak already used to its capacity is dropped without a second draw, so the residue
        // stays empty even when other candidates are free.
        if (uses[static_cast<std::size_t>(p)] != table.capacity(p)) place(r, p);
      }
    }
    run.GROUP(g).peaks = work;
  }
}

// Ng = 50, Nb = 2, Ne = 4, Nu = 60 give 500 - 40 - 12 + 60 = 508. The grouping of the terms fixes
// the rounding in single precision.
float score_of(const ASSIGNMENT& individual) {
  return ((static_cast<float>(individual.Ng) * 10.0f - static_cast<float>(individual.Nb) * 20.0f) -
          static_cast<float>(individual.Ne) * 3.0f) +
         static_cast<float>(individual.Nu);
}

void RANK_BY_FRONTS(const Matrix<float>& objectives, int n_objectives, int n, Array<int>& pareto_order,
                    Array<float>& crowding_distance) {
  Array<int> front_size(n);
  Array<int> front_members(n);
  int n_fronts = 0;
  PARETO(objectives, n_objectives, n, front_size, front_members, n_fronts);
  // front_members lists the fronts one after another, and offset counts the members of the fronts
  // already done: with sizes 3 and 2, the second front reads entries 4 and 5.
  int offset = 0;
  for (int f = 1; f <= n_fronts && n >= 1; ++f) {
    const int E = front_size(f);
    Matrix<float> rows(E, n_objectives);
    for (int i = 1; i <= E; ++i) {
      for (int k = 1; k <= n_objectives; ++k) rows(i, k) = objectives(front_members(offset + i), k);
    }
    Array<float> distances(E);
    if (E >= 1) CROWD_DIST(rows, n_objectives, E, distances);
    for (int i = 1; i <= E; ++i) {
      crowding_distance(front_members(offset + i)) = distances(i);
      pareto_order(front_members(offset + i)) = f;
    }
    offset += E;
  }
}

void EVALUATE_AND_RANK_GROUP(Program program, const Array<SPECTRUM_TABLE>& tables,
                             const CONNECTION_TABLE& connections, int n_residues, int n_tables, int group_size,
                             RUN_COLLECTIONS& run) {
  for (int g = 1; g <= group_size; ++g) {
    ASSIGNMENT& individual = run.GROUP(g);
    run.work_peaks = individual.peaks;
    EVALUATE_IDV(run.work_peaks, tables, connections, n_tables, n_residues, connections.n_connections, individual.Ng,
                 individual.Nb, individual.Ne, individual.Nu);
    individual.hash = PEAKS_HASH(individual.peaks);
  }
  Matrix<float> objectives(group_size, 4);
  for (int g = 1; g <= group_size; ++g) {
    const ASSIGNMENT& individual = run.GROUP(g);
    objectives(g, 1) = static_cast<float>(individual.Ng);
    objectives(g, 2) = static_cast<float>(individual.Nu);
    // Nb is negated, as Ne is below, because both lower the score; all four columns then point the
    // same way.
    objectives(g, 3) = -static_cast<float>(individual.Nb);
    objectives(g, 4) = program == Program::hybrid ? -static_cast<float>(individual.Ne) : score_of(individual);
  }
  RANK_BY_FRONTS(objectives, 4, group_size, run.pareto_order, run.crowding_distance);
}

}  // namespace orvelle
