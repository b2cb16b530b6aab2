#include "variation/mutation.hpp"

#include <vector>

#include "common/ranf.hpp"
#include "model/evaluation.hpp"
#include "variation/crossover.hpp"

namespace orvelle {

namespace {

// A draw gives 0 when u < null_probability and a candidate otherwise, u taking values in [0, 1).
bool null_can_be_drawn(float null_probability) { return null_probability > 0.0f; }
bool candidate_can_be_drawn(float null_probability) { return !(null_probability >= 1.0f); }

}  // namespace

bool value_draw_can_differ(const int* candidates, int nc, int old_peak, float null_probability) {
  if (old_peak != 0 && null_can_be_drawn(null_probability)) return true;
  if (!candidate_can_be_drawn(null_probability)) return false;
  return nc >= 2 || candidates[0] != old_peak;
}

bool mutation_can_change(const Matrix<int>& peaks, const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables,
                         float null_probability) {
  if (n_residues < 1 || n_tables < 1) return false;
  // A placed peak at a residue with candidates can always be dropped when nulls can be drawn.
  if (null_can_be_drawn(null_probability)) {
    for (int t = 1; t <= n_tables; ++t) {
      for (int r = 1; r <= n_residues; ++r) {
        if (tables(t).n_candidates(r) >= 1 && peaks(r, t) != 0) return true;
      }
    }
  }
  if (!candidate_can_be_drawn(null_probability)) return false;
  std::vector<int> uses;
  for (int t = 1; t <= n_tables; ++t) {
    const SPECTRUM_TABLE& table = tables(t);
    uses.assign(static_cast<std::size_t>(std::max(table.n_peaks, 0)) + 1, 0);
    for (int r = 1; r <= n_residues; ++r) {
      const int p = peaks(r, t);
      if (p >= 1 && p <= table.n_peaks) ++uses[static_cast<std::size_t>(p)];
    }
    for (int r = 1; r <= n_residues; ++r) {
      for (int j = 1; j <= table.n_candidates(r); ++j) {
        const int v = table.candidates(j, r);
        if (v != peaks(r, t) && uses[static_cast<std::size_t>(v)] != table.capacity(v)) return true;
      }
    }
  }
  return false;
}

void MUTATION(const ASSIGNMENT& parent, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
              int n_residues, int n_tables, int /*n_connections*/, float null_probability, ASSIGNMENT& output,
              int& failed) {
  empty_assignment(output);
  failed = 0;
  if (!mutation_can_change(parent.peaks, tables, n_residues, n_tables, null_probability)) {
    failed = 1;
    return;
  }
  // The parent's matrix serves as W: it holds the old value of the entry while it is scored.
  const Matrix<int>& W = parent.peaks;
  int r = 0, t = 0, old_peak = 0, new_peak = 0;
  while (true) {
    r = random_index(n_residues);
    t = random_index(n_tables);
    const SPECTRUM_TABLE& table = tables(t);
    const int nc = table.n_candidates(r);
    if (nc < 1) continue;
    old_peak = W(r, t);
    if (!value_draw_can_differ(&table.candidates(1, r), nc, old_peak, null_probability)) continue;
    do {
      if (RANF() < null_probability) {
        new_peak = 0;
      } else {
        new_peak = table.candidates(random_index(nc), r);
      }
    } while (new_peak == old_peak);
    if (new_peak != 0 && count_uses(W, n_residues, t, new_peak) == table.capacity(new_peak)) continue;
    break;
  }
  copy_assignment(parent, output);
  ADD_CELL_CHANGE(W, tables, connections, n_tables, n_residues, t, r, old_peak, new_peak, output.Ng, output.Nb,
                  output.Ne, output.Nu);
  output.peaks(r, t) = new_peak;
}

}  // namespace orvelle
