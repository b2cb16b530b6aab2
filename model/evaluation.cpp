#include "model/evaluation.hpp"

#include <cstdint>
#include <vector>

namespace orvelle {

namespace {

bool inside(int residue, int n_residues) { return residue >= 1 && residue <= n_residues; }

// Which slots of a table have at least one good row, one bad row and one edge, as bit sets of
// as many 64-bit words as the table has slots.
template <int WORDS>
struct SlotFlags {
  std::uint64_t good[WORDS] = {}, bad[WORDS] = {}, edge[WORDS] = {};
  static void set(std::uint64_t* bits, int slot) { bits[slot / 64] |= std::uint64_t{1} << (slot % 64); }
  void set_good(int slot) { set(good, slot); }
  void set_bad(int slot) { set(bad, slot); }
  void set_edge(int slot) { set(edge, slot); }
};

int bits_set(const std::uint64_t* words, int n_words) {
  int total = 0;
  for (int w = 0; w < n_words; ++w) {
    for (std::uint64_t x = words[w]; x != 0; x &= x - 1) ++total;
  }
  return total;
}

// Scores the values of one cell against its partners in W, all in one pass over the rows that
// concern the cell's table: flags[v] receives the slots of values[v].
template <int N, typename Flags>
void score_values(const Matrix<int>& W, const Array<SPECTRUM_TABLE>& tables, const TABLE_PARTNERS& partners,
                  int n_residues, int table, int residue, const int (&values)[N], Flags* flags) {
  const SPECTRUM_TABLE& own = tables(table);
  for (const PARTNER_ROW& row : partners.rows) {
    const int j = residue + row.partner_step;
    if (inside(j, n_residues)) {
      const SPECTRUM_TABLE& other = tables(row.partner_table);
      const int partner = W(j, row.partner_table);
      float partner_shift = 0.0f, partner_tolerance = 0.0f;
      if (partner >= 1) {
        partner_shift = other.shift(partner, row.partner_column);
        if (partner_shift > ABSENT_SHIFT) continue;
        partner_tolerance = other.tolerance(partner, row.partner_column);
      }
      for (int v = 0; v < N; ++v) {
        const int p = values[v];
        if (p >= 1) {
          const float own_shift = own.shift(p, row.own_column);
          if (own_shift > ABSENT_SHIFT) continue;
          if (partner != 0) {
            // (x - y)^2 and x^2 + y^2 do not depend on which peak is on the a side.
            const float difference = own_shift - partner_shift;
            const float U = difference * difference;
            const float own_tolerance = own.tolerance(p, row.own_column);
            const float V = own_tolerance * own_tolerance + partner_tolerance * partner_tolerance;
            if (V > U) {
              flags[v].set_good(row.slot);
            } else {
              flags[v].set_bad(row.slot);
            }
          } else {
            flags[v].set_edge(row.slot);
          }
        } else if (partner != 0) {
          flags[v].set_edge(row.slot);
        }
      }
    } else if (!inside(residue + row.own_offset, n_residues)) {
      // A placed peak claims a shift for a nucleus of a residue that does not exist.
      for (int v = 0; v < N; ++v) {
        const int p = values[v];
        if (p < 1) continue;
        const float own_shift = own.shift(p, row.own_column);
        if (own_shift > 0.0f && own_shift < ABSENT_SHIFT) flags[v].set_bad(row.slot);
      }
    }
  }
}

struct SlotCounts {
  int good = 0, bad = 0, edge = 0;
};

// The slot counts of each value, with bit sets sized for the table's slots.
template <int N, int WORDS>
void count_values(const Matrix<int>& W, const Array<SPECTRUM_TABLE>& tables, const TABLE_PARTNERS& partners,
                  int n_residues, int table, int residue, const int (&values)[N], SlotCounts (&counts)[N]) {
  SlotFlags<WORDS> flags[N];
  score_values(W, tables, partners, n_residues, table, residue, values, flags);
  for (int v = 0; v < N; ++v) {
    counts[v] = {bits_set(flags[v].good, WORDS), bits_set(flags[v].bad, WORDS), bits_set(flags[v].edge, WORDS)};
  }
}

// Bit sets live on the stack for up to 256 slots (85 tables); beyond that on the heap.
struct HeapFlags {
  explicit HeapFlags(int n_slots) : good(words(n_slots)), bad(words(n_slots)), edge(words(n_slots)) {}
  static std::size_t words(int n_slots) { return static_cast<std::size_t>((n_slots + 63) / 64); }
  void set_good(int slot) { SlotFlags<1>::set(good.data(), slot); }
  void set_bad(int slot) { SlotFlags<1>::set(bad.data(), slot); }
  void set_edge(int slot) { SlotFlags<1>::set(edge.data(), slot); }
  std::vector<std::uint64_t> good, bad, edge;
};

template <int N>
void count_slots(const Matrix<int>& W, const Array<SPECTRUM_TABLE>& tables, const TABLE_PARTNERS& partners,
                 int n_residues, int table, int residue, const int (&values)[N], SlotCounts (&counts)[N]) {
  if (partners.n_slots <= 64) {
    count_values<N, 1>(W, tables, partners, n_residues, table, residue, values, counts);
  } else if (partners.n_slots <= 256) {
    count_values<N, 4>(W, tables, partners, n_residues, table, residue, values, counts);
  } else {
    std::vector<HeapFlags> flags(N, HeapFlags(partners.n_slots));
    score_values(W, tables, partners, n_residues, table, residue, values, flags.data());
    for (int v = 0; v < N; ++v) {
      const int n_words = static_cast<int>(flags[static_cast<std::size_t>(v)].good.size());
      counts[v] = {bits_set(flags[static_cast<std::size_t>(v)].good.data(), n_words),
                   bits_set(flags[static_cast<std::size_t>(v)].bad.data(), n_words),
                   bits_set(flags[static_cast<std::size_t>(v)].edge.data(), n_words)};
    }
  }
}

// The change of the slot counts when a cell goes from old_peak to new_peak, for a table with at
// most 64 slots (every ordinary connection table): one pass over the rows with the slot flags of
// both values in machine words.
struct CountChange {
  int good = 0, bad = 0, edge = 0;
};

int count_bits(std::uint64_t x) {
  int total = 0;
  for (; x != 0; x &= x - 1) ++total;
  return total;
}

CountChange change_of_small_table(const Matrix<int>& W, const Array<SPECTRUM_TABLE>& tables,
                                  const TABLE_PARTNERS& partners, int n_residues, int table, int residue,
                                  int old_peak, int new_peak) {
  const SPECTRUM_TABLE& own = tables(table);
  const float* own_shift = own.shift.values().data();
  const float* own_tolerance = own.tolerance.values().data();
  const std::size_t own_rows = static_cast<std::size_t>(own.shift.rows());
  const int* w = W.values().data();
  const std::size_t w_rows = static_cast<std::size_t>(W.rows());
  std::uint64_t good_new = 0, bad_new = 0, edge_new = 0, good_old = 0, bad_old = 0, edge_old = 0;
  // The flags one value gets from one row, given the partner's entry and shift.
  auto score = [&](int p, std::size_t own_column, std::uint64_t bit, int partner, float partner_shift,
                   float partner_tolerance, std::uint64_t& good, std::uint64_t& bad, std::uint64_t& edge) {
    if (p >= 1) {
      const std::size_t k = own_column + static_cast<std::size_t>(p - 1);
      const float shift = own_shift[k];
      if (shift > ABSENT_SHIFT) return;
      if (partner == 0) {
        edge |= bit;
        return;
      }
      const float difference = shift - partner_shift;
      const float U = difference * difference;
      const float tolerance = own_tolerance[k];
      const float V = tolerance * tolerance + partner_tolerance * partner_tolerance;
      if (V > U) {
        good |= bit;
      } else {
        bad |= bit;
      }
    } else if (partner != 0) {
      edge |= bit;
    }
  };
  for (const PARTNER_ROW& row : partners.rows) {
    const std::uint64_t bit = std::uint64_t{1} << row.slot;
    const std::size_t own_column = static_cast<std::size_t>(row.own_column - 1) * own_rows;
    const int j = residue + row.partner_step;
    if (inside(j, n_residues)) {
      const int partner = w[static_cast<std::size_t>(row.partner_table - 1) * w_rows + static_cast<std::size_t>(j - 1)];
      float partner_shift = 0.0f, partner_tolerance = 0.0f;
      if (partner >= 1) {
        const SPECTRUM_TABLE& other = tables(row.partner_table);
        const std::size_t k = static_cast<std::size_t>(row.partner_column - 1) * static_cast<std::size_t>(other.shift.rows()) +
                              static_cast<std::size_t>(partner - 1);
        partner_shift = other.shift.values()[k];
        if (partner_shift > ABSENT_SHIFT) continue;
        partner_tolerance = other.tolerance.values()[k];
      }
      score(new_peak, own_column, bit, partner, partner_shift, partner_tolerance, good_new, bad_new, edge_new);
      score(old_peak, own_column, bit, partner, partner_shift, partner_tolerance, good_old, bad_old, edge_old);
    } else if (!inside(residue + row.own_offset, n_residues)) {
      // A placed peak claims a shift for a nucleus of a residue that does not exist.
      auto claims = [&](int p) {
        if (p < 1) return false;
        const float shift = own_shift[own_column + static_cast<std::size_t>(p - 1)];
        return shift > 0.0f && shift < ABSENT_SHIFT;
      };
      if (claims(new_peak)) bad_new |= bit;
      if (claims(old_peak)) bad_old |= bit;
    }
  }
  return {count_bits(good_new) - count_bits(good_old), count_bits(bad_new) - count_bits(bad_old),
          count_bits(edge_new) - count_bits(edge_old)};
}

// The same change from the slots' outcomes worked out at start-up: one look-up per slot and
// value instead of the shift comparisons of its rows.
inline CountChange change_from_outcomes(const Matrix<int>& W, const SPECTRUM_TABLE& own, const TABLE_PARTNERS& partners,
                                 int n_residues, int residue, int old_peak, int new_peak) {
  const int* w = W.values().data();
  const std::size_t w_rows = static_cast<std::size_t>(W.rows());
  const std::size_t new_row = static_cast<std::size_t>(new_peak), old_row = static_cast<std::size_t>(old_peak);
  int good = 0, bad = 0, edge = 0;
  for (const SLOT_OUTCOMES& slot : partners.slots) {
    const int j = residue + slot.partner_step;
    if (inside(j, n_residues)) {
      const int partner = w[static_cast<std::size_t>(slot.partner_table - 1) * w_rows + static_cast<std::size_t>(j - 1)];
      const std::uint8_t* column = slot.outcome.data() + partner;
      const std::size_t stride = static_cast<std::size_t>(slot.stride);
      const int now = column[new_row * stride], before = column[old_row * stride];
      good += (now & SLOT_GOOD) - (before & SLOT_GOOD);
      bad += ((now & SLOT_BAD) - (before & SLOT_BAD)) >> 1;
      edge += ((now & SLOT_EDGE) - (before & SLOT_EDGE)) >> 2;
      continue;
    }
    // The partner cell is outside the sequence: a placed peak that claims a shift for a nucleus of
    // a residue that does not exist makes the slot bad.
    auto claims = [&](int p) {
      if (p < 1) return false;
      for (const int k : slot.rows) {
        const PARTNER_ROW& row = partners.rows[static_cast<std::size_t>(k)];
        if (inside(residue + row.own_offset, n_residues)) continue;
        const float shift = own.shift(p, row.own_column);
        if (shift > 0.0f && shift < ABSENT_SHIFT) return true;
      }
      return false;
    };
    bad += (claims(new_peak) ? 1 : 0) - (claims(old_peak) ? 1 : 0);
  }
  return {good, bad, edge};
}

// The rows of the table as indexed at start-up, or worked out now for a connection table that
// was built without its index.
template <typename Use>
void with_partners(const CONNECTION_TABLE& connections, int n_connections, int table, Use use) {
  if (connections.indexed && n_connections == connections.n_connections) {
    if (table <= connections.partners.size()) {
      use(connections.partners(table));
    } else {
      use(TABLE_PARTNERS{});
    }
    return;
  }
  const Array<TABLE_PARTNERS> partners = partners_of_rows(connections.rows, n_connections);
  if (table <= partners.size()) {
    use(partners(table));
  } else {
    use(TABLE_PARTNERS{});
  }
}

}  // namespace

Counts EVALUATE_PEAK_RSD(const Matrix<int>& W, const Array<SPECTRUM_TABLE>& tables,
                         const CONNECTION_TABLE& connections, int /*n_tables*/, int n_residues, int n_connections,
                         int table, int residue, int peak) {
  Counts counts;
  with_partners(connections, n_connections, table, [&](const TABLE_PARTNERS& partners) {
    const int values[1] = {peak};
    SlotCounts slots[1];
    count_slots(W, tables, partners, n_residues, table, residue, values, slots);
    counts = {slots[0].good, slots[0].bad, slots[0].edge, 0};
  });
  return counts;
}

namespace {

// The cell change scored from the shifts, for connection tables without worked-out outcomes.
[[gnu::noinline]] void add_cell_change_from_shifts(const Matrix<int>& W, const Array<SPECTRUM_TABLE>& tables,
                                                   const CONNECTION_TABLE& connections, int n_residues, int table,
                                                   int residue, int old_peak, int new_peak, Counts& counts) {
  with_partners(connections, connections.n_connections, table, [&](const TABLE_PARTNERS& partners) {
    if (partners.n_slots <= 64) {
      const CountChange change =
          change_of_small_table(W, tables, partners, n_residues, table, residue, old_peak, new_peak);
      counts.Ng += change.good;
      counts.Nb += change.bad;
      counts.Ne += change.edge;
      return;
    }
    const int values[2] = {new_peak, old_peak};
    SlotCounts slots[2];
    count_slots(W, tables, partners, n_residues, table, residue, values, slots);
    counts.Ng += slots[0].good - slots[1].good;
    counts.Nb += slots[0].bad - slots[1].bad;
    counts.Ne += slots[0].edge - slots[1].edge;
  });
}

}  // namespace

void ADD_CELL_CHANGE(const Matrix<int>& W, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                     int /*n_tables*/, int n_residues, int table, int residue, int old_peak, int new_peak,
                     Counts& counts) {
  // The usual case first: the slots' outcomes worked out at start-up for these tables.
  if (connections.outcome_tables == &tables && table <= connections.partners.size()) {
    const CountChange change =
        change_from_outcomes(W, tables(table), connections.partners(table), n_residues, residue, old_peak, new_peak);
    counts.Ng += change.good;
    counts.Nb += change.bad;
    counts.Ne += change.edge;
  } else {
    add_cell_change_from_shifts(W, tables, connections, n_residues, table, residue, old_peak, new_peak, counts);
  }
  counts.Nu += (new_peak != 0 ? 1 : 0) - (old_peak != 0 ? 1 : 0);
}

Counts EVALUATE_IDV(const Matrix<int>& P, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                    int n_tables, int n_residues, int n_connections) {
  Counts counts;
  Matrix<int> W(n_residues, n_tables);
  const CONNECTION_TABLE* indexed = &connections;
  CONNECTION_TABLE local;
  if (!connections.indexed || n_connections != connections.n_connections) {
    local.n_connections = n_connections;
    local.rows = connections.rows;
    INDEX_CONNECTION_TABLE(local);
    indexed = &local;
  }
  // The matrix is built cell by cell from an empty one; an empty cell changes nothing.
  for (int i = 1; i <= n_residues; ++i) {
    for (int t = 1; t <= n_tables; ++t) {
      const int p = P(i, t);
      if (p == 0) continue;
      ADD_CELL_CHANGE(W, tables, *indexed, n_tables, n_residues, t, i, 0, p, counts);
      W(i, t) = p;
    }
  }
  return counts;
}

void CHANGE_CELL(ASSIGNMENT& individual, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                 int n_tables, int n_residues, int table, int residue, int new_peak) {
  const int old_peak = individual.peaks(residue, table);
  ADD_CELL_CHANGE(individual.peaks, tables, connections, n_tables, n_residues, table, residue, old_peak, new_peak,
                  individual.counts);
  individual.hash ^= cell_key(residue, table, old_peak) ^ cell_key(residue, table, new_peak);
  individual.peaks(residue, table) = new_peak;
}

}  // namespace orvelle
