#pragma once
// DELETE_Z_I: refuses a new individual that places no peak, or whose matrix equals that of a
// group member or (once at least two are stored) of an offspring made so far. Matrices are
// compared entry by entry only where their hashes agree.

#include "common/array.hpp"
#include "common/matrix.hpp"
#include "model/assignment.hpp"

namespace orvelle {

// `candidate_hash` is PEAKS_HASH(candidate); every record of A and B carries its own hash.
void DELETE_Z_I(const Matrix<int>& candidate, std::uint64_t candidate_hash, const Array<ASSIGNMENT>& A,
                const Array<ASSIGNMENT>& B, int n_B, int n_residues, int n_tables, int n_A, int& rejected);

inline void DELETE_Z_I(const ASSIGNMENT& candidate, const Array<ASSIGNMENT>& A, const Array<ASSIGNMENT>& B, int n_B,
                       int n_residues, int n_tables, int n_A, int& rejected) {
  DELETE_Z_I(candidate.peaks, candidate.hash, A, B, n_B, n_residues, n_tables, n_A, rejected);
}

// Whether the matrices agree in every entry of the first n_residues rows and n_tables columns.
bool equal_entries(const Matrix<int>& x, const Matrix<int>& y, int n_residues, int n_tables);

}  // namespace orvelle
