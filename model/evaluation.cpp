#include "model/evaluation.hpp"

#include <vector>

namespace orvelle {

namespace {

struct SlotCounters {
  explicit SlotCounters(int n_tables)
      : good(n_tables, 3), bad(n_tables, 3), edge(n_tables, 3) {}
  Matrix<int> good, bad, edge;  // (partner table, residue difference + 2)
};

bool inside(int residue, int n_residues) { return residue >= 1 && residue <= n_residues; }

}  // namespace

void EVALUATE_PEAK_RSD(const Matrix<int>& W, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                       int n_tables, int n_residues, int n_connections, int table, int residue, int peak,
                       int& good_count, int& bad_count, int& edge_count) {
  good_count = bad_count = edge_count = 0;
  SlotCounters slots(n_tables);
  const Matrix<int>& rows = connections.rows;
  const int t = table;
  const int i = residue;
  const int p = peak;
  for (int r = 1; r <= n_connections; ++r) {
    const int table_a = rows(r, TABLE_A);
    const int table_b = rows(r, TABLE_B);
    const int column_a = rows(r, COLUMN_A);
    const int column_b = rows(r, COLUMN_B);
    const int offset_a = rows(r, OFFSET_A);
    const int offset_b = rows(r, OFFSET_B);
    const int d = offset_a - offset_b;
    bool a_side;
    int partner_table, j, slot;
    if (t == table_a) {
      a_side = true;
      partner_table = table_b;
      j = i + d;
      slot = d + 2;
    } else if (t == table_b) {
      a_side = false;
      partner_table = table_a;
      j = i - d;
      slot = -d + 2;
    } else {
      continue;
    }
    if (inside(j, n_residues)) {
      const int partner = W(j, partner_table);
      const int a = a_side ? p : partner;
      const int b = a_side ? partner : p;
      float shift_a = 0.0f, tolerance_a = 0.0f, shift_b = 0.0f, tolerance_b = 0.0f;
      if (a >= 1) {
        shift_a = tables(table_a).shift(a, column_a);
        tolerance_a = tables(table_a).tolerance(a, column_a);
        if (shift_a > ABSENT_SHIFT) continue;
      }
      if (b >= 1) {
        shift_b = tables(table_b).shift(b, column_b);
        tolerance_b = tables(table_b).tolerance(b, column_b);
        if (shift_b > ABSENT_SHIFT) continue;
      }
      if (a != 0 && b != 0) {
        const float difference = shift_a - shift_b;
        const float U = difference * difference;
        const float V = tolerance_a * tolerance_a + tolerance_b * tolerance_b;
        if (V > U) {
          ++slots.good(partner_table, slot);
        } else {
          ++slots.bad(partner_table, slot);
        }
      } else if (a != 0 || b != 0) {
        ++slots.edge(partner_table, slot);
      }
    } else {
      const int m = a_side ? i + offset_a : i + offset_b;
      if (inside(m, n_residues) || p < 1) continue;
      const float own_shift = a_side ? tables(table_a).shift(p, column_a) : tables(table_b).shift(p, column_b);
      if (own_shift > 0.0f && own_shift < ABSENT_SHIFT) ++slots.bad(partner_table, slot);
    }
  }
  for (int u = 1; u <= n_tables; ++u) {
    for (int s = 1; s <= 3; ++s) {
      if (slots.good(u, s) >= 1) ++good_count;
      if (slots.bad(u, s) >= 1) ++bad_count;
      if (slots.edge(u, s) >= 1) ++edge_count;
    }
  }
}

void ADD_CELL_CHANGE(const Matrix<int>& W, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                     int n_tables, int n_residues, int table, int residue, int old_peak, int new_peak, int& Ng,
                     int& Nb, int& Ne, int& Nu) {
  int g1, b1, e1, g0, b0, e0;
  EVALUATE_PEAK_RSD(W, tables, connections, n_tables, n_residues, connections.n_connections, table, residue, new_peak,
                    g1, b1, e1);
  EVALUATE_PEAK_RSD(W, tables, connections, n_tables, n_residues, connections.n_connections, table, residue, old_peak,
                    g0, b0, e0);
  Ng += g1 - g0;
  Nb += b1 - b0;
  Ne += e1 - e0;
  Nu += (new_peak != 0 ? 1 : 0) - (old_peak != 0 ? 1 : 0);
}

void EVALUATE_IDV(const Matrix<int>& P, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                  int n_tables, int n_residues, int n_connections, int& Ng, int& Nb, int& Ne, int& Nu) {
  Ng = Nb = Ne = Nu = 0;
  Matrix<int> W(n_residues, n_tables);
  for (int i = 1; i <= n_residues; ++i) {
    for (int t = 1; t <= n_tables; ++t) {
      const int p = P(i, t);
      int g1, b1, e1, g0, b0, e0;
      EVALUATE_PEAK_RSD(W, tables, connections, n_tables, n_residues, n_connections, t, i, p, g1, b1, e1);
      EVALUATE_PEAK_RSD(W, tables, connections, n_tables, n_residues, n_connections, t, i, 0, g0, b0, e0);
      Ng += g1 - g0;
      Nb += b1 - b0;
      Ne += e1 - e0;
      if (p != 0) ++Nu;
      W(i, t) = p;
    }
  }
}

}  // namespace orvelle
