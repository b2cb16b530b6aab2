#pragma once
// DELETE_Z_I: refuses a new individual that places no peak, or whose matrix equals that of a
// group member or (once at least two are stored) of an offspring made so far.

#include "common/array.hpp"
#include "common/matrix.hpp"
#include "model/assignment.hpp"

namespace orvelle {

void DELETE_Z_I(const Matrix<int>& candidate, const Array<ASSIGNMENT>& A, const Array<ASSIGNMENT>& B, int n_B,
                int n_residues, int n_tables, int n_A, int& rejected);

}  // namespace orvelle
