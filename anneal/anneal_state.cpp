/*
 * Keeps a peak matrix in step with its objective value, peak use counts and hash while cells
 * change one at a time. SET_STATE builds everything from scratch. A move then starts with
 * BEGIN_MOVE, changes cells through CHANGE_CELL or APPLY_CELL_CHANGE, is tested by
 * MOVE_KEEPS_CAPACITY, and either stands or is taken back by UNDO_MOVE from the journal.
 */
#include "anneal/anneal_state.hpp"

#include <algorithm>

namespace orvelle {

namespace {

// A well-mixed 64-bit key for one cell holding one peak (0 for an empty cell), so that the hash
// of a matrix is the exclusive or of the keys of its cells.
std::uint64_t cell_key(int residue, int table, int peak) {
  if (peak == 0) return 0;
  // The three numbers occupy separate bits while peaks stay below 2^24 and tables below 2^16. The
  // mixing is essential: with plain packed numbers, swapping peaks 5 and 6 between two residues
  // would leave the exclusive or unchanged.
  std::uint64_t x = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(residue)) << 40) ^
                    (static_cast<std::uint64_t>(static_cast<std::uint32_t>(table)) << 24) ^
                    static_cast<std::uint64_t>(static_cast<std::uint32_t>(peak));
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

int max_peaks(const Array<SPECTRUM_TABLE>& tables, int n_tables) {
  int most = 0;
  for (int t = 1; t <= n_tables; ++t) most = std::max(most, tables(t).n_peaks);
  return most;
}

}  // namespace

std::uint64_t matrix_hash(const Matrix<int>& peaks) {
  std::uint64_t hash = 0;
  for (int t = 1; t <= peaks.columns(); ++t) {
    for (int r = 1; r <= peaks.rows(); ++r) hash ^= cell_key(r, t, peaks(r, t));
  }
  return hash;
}

void SET_STATE(const ANNEAL_CONTEXT& context, const Matrix<int>& peaks, ANNEAL_STATE& state) {
  state.peaks = peaks;
  OBJECTIVE_FULL(context.objective, peaks, state.value);
  // Rows follow the largest table, so a peak number of any table is a valid row.
  state.uses = Matrix<int>(max_peaks(*context.tables, context.n_tables), context.n_tables);
  for (int t = 1; t <= context.n_tables; ++t) {
    for (int r = 1; r <= context.n_residues; ++r) {
      if (peaks(r, t) != 0) ++state.uses(peaks(r, t), t);
    }
  }
  state.hash = matrix_hash(peaks);
}

void BEGIN_MOVE(const ANNEAL_STATE& state, MOVE_JOURNAL& journal) {
  journal.changes.clear();
  journal.value_before = state.value;
  journal.hash_before = state.hash;
}

// Asking for the peak already there succeeds even in a fixed cell. A refusal leaves this cell
// alone, but earlier changes of the move stay until UNDO_MOVE.
bool CHANGE_CELL(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal, int residue, int table,
                 int new_peak) {
  const int old_peak = state.peaks(residue, table);
  if (new_peak == old_peak) return true;
  if (!is_changeable(context, residue, table)) return false;
  if (new_peak != 0 && !is_candidate(context.links, table, new_peak, residue)) return false;
  APPLY_CELL_CHANGE(context, state, journal, residue, table, new_peak);
  return true;
}

void APPLY_CELL_CHANGE(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal, int residue,
                       int table, int new_peak) {
  const int old_peak = state.peaks(residue, table);
  if (new_peak == old_peak) return;
  // The objective must be updated while the matrix still holds the old peak.
  OBJECTIVE_CELL_CHANGE(context.objective, state.peaks, residue, table, old_peak, new_peak, state.value);
  state.peaks(residue, table) = new_peak;
  if (old_peak != 0) --state.uses(old_peak, table);
  if (new_peak != 0) ++state.uses(new_peak, table);
  state.hash ^= cell_key(residue, table, old_peak) ^ cell_key(residue, table, new_peak);
  journal.changes.push_back({residue, table, old_peak, new_peak});
}

// Tested after the whole move, so a peak may be overused midway. A peak already over capacity is
// tolerated unless the move adds to it: with capacity 1 and 2 uses, passing it between residues
// nets 0 and passes, while a third use nets 1 and fails.
bool MOVE_KEEPS_CAPACITY(const ANNEAL_CONTEXT& context, const ANNEAL_STATE& state, const MOVE_JOURNAL& journal) {
  for (const CELL_CHANGE& change : journal.changes) {
    const int p = change.new_peak;
    const int t = change.table;
    if (p == 0 || state.uses(p, t) <= (*context.tables)(t).capacity(p)) continue;
    int increase = 0;
    for (const CELL_CHANGE& other : journal.changes) {
      if (other.table != t) continue;
      if (other.new_peak == p) ++increase;
      if (other.old_peak == p) --increase;
    }
    if (increase > 0) return false;
  }
  return true;
}

void UNDO_MOVE(ANNEAL_STATE& state, MOVE_JOURNAL& journal) {
  // Newest first, because a cell may change twice: after 3 to 5 to 8, going back gives 5, then 3;
  // oldest first would end at 5.
  for (auto change = journal.changes.rbegin(); change != journal.changes.rend(); ++change) {
    state.peaks(change->residue, change->table) = change->old_peak;
    if (change->new_peak != 0) --state.uses(change->new_peak, change->table);
    if (change->old_peak != 0) ++state.uses(change->old_peak, change->table);
  }
  // Restoring the saved value, rather than reversing each step, leaves no rounding error behind.
  state.value = journal.value_before;
  state.hash = journal.hash_before;
  journal.changes.clear();
}

// Residues come out in ascending order; peak 0 lists the empty cells.
void holders_of(const ANNEAL_STATE& state, int n_residues, int table, int peak, std::vector<int>& residues) {
  residues.clear();
  const int* column = state.peaks.column(table);
  for (int r = 1; r <= n_residues; ++r) {
    if (column[r - 1] == peak) residues.push_back(r);
  }
}

}  // namespace orvelle
