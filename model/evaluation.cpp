#include "model/evaluation.hpp"

#include <bit>
#include <cstdint>
#include <vector>

namespace orvelle {

namespace {

bool inside(int residue, int n_residues) { return residue >= 1 && residue <= n_residues; }

// Which slots of a table have at least one good row, one bad row and one edge, as bit sets.
class SlotFlags {
 public:
  explicit SlotFlags(int n_slots) : n_words_((n_slots + 63) / 64) {
    if (n_words_ > INLINE_WORDS) heap_.assign(static_cast<std::size_t>(3 * n_words_), 0);
  }
  void set_good(int slot) { set(0, slot); }
  void set_bad(int slot) { set(1, slot); }
  void set_edge(int slot) { set(2, slot); }
  int good() const { return count(0); }
  int bad() const { return count(1); }
  int edge() const { return count(2); }

 private:
  static constexpr int INLINE_WORDS = 4;
  std::uint64_t* words(int kind) {
    return (heap_.empty() ? inline_words_ : heap_.data()) + static_cast<std::size_t>(kind * n_words_);
  }
  const std::uint64_t* words(int kind) const {
    return (heap_.empty() ? inline_words_ : heap_.data()) + static_cast<std::size_t>(kind * n_words_);
  }
  void set(int kind, int slot) { words(kind)[slot / 64] |= std::uint64_t{1} << (slot % 64); }
  int count(int kind) const {
    int total = 0;
    for (int w = 0; w < n_words_; ++w) total += std::popcount(words(kind)[w]);
    return total;
  }

  int n_words_;
  std::uint64_t inline_words_[3 * INLINE_WORDS] = {};
  std::vector<std::uint64_t> heap_;
};

// Scores the values of one cell against its partners in W, all in one pass over the rows that
// concern the cell's table: flags[v] receives the slots of values[v].
template <int N>
void score_values(const Matrix<int>& W, const Array<SPECTRUM_TABLE>& tables, const TABLE_PARTNERS& partners,
                  int n_residues, int table, int residue, const int (&values)[N], SlotFlags* flags) {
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

// The rows of the table as indexed at start-up, or worked out now for a connection table that
// was built without its index.
template <typename Use>
void with_partners(const CONNECTION_TABLE& connections, int n_connections, int table, Use use) {
  static const TABLE_PARTNERS no_rows;
  if (connections.indexed && n_connections == connections.n_connections) {
    use(table <= connections.partners.size() ? connections.partners(table) : no_rows);
    return;
  }
  const Array<TABLE_PARTNERS> partners = partners_of_rows(connections.rows, n_connections);
  use(table <= partners.size() ? partners(table) : no_rows);
}

}  // namespace

void EVALUATE_PEAK_RSD(const Matrix<int>& W, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                       int /*n_tables*/, int n_residues, int n_connections, int table, int residue, int peak,
                       int& good_count, int& bad_count, int& edge_count) {
  with_partners(connections, n_connections, table, [&](const TABLE_PARTNERS& partners) {
    SlotFlags flags[1] = {SlotFlags(partners.n_slots)};
    const int values[1] = {peak};
    score_values(W, tables, partners, n_residues, table, residue, values, flags);
    good_count = flags[0].good();
    bad_count = flags[0].bad();
    edge_count = flags[0].edge();
  });
}

void ADD_CELL_CHANGE(const Matrix<int>& W, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                     int /*n_tables*/, int n_residues, int table, int residue, int old_peak, int new_peak, int& Ng,
                     int& Nb, int& Ne, int& Nu) {
  with_partners(connections, connections.n_connections, table, [&](const TABLE_PARTNERS& partners) {
    SlotFlags flags[2] = {SlotFlags(partners.n_slots), SlotFlags(partners.n_slots)};
    const int values[2] = {new_peak, old_peak};
    score_values(W, tables, partners, n_residues, table, residue, values, flags);
    Ng += flags[0].good() - flags[1].good();
    Nb += flags[0].bad() - flags[1].bad();
    Ne += flags[0].edge() - flags[1].edge();
  });
  Nu += (new_peak != 0 ? 1 : 0) - (old_peak != 0 ? 1 : 0);
}

void EVALUATE_IDV(const Matrix<int>& P, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                  int n_tables, int n_residues, int n_connections, int& Ng, int& Nb, int& Ne, int& Nu) {
  Ng = Nb = Ne = Nu = 0;
  Matrix<int> W(n_residues, n_tables);
  const CONNECTION_TABLE* indexed = &connections;
  CONNECTION_TABLE local;
  if (!connections.indexed || n_connections != connections.n_connections) {
    local.n_connections = n_connections;
    local.rows = connections.rows;
    INDEX_CONNECTION_TABLE(local);
    indexed = &local;
  }
  for (int i = 1; i <= n_residues; ++i) {
    for (int t = 1; t <= n_tables; ++t) {
      const int p = P(i, t);
      ADD_CELL_CHANGE(W, tables, *indexed, n_tables, n_residues, t, i, 0, p, Ng, Nb, Ne, Nu);
      W(i, t) = p;
    }
  }
}

}  // namespace orvelle
