/*
 * Decides whether a new individual is empty or a duplicate, using the matrix hash as a cheap
 * filter before comparing entries. HASH_COUNTS goes one step further: it tells whether a
 * collection holds the hash at all, so most scans of the records can be skipped. Its counts must
 * follow the collections as records come and go.
 */
#include "variation/delete_z_i.hpp"

#include <algorithm>
#include <cassert>

namespace orvelle {

namespace {

bool all_zero(const Matrix<int>& candidate) {
  const auto& values = candidate.values();
  return std::all_of(values.begin(), values.end(), [](int v) { return v == 0; });
}

bool equal_to_any(const Matrix<int>& candidate, std::uint64_t candidate_hash, const Array<ASSIGNMENT>& members,
                  int n_members, int n_residues, int n_tables) {
  for (int i = 1; i <= n_members; ++i) {
    const ASSIGNMENT& member = members(i);
    assert(member.hash == PEAKS_HASH(member.peaks));
    if (member.hash == candidate_hash && equal_entries(candidate, member.peaks, n_residues, n_tables)) return true;
  }
  return false;
}

}  // namespace

bool equal_entries(const Matrix<int>& x, const Matrix<int>& y, int n_residues, int n_tables) {
  for (int t = 1; t <= n_tables; ++t) {
    if (!std::equal(x.column(t), x.column(t) + n_residues, y.column(t))) return false;
  }
  return true;
}

bool DELETE_Z_I(const Matrix<int>& candidate, std::uint64_t candidate_hash, const Array<ASSIGNMENT>& A,
                const Array<ASSIGNMENT>& B, int n_B, int n_residues, int n_tables, int n_A) {
  assert(candidate_hash == PEAKS_HASH(candidate));
  // An empty matrix hashes to 0 and others rarely do: only a zero hash needs the entry-by-entry test.
  if (candidate_hash == 0 && all_zero(candidate)) return true;
  if (equal_to_any(candidate, candidate_hash, A, n_A, n_residues, n_tables)) return true;
  return n_B >= 2 && equal_to_any(candidate, candidate_hash, B, n_B, n_residues, n_tables);
}

// The size stays a power of two because home() and find() wrap with a mask. For 10 records it
// grows from 16 to 128, and rebuild_wanted() turns true at 64 used slots.
void HASH_COUNTS::reset(int records) {
  std::size_t size = 16;
  while (size < 8 * static_cast<std::size_t>(std::max(records, 1))) size *= 2;
  slots_.assign(size, Slot{});
  used_ = 0;
}

std::size_t HASH_COUNTS::home(std::uint64_t hash) const {
  return static_cast<std::size_t>(hash ^ (hash >> 29)) & (slots_.size() - 1);
}

// Linear probing ends at the hash or at a never used slot, so reset() must come first and one such
// slot must remain. The count marks a free slot, since 0 is also a valid key.
std::size_t HASH_COUNTS::find(std::uint64_t hash) const {
  std::size_t i = home(hash);
  while (slots_[i].count >= 0 && slots_[i].key != hash) i = (i + 1) & (slots_.size() - 1);
  return i;
}

void HASH_COUNTS::add(std::uint64_t hash) {
  Slot& slot = slots_[find(hash)];
  if (slot.count < 0) {
    slot = {hash, 1};
    ++used_;
  } else {
    ++slot.count;
  }
}

void HASH_COUNTS::remove(std::uint64_t hash) {
  Slot& slot = slots_[find(hash)];
  // A count that falls to 0 keeps its slot and key, as freeing it would cut off hashes stored
  // further along the probe path.
  if (slot.count > 0) --slot.count;
}

bool HASH_COUNTS::contains(std::uint64_t hash) const {
  if (slots_.empty()) return false;
  const Slot& slot = slots_[find(hash)];
  return slot.count > 0;
}

bool DELETE_Z_I(const ASSIGNMENT& candidate, const Array<ASSIGNMENT>& A, const HASH_COUNTS& A_hashes,
                const Array<ASSIGNMENT>& B, const HASH_COUNTS& B_hashes, int n_B, int n_residues, int n_tables,
                int n_A) {
  const std::uint64_t hash = candidate.hash;
  assert(hash == PEAKS_HASH(candidate.peaks));
  if (hash == 0 && all_zero(candidate.peaks)) return true;
  // A hash missing from the counts would let a duplicate through, while a surplus one only costs a
  // scan.
  if (A_hashes.contains(hash) && equal_to_any(candidate.peaks, hash, A, n_A, n_residues, n_tables)) return true;
  return n_B >= 2 && B_hashes.contains(hash) && equal_to_any(candidate.peaks, hash, B, n_B, n_residues, n_tables);
}

}  // namespace orvelle
