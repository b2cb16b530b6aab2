#pragma once
// ASSIGNMENT, one individual, and the collections a run keeps from start-up to its end.

#include <array>
#include <cstdint>

#include "common/array.hpp"
#include "common/matrix.hpp"
#include "model/counts.hpp"

namespace orvelle {

struct ASSIGNMENT {
  Matrix<int> peaks;  // (residue, table): the peak of the table placed at the residue, 0 for none
  Counts counts;
  // A hash of `peaks`, kept up to date with the counts (set where they are set, changed by every
  // cell change), so that the duplicate test compares whole matrices only when hashes agree.
  std::uint64_t hash = 0;
};

// What a placed peak adds to the hash of a matrix; an empty cell adds nothing.
inline std::uint64_t cell_key(int residue, int table, int peak) {
  if (peak == 0) return 0;
  std::uint64_t x = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(table)) << 48) ^
                    (static_cast<std::uint64_t>(static_cast<std::uint32_t>(residue)) << 32) ^
                    static_cast<std::uint32_t>(peak);
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return (x ^ (x >> 31)) | 1u;
}

// The hash of a whole matrix: the exclusive or of its cells' keys (0 for an empty matrix).
std::uint64_t PEAKS_HASH(const Matrix<int>& peaks);

// Copies of an individual are whole copies: the matrix element by element and the four counts.
inline void copy_assignment(const ASSIGNMENT& source, ASSIGNMENT& target) { target = source; }

// An operator's output record before it is filled: counts 0 (its matrix is not read again
// until the record is filled).
inline void empty_assignment(ASSIGNMENT& record) {
  record.counts = Counts{};
  record.hash = 0;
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
  Array<Counts> pool_counts;  // of the group first, the offspring after
};

// Creates every collection of the run, with every matrix n_residues x n_tables set to 0.
void CREATE_RUN_COLLECTIONS(int group_size, int pool_size, int n_residues, int n_tables, RUN_COLLECTIONS& run);

}  // namespace orvelle
