#include "evolution/monte_carlo.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/random_stream.hpp"
#include "model/evaluation.hpp"
#include "variation/delete_z_i.hpp"
#include "variation/mutation.hpp"
#include "variation/use_counts.hpp"

namespace orvelle {

namespace {

// Whether `member` equals `individual` with one cell changed.
bool equals_changed(const ASSIGNMENT& member, const ASSIGNMENT& individual, const CELL_CHANGE& change, int n_residues,
                    int n_tables) {
  if (member.peaks(change.residue, change.table) != change.new_peak) return false;
  for (int t = 1; t <= n_tables; ++t) {
    const int* a = member.peaks.column(t);
    const int* b = individual.peaks.column(t);
    for (int r = 1; r <= n_residues; ++r) {
      if (a[r - 1] != b[r - 1] && !(t == change.table && r == change.residue)) return false;
    }
  }
  return true;
}

// Whether `individual` with one cell changed to no peak would place no peak at all.
bool places_no_peak_but(const ASSIGNMENT& individual, const CELL_CHANGE& change, int n_residues, int n_tables) {
  if (change.new_peak != 0) return false;
  for (int t = 1; t <= n_tables; ++t) {
    for (int r = 1; r <= n_residues; ++r) {
      if (individual.peaks(r, t) != 0 && !(t == change.table && r == change.residue)) return false;
    }
  }
  return true;
}

// The uses of every peak of every table in every member of the group, made at the start of the
// stage and kept up to date by its moves, so that a capacity test needs no count.
class GroupUses {
 public:
  GroupUses(const RUN& run) : offset_(run.n_tables + 1) {
    for (int t = 1; t <= run.n_tables; ++t) offset_[static_cast<std::size_t>(t)] = width_, width_ += peaks_of(run, t) + 1;
    const int group_size = run.parameters.group_size;
    counts_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(std::max(group_size, 0)), 0);
    for (int g = 1; g <= group_size; ++g) {
      const Matrix<int>& peaks = run.collections.GROUP(g).peaks;
      for (int t = 1; t <= run.n_tables; ++t) {
        const int n_peaks = peaks_of(run, t);
        const int* column = peaks.column(t);
        for (int r = 0; r < run.n_residues; ++r) {
          if (column[r] >= 1 && column[r] <= n_peaks) ++at(g, t, column[r]);
        }
      }
    }
  }
  int of(int member, int table, int peak) const { return counts_[index(member, table, peak)]; }
  void change(int member, int table, int old_peak, int new_peak) {
    if (old_peak >= 1) --at(member, table, old_peak);
    if (new_peak >= 1) ++at(member, table, new_peak);
  }

 private:
  static int peaks_of(const RUN& run, int table) { return std::max(run.tables(table).n_peaks, 0); }
  std::size_t index(int member, int table, int peak) const {
    return static_cast<std::size_t>(member - 1) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(offset_[static_cast<std::size_t>(table)] + peak);
  }
  int& at(int member, int table, int peak) { return counts_[index(member, table, peak)]; }

  std::vector<int> offset_;
  int width_ = 0;
  std::vector<int> counts_;
};

// The same answers counted from the members' matrices, for stages too short to repay the counts.
class CountedUses {
 public:
  explicit CountedUses(const RUN& run) : group_(run.collections.GROUP), n_residues_(run.n_residues) {}
  int of(int member, int table, int peak) const {
    return count_in_column(group_(member).peaks.column(table), n_residues_, peak);
  }
  void change(int, int, int, int) {}

