#pragma once
// ASSIGNMENT, one individual, and the collections a run keeps from start-up to its end.

#include <array>

#include "common/array.hpp"
#include "common/matrix.hpp"

namespace orvelle {

struct ASSIGNMENT {
  Matrix<int> peaks;  // (residue, table): the peak of the table placed at the residue, 0 for none
  int Ng = 0;         // good connections
  int Nb = 0;         // bad connections
  int Ne = 0;         // edges
  int Nu = 0;         // used peaks
};

// Copies of an individual are whole copies: the matrix element by element and the four counts.
inline void copy_assignment(const ASSIGNMENT& source, ASSIGNMENT& target) { target = source; }

// An operator's output record before it is filled: counts 0 (its matrix is not read again
// until the record is filled).
inline void empty_assignment(ASSIGNMENT& record) {
  record.Ng = record.Nb = record.Ne = record.Nu = 0;
}

inline bool same_peaks(const ASSIGNMENT& a, const ASSIGNMENT& b) { return a.peaks == b.peaks; }

struct RUN_COLLECTIONS {
  Array<ASSIGNMENT> GROUP;
  Array<int> pareto_order;         // front of each GROUP member, 1 = best
  Array<float> crowding_distance;  // of each GROUP member within its front
  Array<ASSIGNMENT> offspring;
  int n_offspring = 0;
  Array<ASSIGNMENT> next_group;
  ASSIGNMENT trial;
  std::array<ASSIGNMENT, 2> parent_pair;
  std::array<ASSIGNMENT, 2> child_pair;
  Matrix<int> work_peaks;
  Array<int> mating_pool;
  Array<int> pool_Ng, pool_Nb, pool_Ne, pool_Nu;  // group first, offspring after
};

// Creates every collection of the run, with every matrix n_residues x n_tables set to 0.
void CREATE_RUN_COLLECTIONS(int group_size, int pool_size, int n_residues, int n_tables, RUN_COLLECTIONS& run);

}  // namespace orvelle
