#pragma once
// DELETE_Z_I (delete the duplicate): refuses a new individual that places no peak, or whose matrix equals that of a
// group member or (once at least two are stored) of an offspring made so far. Matrices are
// compared entry by entry only where their hashes agree.

#include <cstdint>
#include <vector>

#include "common/array.hpp"
#include "common/matrix.hpp"
#include "model/assignment.hpp"

namespace orvelle {

// True when the candidate is refused. `candidate_hash` is PEAKS_HASH(candidate); every record of A
// and B carries its own hash.
[[nodiscard]] bool DELETE_Z_I(const Matrix<int>& candidate, std::uint64_t candidate_hash, const Array<ASSIGNMENT>& A,
                              const Array<ASSIGNMENT>& B, int n_B, int n_residues, int n_tables, int n_A);

[[nodiscard]] inline bool DELETE_Z_I(const ASSIGNMENT& candidate, const Array<ASSIGNMENT>& A,
                                     const Array<ASSIGNMENT>& B, int n_B, int n_residues, int n_tables, int n_A) {
  return DELETE_Z_I(candidate.peaks, candidate.hash, A, B, n_B, n_residues, n_tables, n_A);
}

// How many records of a collection hold each matrix hash: an open-addressing table that lets
// the duplicate test skip every record whose hash differs from the candidate's.
class HASH_COUNTS {
 public:
  // Empty, with room for about `records` hashes before rebuild_wanted() turns true.
  void reset(int records);
  void add(std::uint64_t hash);
  void remove(std::uint64_t hash);
  bool contains(std::uint64_t hash) const;
  // True once removed hashes fill the table: reset it and add the current hashes again.
  bool rebuild_wanted() const { return used_ * 2 >= slots_.size(); }

 private:
  struct Slot {
    std::uint64_t key = 0;
    int count = -1;  // -1: never used
  };
  std::size_t home(std::uint64_t hash) const;
  std::size_t find(std::uint64_t hash) const;  // the slot of the hash, or of the first free place
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

// DELETE_Z_I with the hashes of A(1..n_A) and B(1..n_B) counted beforehand: matrices are compared
// only with the records whose hash equals the candidate's.
[[nodiscard]] bool DELETE_Z_I(const ASSIGNMENT& candidate, const Array<ASSIGNMENT>& A, const HASH_COUNTS& A_hashes,
                              const Array<ASSIGNMENT>& B, const HASH_COUNTS& B_hashes, int n_B, int n_residues,
                              int n_tables, int n_A);

// Whether the matrices agree in every entry of the first n_residues rows and n_tables columns.
bool equal_entries(const Matrix<int>& x, const Matrix<int>& y, int n_residues, int n_tables);

}  // namespace orvelle