 private:
  const Array<ASSIGNMENT>& group_;
  int n_residues_;
};

// Whether the stage makes enough moves per member to repay counting the uses of every peak: a
// member's counts cost about one pass over its matrix, a counted answer one pass over a column,
// and a move asks a few questions.
bool uses_worth_keeping(const RUN& run) { return run.parameters.n_mc_attempts > 2 * run.n_tables; }

// The hashes of the group's members, counted at the start of the stage and kept up to date.
void count_group_hashes(const Array<ASSIGNMENT>& group, int group_size, HASH_COUNTS& hashes) {
  hashes.reset(group_size);
  for (int g = 1; g <= group_size; ++g) hashes.add(group(g).hash);
}

// The duplicate test of a move: the mutant (GROUP(i) with one cell changed) is refused when it
// places no peak or equals a member of the group. The mutant is never built: its hash tells
// whether any member is worth comparing.
bool mutant_rejected(const RUN_COLLECTIONS& c, const HASH_COUNTS& hashes, int i, const CELL_CHANGE& change,
                     std::uint64_t mutant_hash, int group_size, int n_residues, int n_tables) {
  // Only an empty matrix is sure to hash to 0.
  if (mutant_hash == 0 && places_no_peak_but(c.GROUP(i), change, n_residues, n_tables)) return true;
  if (!hashes.contains(mutant_hash)) return false;
  for (int j = 1; j <= group_size; ++j) {
    if (c.GROUP(j).hash == mutant_hash && equals_changed(c.GROUP(j), c.GROUP(i), change, n_residues, n_tables)) {
      return true;
    }
  }
  return false;
}

}  // namespace

float move_delta(const std::array<float, 4>& w, const Counts& current, const Counts& trial) {
  float delta = w[0] * static_cast<float>(trial.Ng - current.Ng);
  delta = delta + w[1] * static_cast<float>(current.Nb - trial.Nb);
  delta = delta + w[2] * static_cast<float>(current.Ne - trial.Ne);
  delta = delta + w[3] * static_cast<float>(trial.Nu - current.Nu);
  return delta;
}

// For delta >= 0, exp(delta) >= 1 exceeds every draw (draws are below 1), so exp is not needed.
bool metropolis_accepts(float delta, float u) { return delta >= 0.0f || std::exp(delta) >= u; }

namespace {

// Each move is MUTATION of GROUP(i), judged by the change of its counts and, when accepted and
// not a duplicate, made in place.
template <typename Uses>
void make_moves(RUN& run, const std::array<float, 4>& w, Uses& uses) {
  const RUN_PARAMETERS& p = run.parameters;
  RUN_COLLECTIONS& c = run.collections;
  HASH_COUNTS hashes;
  count_group_hashes(c.GROUP, p.group_size, hashes);
  for (int attempt = 1; attempt <= p.n_mc_attempts; ++attempt) {
    for (int i = 1; i <= p.group_size; ++i) {
      ASSIGNMENT& current = c.GROUP(i);
      CELL_CHANGE change;
      const auto uses_of = [&uses, i](int table, int peak) { return uses.of(i, table, peak); };
      if (!DRAW_MUTATION_WITH_USES(current.peaks, run.tables, run.n_residues, run.n_tables, p.null_probability,
                                   uses_of, run.random, change)) {
        continue;
      }
      Counts counts = current.counts;  // the mutant's counts (its matrix is never built)
      ADD_CELL_CHANGE(current.peaks, run.tables, run.connections, run.n_tables, run.n_residues, change.table,
                      change.residue, change.old_peak, change.new_peak, counts);
      const float delta = move_delta(w, current.counts, counts);
      const float u = run.random.next();
      if (!metropolis_accepts(delta, u)) continue;
      const std::uint64_t mutant_hash = current.hash ^ cell_key(change.residue, change.table, change.old_peak) ^
                                        cell_key(change.residue, change.table, change.new_peak);
      if (mutant_rejected(c, hashes, i, change, mutant_hash, p.group_size, run.n_residues, run.n_tables)) continue;
      current.peaks(change.residue, change.table) = change.new_peak;
      current.counts = counts;
      hashes.remove(current.hash);
      current.hash = mutant_hash;
      if (hashes.rebuild_wanted()) {
        count_group_hashes(c.GROUP, p.group_size, hashes);
      } else {
        hashes.add(mutant_hash);
      }
      uses.change(i, change.table, change.old_peak, change.new_peak);
    }
  }
}

}  // namespace

void MONTE_CARLO_STAGE(RUN& run, const std::array<float, 4>& w) {
  if (run.parameters.n_mc_attempts < 1 || run.parameters.group_size < 1) return;
  if (uses_worth_keeping(run)) {
    GroupUses uses(run);
    make_moves(run, w, uses);
  } else {
    CountedUses uses(run);
    make_moves(run, w, uses);
  }
}

}  // namespace orvelle
