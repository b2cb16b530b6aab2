/*
 * Turns the connection rows and peak lists into lookups made once, before the search. Candidate
 * flags and bit sets come straight from the tables; each connection row becomes a partner slot
 * seen from either of its tables. Every peak pair in every slot is then put through the scoring
 * routine itself, so the stored flags follow its counts. A slot's position in its table's list is
 * the shared key: the link matrices, the good-partner lists and the neighbour slots all use it, so
 * the slots must be collected before the pairs are classified and not reordered afterwards.
 */
#include "anneal/link_tables.hpp"

#include <algorithm>

#include "model/evaluation.hpp"

namespace orvelle {

namespace {

void add_slot(std::vector<PARTNER_SLOT>& slots, int table, int partner_table, int difference) {
  if (partner_table == table && difference == 0) return;  // the cell itself
  for (const PARTNER_SLOT& slot : slots) {
    // Several rows can join the same two cells; they share one slot, because classification
    // already scores all rows together.
    if (slot.table == partner_table && slot.difference == difference) return;
  }
  slots.push_back({partner_table, difference});
}

// The slots of every table, in the order the connection rows first name them. A row joining a
// table with itself is seen from its a side only, as the scoring reads it.
void collect_slots(const CONNECTION_TABLE& connections, int n_tables, LINK_TABLES& links) {
  links.slots = Array<std::vector<PARTNER_SLOT>>(n_tables);
  const Matrix<int>& rows = connections.rows;
  for (int r = 1; r <= connections.n_connections; ++r) {
    const int a = rows(r, TABLE_A);
    const int b = rows(r, TABLE_B);
    // With offsets -1 for a and 0 for b, d is -1: a's partner stands one residue behind, and b
    // sees a at +1.
    const int d = rows(r, OFFSET_A) - rows(r, OFFSET_B);
    add_slot(links.slots(a), a, b, d);
    if (b != a) add_slot(links.slots(b), b, a, -d);
  }
  links.neighbour_slots.clear();
  for (int t = 1; t <= n_tables; ++t) {
    const std::vector<PARTNER_SLOT>& slots = links.slots(t);
    for (std::size_t k = 0; k < slots.size(); ++k) {
      if (slots[k].difference == 0) continue;
      links.neighbour_slots.push_back({t, static_cast<int>(k), slots[k].table, slots[k].difference == +1});
    }
  }
}

void collect_candidates(const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables, LINK_TABLES& links) {
  links.candidate = Array<Matrix<std::uint8_t>>(n_tables);
  links.placeable = Array<std::vector<std::uint64_t>>(n_tables);
  // Rounds up to whole words: 130 residues give 193 / 64 = 3.
  links.n_words = (n_residues + 63) / 64;
  const auto words = static_cast<std::size_t>(links.n_words);
  for (int t = 1; t <= n_tables; ++t) {
    const SPECTRUM_TABLE& table = tables(t);
    Matrix<std::uint8_t>& candidate = links.candidate(t);
    candidate = Matrix<std::uint8_t>(std::max(table.n_peaks, 0), n_residues);
    std::vector<std::uint64_t>& bits = links.placeable(t);
    bits.assign(words * static_cast<std::size_t>(std::max(table.n_peaks, 0)), 0);
    for (int p = 1; p <= table.n_peaks; ++p) {
      for (int j = 1; j <= table.n_candidate_residues(p); ++j) {
        const int r = table.candidate_residues(j, p);
        candidate(p, r) = 1;
        // The bit asks for more than the candidate flag does, so a peak can be a candidate of a
        // residue whose bit stays clear.
        if (table.n_candidates(r) >= 1) {
          // With 3 words per peak, peak 2 at residue 70 sets bit 5 of word 3 + 1 = 4.
          bits[static_cast<std::size_t>(p - 1) * words + static_cast<std::size_t>(r - 1) / 64] |= 1ull << ((r - 1) % 64);
        }
      }
    }
  }
}

// How the scoring counts one slot holding peak p (table t) and partner q: both are placed in a
// three-residue matrix, p in the middle, so that only this slot has a partner.
std::uint8_t classify_link(const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections, int n_tables,
                           Matrix<int>& W, int t, int p, const PARTNER_SLOT& slot, int q) {
  // Differences -1, 0 and +1 land on rows 1, 2 and 3; a larger step would leave the matrix.
  const int partner_residue = 2 + slot.difference;
  W(partner_residue, slot.table) = q;
  const Counts counts = EVALUATE_PEAK_RSD(W, tables, connections, n_tables, 3, connections.n_connections, t, 2, p);
  // W is shared by all calls, so the partner is removed again; left behind, it would count in the
  // next pair's score.
  W(partner_residue, slot.table) = 0;
  std::uint8_t link = 0;
  if (counts.Ng >= 1) link |= LINK_GOOD;
  if (counts.Nb >= 1) link |= LINK_BAD;
  return link;
}

}  // namespace

int slot_index(const LINK_TABLES& links, int table, int partner_table, int difference) {
  const std::vector<PARTNER_SLOT>& slots = links.slots(table);
  for (std::size_t k = 0; k < slots.size(); ++k) {
    if (slots[k].table == partner_table && slots[k].difference == difference) return static_cast<int>(k);
  }
  return -1;
}

void BUILD_LINK_TABLES(const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections, int n_residues,
                       int n_tables, LINK_TABLES& links) {
  links.n_residues = n_residues;
  links.n_tables = n_tables;
  collect_candidates(tables, n_residues, n_tables, links);
  collect_slots(connections, n_tables, links);
  links.link = Array<std::vector<Matrix<std::uint8_t>>>(n_tables);
  links.good_partners = Array<std::vector<std::vector<std::vector<int>>>>(n_tables);
  Matrix<int> W(3, n_tables);
  for (int t = 1; t <= n_tables; ++t) {
    const int n_peaks = std::max(tables(t).n_peaks, 0);
    for (const PARTNER_SLOT& slot : links.slots(t)) {
      const int n_partners = std::max(tables(slot.table).n_peaks, 0);
      Matrix<std::uint8_t> link(n_peaks, n_partners);
      std::vector<std::vector<int>> good(static_cast<std::size_t>(n_peaks));
      for (int p = 1; p <= n_peaks; ++p) {
        for (int q = 1; q <= n_partners; ++q) {
          link(p, q) = classify_link(tables, connections, n_tables, W, t, p, slot, q);
          // Equality, not a bit test: a pair with both flags (3) is left out.
          if (link(p, q) == LINK_GOOD) good[static_cast<std::size_t>(p - 1)].push_back(q);
        }
      }
      // Pushed once per slot even when no pair links, which keeps the indices in step with the
      // slots.
      links.link(t).push_back(std::move(link));
      links.good_partners(t).push_back(std::move(good));
    }
  }
}

}  // namespace orvelle
