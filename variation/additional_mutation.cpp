#include "variation/additional_mutation.hpp"

#include <vector>

#include "common/random_stream.hpp"
#include "model/evaluation.hpp"
#include "variation/crossover.hpp"

namespace orvelle {

namespace {

// The move of one placed peak from residue F to residue V within table t.
struct PeakMove {
  int F = 0, V = 0;
  int old_F = 0, old_V = 0;
  int new_F = 0, new_V = 0;
};

// Looks for a move in table t of W, trying the placed residues in shuffled order. False when no
// residue gives one or the move found would change nothing.
bool find_peak_move(const Matrix<int>& W, const SPECTRUM_TABLE& table, int t, int n_residues, RandomStream& random,
                    PeakMove& move) {
  move = PeakMove{};
  Array<int> L(n_residues);
  int m = 0;
  // Written without a branch: every residue is stored at the next place, which moves on only
  // past residues that hold a peak.
  const int* column = W.column(t);
  for (int r = 1; r <= n_residues; ++r) {
    L(m + 1) = r;
    m += static_cast<int>(column[r - 1] != 0);
  }
  if (m == 0) return false;
  LazyShuffle shuffled(L, m, random);
  bool found = false;
  for (int position = 1; position <= m && !found; ++position) {
    move.F = shuffled.at(position);
    const int G = W(move.F, t);
    move.old_F = G;
    if (table.n_candidates(move.F) < 1 || table.n_candidate_residues(G) < 2) {
      move.new_F = G;
      continue;
    }
    do {
      move.V = table.candidate_residues(random_index(random, table.n_candidate_residues(G)), G);
    } while (move.V == move.F);
    const int H = W(move.V, t);
    move.old_V = H;
    if (table.n_candidates(move.V) < 1) {
      move.new_F = G;
      move.new_V = H;
      continue;
    }
    move.new_V = G;
    move.new_F = H == 0 || is_candidate_residue(table, H, move.F) ? H : 0;
    found = true;
  }
  return found && !(move.new_F == move.old_F && move.new_V == move.old_V);
}

// Changes one cell of `output` and adds the change of its counts; a change to the value the cell
// already holds is skipped.
void apply_change(ASSIGNMENT& output, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                  int n_residues, int n_tables, int residue, int table, int new_peak) {
  if (new_peak == output.peaks(residue, table)) return;
  CHANGE_CELL(output, tables, connections, n_tables, n_residues, table, residue, new_peak);
}

}  // namespace

bool is_candidate_residue(const SPECTRUM_TABLE& table, int peak, int residue) {
  for (int j = 1; j <= table.n_candidate_residues(peak); ++j) {
    if (table.candidate_residues(j, peak) == residue) return true;
  }
  return false;
}

bool MUTATION_AD_1(const ASSIGNMENT& parent, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                   int n_residues, int n_tables, RandomStream& random, ASSIGNMENT& output) {
  empty_assignment(output);
  const int t = random_index(random, n_tables);
  if (t > n_tables) return false;
  PeakMove move;
  if (!find_peak_move(parent.peaks, tables(t), t, n_residues, random, move)) return false;
  copy_assignment(parent, output);
  apply_change(output, tables, connections, n_residues, n_tables, move.F, t, move.new_F);
  apply_change(output, tables, connections, n_residues, n_tables, move.V, t, move.new_V);
  return true;
}

bool MUTATION_AD_2(const ASSIGNMENT& parent, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                   int n_residues, int n_tables, RandomStream& random, ASSIGNMENT& output) {
  empty_assignment(output);
  Array<int> B(n_tables);
  for (int t = 1; t <= n_tables; ++t) B(t) = t;
  SHUFFLE_Y(B, n_tables, random);
  if (n_tables < 1) return false;
  const int t1 = B(1);
  const Matrix<int>& W = parent.peaks;
  PeakMove move;
  if (!find_peak_move(W, tables(t1), t1, n_residues, random, move)) return false;
  const int F = move.F;
  const int V = move.V;
  // new_entry(t, 1) goes to residue F, new_entry(t, 2) to residue V.
  Matrix<int> new_entry(n_tables, 2);
  new_entry(t1, 1) = move.new_F;
  new_entry(t1, 2) = move.new_V;
  for (int b = 2; b <= n_tables; ++b) {
    const int t = B(b);
    const SPECTRUM_TABLE& table = tables(t);
    const int Q = W(F, t);
    const int P = W(V, t);
    new_entry(t, 1) = P == 0 || is_candidate_residue(table, P, F) ? P : 0;
    new_entry(t, 2) = Q == 0 || is_candidate_residue(table, Q, V) ? Q : 0;
    if (new_entry(t, 1) == 0 && new_entry(t, 2) == 0) {
      new_entry(t, 1) = Q;
      new_entry(t, 2) = P;
    }
  }
  copy_assignment(parent, output);
  for (int t = 1; t <= n_tables; ++t) {
    apply_change(output, tables, connections, n_residues, n_tables, F, t, new_entry(t, 1));
    apply_change(output, tables, connections, n_residues, n_tables, V, t, new_entry(t, 2));
  }
  return true;
}

}  // namespace orvelle
