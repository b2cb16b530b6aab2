#pragma once
// EVALUATE_PEAK_RSD scores one cell of an assignment against its partner cells;
// EVALUATE_IDV counts a whole assignment from its matrix alone.

#include "common/array.hpp"
#include "common/matrix.hpp"
#include "input/connection_table.hpp"
#include "input/spectrum_table.hpp"
#include "model/assignment.hpp"

namespace orvelle {

// The counts that placing `peak` at (residue, table) of W contributes: in Ng, Nb and Ne the number
// of partner slots (partner table, residue difference) with at least one good row, one bad row
// and one edge (Nu is 0). Callers use it in pairs: count(new) - count(old) is the change.
Counts EVALUATE_PEAK_RSD(const Matrix<int>& W, const Array<SPECTRUM_TABLE>& tables,
                         const CONNECTION_TABLE& connections, int n_tables, int n_residues, int n_connections,
                         int table, int residue, int peak);

// Ng, Nb, Ne, Nu of P, building it cell by cell (residue by residue, table by table).
Counts EVALUATE_IDV(const Matrix<int>& P, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                    int n_tables, int n_residues, int n_connections);

// The change of the counts when cell (residue, table) of W goes from old_peak to new_peak while
// every other entry stays; W must hold old_peak there. Adds it to `counts`.
void ADD_CELL_CHANGE(const Matrix<int>& W, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                     int n_tables, int n_residues, int table, int residue, int old_peak, int new_peak, Counts& counts);

// Changes cell (residue, table) of `individual` to new_peak, updating its counts and its hash.
void CHANGE_CELL(ASSIGNMENT& individual, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                 int n_tables, int n_residues, int table, int residue, int new_peak);

}  // namespace orvelle
