#pragma once
// MUTATION: a new individual from one parent with exactly one entry changed, at a random
// residue of a random table, to another candidate peak or to no peak.

#include "common/random_stream.hpp"
#include "input/connection_table.hpp"
#include "input/spectrum_table.hpp"
#include "model/assignment.hpp"

namespace orvelle {

// True when `output` is the parent with one entry changed and its counts updated. False when no
// entry of the parent can change at all; then no random number is drawn.
[[nodiscard]] bool MUTATION(const ASSIGNMENT& parent, const Array<SPECTRUM_TABLE>& tables,
                            const CONNECTION_TABLE& connections, int n_residues, int n_tables, float null_probability,
                            RandomStream& random, ASSIGNMENT& output);

// One changed entry: cell (residue, table) goes from old_peak to new_peak.
struct CELL_CHANGE {
  int residue = 0;
  int table = 0;
  int old_peak = 0;
  int new_peak = 0;
};

// The draws of MUTATION on a matrix: the entry to change and its new value. False, with no draw
// made, when no entry can change.
bool DRAW_MUTATION(const Matrix<int>& peaks, const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables,
                   float null_probability, RandomStream& random, CELL_CHANGE& change);

// The same, with `uses_of(table, peak)` telling how many residues of the matrix hold the peak in
// the table (the Monte Carlo stage keeps these counts up to date instead of counting).
template <typename Uses>
bool DRAW_MUTATION_WITH_USES(const Matrix<int>& peaks, const Array<SPECTRUM_TABLE>& tables, int n_residues,
                             int n_tables, float null_probability, Uses&& uses_of, RandomStream& random,
                             CELL_CHANGE& change);


// Whether some entry of `peaks` can be changed by MUTATION (decided without drawing).
bool mutation_can_change(const Matrix<int>& peaks, const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables,
                         float null_probability);

// A draw gives 0 when u < null_probability and a candidate otherwise, u taking values in [0, 1).
inline bool null_can_be_drawn(float null_probability) { return null_probability > 0.0f; }
inline bool candidate_can_be_drawn(float null_probability) { return !(null_probability >= 1.0f); }

// Whether a value draw with this null probability can produce a value other than `old_peak` for
// a residue with nc >= 1 candidates listed in `candidates`.
inline bool value_draw_can_differ(const int* candidates, int nc, int old_peak, float null_probability) {
  if (old_peak != 0 && null_can_be_drawn(null_probability)) return true;
  if (!candidate_can_be_drawn(null_probability)) return false;
  return nc >= 2 || candidates[0] != old_peak;
}

template <typename Uses>
bool mutation_can_change_with_uses(const Matrix<int>& peaks, const Array<SPECTRUM_TABLE>& tables, int n_residues,
                                   int n_tables, float null_probability, Uses&& uses_of) {
  if (n_residues < 1 || n_tables < 1) return false;
  // A placed peak at a residue with candidates can always be dropped when nulls can be drawn.
  if (null_can_be_drawn(null_probability)) {
    for (int t = 1; t <= n_tables; ++t) {
      const int* column = peaks.column(t);
      const SPECTRUM_TABLE& table = tables(t);
      for (int r = 1; r <= n_residues; ++r) {
        if (column[r - 1] != 0 && table.n_candidates(r) >= 1) return true;
      }
    }
  }
  if (!candidate_can_be_drawn(null_probability)) return false;
  for (int t = 1; t <= n_tables; ++t) {
    const SPECTRUM_TABLE& table = tables(t);
    for (int r = 1; r <= n_residues; ++r) {
      for (int j = 1; j <= table.n_candidates(r); ++j) {
        const int v = table.candidates(j, r);
        if (v != peaks(r, t) && uses_of(t, v) != table.capacity(v)) return true;
      }
    }
  }
  return false;
}

template <typename Uses>
bool DRAW_MUTATION_WITH_USES(const Matrix<int>& peaks, const Array<SPECTRUM_TABLE>& tables, int n_residues,
                             int n_tables, float null_probability, Uses&& uses_of, RandomStream& random,
                             CELL_CHANGE& change) {
  if (!mutation_can_change_with_uses(peaks, tables, n_residues, n_tables, null_probability, uses_of)) return false;
  while (true) {
    const int r = random_index(random, n_residues);
    const int t = random_index(random, n_tables);
    const SPECTRUM_TABLE& table = tables(t);
    const int nc = table.n_candidates(r);
    if (nc < 1) continue;
    const int old_peak = peaks(r, t);
    if (!value_draw_can_differ(&table.candidates(1, r), nc, old_peak, null_probability)) continue;
    int new_peak = old_peak;
    do {
      if (random.next() < null_probability) {
        new_peak = 0;
      } else {
        new_peak = table.candidates(random_index(random, nc), r);
      }
    } while (new_peak == old_peak);
    if (new_peak != 0 && uses_of(t, new_peak) == table.capacity(new_peak)) continue;
    change = {r, t, old_peak, new_peak};
    return true;
  }
}

}  // namespace orvelle
