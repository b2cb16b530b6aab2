#pragma once
// MUTATION: a new individual from one parent with exactly one entry changed, at a random
// residue of a random table, to another candidate peak or to no peak.

#include "input/connection_table.hpp"
#include "input/spectrum_table.hpp"
#include "model/assignment.hpp"

namespace orvelle {

// On success (failed = 0) `output` is the parent with one entry changed and its counts updated.
// When no entry of the parent can change at all, failed = 1 and no random number is drawn.
void MUTATION(const ASSIGNMENT& parent, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
              int n_residues, int n_tables, int n_connections, float null_probability, ASSIGNMENT& output,
              int& failed);

// Whether a value draw with this null probability can produce a value other than `old_peak` for
// a residue with nc >= 1 candidates listed in `candidates`.
bool value_draw_can_differ(const int* candidates, int nc, int old_peak, float null_probability);

// Whether some entry of `peaks` can be changed by MUTATION (decided without drawing).
bool mutation_can_change(const Matrix<int>& peaks, const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables,
                         float null_probability);

}  // namespace orvelle
