#pragma once
// Straightforward versions of the search's inner kernels, kept for the tests only: the optimised
// kernels of the library must give exactly what these give.

#include <array>

#include "common/array.hpp"
#include "common/matrix.hpp"
#include "input/connection_table.hpp"
#include "input/spectrum_table.hpp"
#include "model/assignment.hpp"

namespace orvelle {
struct RUN;
}

namespace orvelle::reference {

// Scans every connection row for the cell, with a fresh counter per (partner table, residue
// difference) slot.
void EVALUATE_PEAK_RSD(const Matrix<int>& W, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                       int n_tables, int n_residues, int n_connections, int table, int residue, int peak,
                       int& good_count, int& bad_count, int& edge_count);

// Two scoring calls per cell, residue by residue and table by table.
void EVALUATE_IDV(const Matrix<int>& P, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                  int n_tables, int n_residues, int n_connections, int& Ng, int& Nb, int& Ne, int& Nu);

// Entry-by-entry comparison of the candidate with every member.
void DELETE_Z_I(const Matrix<int>& candidate, const Array<ASSIGNMENT>& A, const Array<ASSIGNMENT>& B, int n_B,
                int n_residues, int n_tables, int n_A, int& rejected);

// Non-dominated sorting with an n x n matrix of dominance lists.
void PARETO(const Matrix<float>& objectives, int n_objectives, int n_individuals, Array<int>& front_size,
            Array<int>& front_members, int& n_fronts);
void PARETO_RSTR(const Matrix<float>& objectives, const Array<int>& restriction, int n_objectives, int n_individuals,
                 Array<int>& front_size, Array<int>& front_members, int& n_fronts);

// The Monte Carlo stage move by move: every mutant built by MUTATION, judged by its counts, tested
// against the group entry by entry and copied over its member when accepted.
void MONTE_CARLO_STAGE(RUN& run, const std::array<float, 4>& w);

}  // namespace orvelle::reference
