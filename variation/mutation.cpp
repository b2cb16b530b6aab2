/*
 * Makes a mutant by drawing one cell change for the parent's matrix, then applying it to a copy.
 * The functions taking a matrix build a UseCounts for a single call and pass it to the templates,
 * so the feasibility check and the draw share its counts.
 */
#include "variation/mutation.hpp"

#include <vector>

#include "common/random_stream.hpp"
#include "model/evaluation.hpp"
#include "variation/use_counts.hpp"

namespace orvelle {

// With null_probability 0, a residue whose only candidate is 5 and which already holds 5 offers no
// change.
bool mutation_can_change(const Matrix<int>& peaks, const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables,
                         float null_probability) {
  UseCounts uses(peaks, tables, n_residues);
  return mutation_can_change_with_uses(peaks, tables, n_residues, n_tables, null_probability,
                                       [&uses](int t, int p) { return uses.of(t, p); });
}

bool DRAW_MUTATION(const Matrix<int>& peaks, const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables,
                   float null_probability, RandomStream& random, CELL_CHANGE& change) {
  UseCounts uses(peaks, tables, n_residues);
  return DRAW_MUTATION_WITH_USES(peaks, tables, n_residues, n_tables, null_probability,
                                 [&uses](int t, int p) { return uses.of(t, p); }, random, change);
}

bool MUTATION(const ASSIGNMENT& parent, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
              int n_residues, int n_tables, float null_probability, RandomStream& random, ASSIGNMENT& output) {
  // Clearing first leaves the output empty on failure, and means it must not be the parent itself.
  empty_assignment(output);
  CELL_CHANGE change;
  if (!DRAW_MUTATION(parent.peaks, tables, n_residues, n_tables, null_probability, random, change)) return false;
  copy_assignment(parent, output);
  CHANGE_CELL(output, tables, connections, n_tables, n_residues, change.table, change.residue, change.new_peak);
  return true;
}

}  // namespace orvelle
