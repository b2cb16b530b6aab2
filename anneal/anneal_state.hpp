#pragma once
// One replica's assignment while the anneal runs: the matrix, its objective value, how often
// each peak is used in each table and a hash of the matrix, all kept up to date cell by cell.
// A move is a list of cell changes recorded in a journal, so that a refused move is undone
// exactly.

#include <cstdint>
#include <vector>

#include "anneal/link_tables.hpp"
#include "anneal/objective.hpp"
#include "common/matrix.hpp"
#include "input/spectrum_table.hpp"

namespace orvelle {

// The read-only data every replica shares.
struct ANNEAL_CONTEXT {
  const Array<SPECTRUM_TABLE>* tables = nullptr;
  int n_residues = 0;
  int n_tables = 0;
  OBJECTIVE objective;
  LINK_TABLES links;
};

struct ANNEAL_STATE {
  Matrix<int> peaks;  // (residue, table), 0 for none
  OBJECTIVE_VALUE value;
  Matrix<int> uses;   // (peak, table): residues holding the peak
  std::uint64_t hash = 0;
};

struct CELL_CHANGE {
  int residue = 0, table = 0, old_peak = 0, new_peak = 0;
};

struct MOVE_JOURNAL {
  std::vector<CELL_CHANGE> changes;
  OBJECTIVE_VALUE value_before;
  std::uint64_t hash_before = 0;
};

// A cell may change when its residue has candidates in the table and is not pre-assigned there.
inline bool is_changeable(const ANNEAL_CONTEXT& context, int residue, int table) {
  return (*context.tables)(table).n_candidates(residue) >= 1;
}

// The state of a matrix, evaluated in full.
void SET_STATE(const ANNEAL_CONTEXT& context, const Matrix<int>& peaks, ANNEAL_STATE& state);

// The hash of a matrix as SET_STATE and CHANGE_CELL keep it.
std::uint64_t matrix_hash(const Matrix<int>& peaks);

void BEGIN_MOVE(const ANNEAL_STATE& state, MOVE_JOURNAL& journal);

// Changes one cell, updating the value, the uses and the hash, and records the change. Refuses
// (false, nothing changed) a cell that may not change or a peak that is not a candidate of the
// residue. A change to the value the cell holds is a no-op.
bool CHANGE_CELL(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal, int residue, int table,
                 int new_peak);

// CHANGE_CELL without its checks, for a change known to be allowed: the cell may change and
// new_peak is 0 or a candidate of the residue.
void APPLY_CELL_CHANGE(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal, int residue,
                       int table, int new_peak);

// False when the move made some peak more used than its capacity allows, counting only peaks
// whose uses it increased.
bool MOVE_KEEPS_CAPACITY(const ANNEAL_CONTEXT& context, const ANNEAL_STATE& state, const MOVE_JOURNAL& journal);

// Restores every cell of the move, newest first, and the value and hash from before it.
void UNDO_MOVE(ANNEAL_STATE& state, MOVE_JOURNAL& journal);

// The residues holding `peak` in `table`, ascending.
void holders_of(const ANNEAL_STATE& state, int n_residues, int table, int peak, std::vector<int>& residues);

}  // namespace orvelle
