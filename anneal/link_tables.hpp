#pragma once
// Lookups the anneal's moves consult, made once from the tables before the search: whether a
// peak is a candidate of a residue, the partner slots of each table, and for every pair of
// peaks in partner slots whether they would make a good or a bad connection.

#include <cstdint>
#include <vector>

#include "common/array.hpp"
#include "common/matrix.hpp"
#include "input/connection_table.hpp"
#include "input/spectrum_table.hpp"

namespace orvelle {

// A partner slot seen from a cell of one table: the partner's table and residue difference.
struct PARTNER_SLOT {
  int table = 0;
  int difference = 0;  // -1, 0 or +1
};

// A slot of `table` in a neighbouring row: index `slot` of its slots, the partner in
// `partner_table` one residue ahead (ahead true) or behind.
struct NEIGHBOUR_SLOT {
  int table = 0;
  int slot = 0;
  int partner_table = 0;
  bool ahead = true;
};

inline constexpr std::uint8_t LINK_GOOD = 1;
inline constexpr std::uint8_t LINK_BAD = 2;

struct LINK_TABLES {
  int n_residues = 0;
  int n_tables = 0;
  Array<Matrix<std::uint8_t>> candidate;  // (table): (peak, residue) = 1 when the peak is a candidate
  // (table): per peak, a bit set over the residues (bit r - 1) where the peak is a candidate and
  // the cell may change; n_words words per peak, peak 1 first.
  int n_words = 0;
  Array<std::vector<std::uint64_t>> placeable;
  Array<std::vector<PARTNER_SLOT>> slots;  // (table): its partner slots, the cell itself excluded
  // Every slot one residue ahead (difference +1) or behind (-1), over all tables, so that a test of
  // two neighbouring rows visits only those, in one flat loop.
  std::vector<NEIGHBOUR_SLOT> neighbour_slots;
  // (table)[slot index]: (peak, partner peak) = LINK_GOOD and/or LINK_BAD, as the scoring counts
  // that slot when the two peaks stand in it.
  Array<std::vector<Matrix<std::uint8_t>>> link;
  // (table)[slot index][peak - 1]: the partner peaks that make a good connection and no bad one.
  Array<std::vector<std::vector<std::vector<int>>>> good_partners;
};

void BUILD_LINK_TABLES(const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections, int n_residues,
                       int n_tables, LINK_TABLES& links);

inline bool is_candidate(const LINK_TABLES& links, int table, int peak, int residue) {
  return links.candidate(table)(peak, residue) != 0;
}

// The bit set of residues where `peak` of `table` may be placed.
inline const std::uint64_t* placeable_residues(const LINK_TABLES& links, int table, int peak) {
  return links.placeable(table).data() + static_cast<std::size_t>(peak - 1) * static_cast<std::size_t>(links.n_words);
}

// Index (0-based) of the slot (partner table, difference) of `table`, -1 when it has none.
int slot_index(const LINK_TABLES& links, int table, int partner_table, int difference);

}  // namespace orvelle
