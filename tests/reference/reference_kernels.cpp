/*
 * Scores assignment matrices, screens duplicates, sorts individuals into Pareto fronts and runs
 * Monte Carlo moves with plain exhaustive loops. EVALUATE_IDV builds its totals by calling
 * EVALUATE_PEAK_RSD on a matrix it fills cell by cell. PARETO and PARETO_RSTR hand different
 * pairwise tests to one shared sorter. MONTE_CARLO_STAGE chains MUTATION, the Metropolis test and
 * DELETE_Z_I, and changes the run's group in place. Matrix and Array indices start at 1, and
 * results come back through reference parameters.
 */
#include "tests/reference/reference_kernels.hpp"

#include <cstdlib>
#include <iostream>

#include "common/random_stream.hpp"
#include "evolution/monte_carlo.hpp"
#include "run/run.hpp"
#include "variation/mutation.hpp"

namespace orvelle::reference {

// Scores peak as if it stood at (residue, table). W is read only for partner cells, so a trial
// peak needs no write to W first.
void EVALUATE_PEAK_RSD(const Matrix<int>& W, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                       int n_tables, int n_residues, int n_connections, int table, int residue, int peak,
                       int& good_count, int& bad_count, int& edge_count) {
  good_count = bad_count = edge_count = 0;
  Matrix<int> good(n_tables, 3), bad(n_tables, 3), edge(n_tables, 3);
  const Matrix<int>& rows = connections.rows;
  const int t = table, i = residue, p = peak;
  for (int r = 1; r <= n_connections; ++r) {
    const int table_a = rows(r, TABLE_A), table_b = rows(r, TABLE_B);
    const int column_a = rows(r, COLUMN_A), column_b = rows(r, COLUMN_B);
    const int offset_a = rows(r, OFFSET_A), offset_b = rows(r, OFFSET_B);
    const int d = offset_a - offset_b;
    bool a_side;
    int partner_table, j, slot;
    if (t == table_a) {
      // Partners satisfy i + offset_a = j + offset_b. With offsets 0 and -1, d is 1: residue 4 of
      // table A pairs with residue 5 of table B in slot 3, and seen from B the slot is 1. Three
      // slots suffice only while the offsets differ by at most 1.
      a_side = true, partner_table = table_b, j = i + d, slot = d + 2;
    } else if (t == table_b) {
      a_side = false, partner_table = table_a, j = i - d, slot = -d + 2;
    } else {
      continue;
    }
    if (j >= 1 && j <= n_residues) {
      const int partner = W(j, partner_table);
      const int a = a_side ? p : partner;
      const int b = a_side ? partner : p;
      float shift_a = 0.0f, tolerance_a = 0.0f, shift_b = 0.0f, tolerance_b = 0.0f;
      if (a >= 1) {
        shift_a = tables(table_a).shift(a, column_a);
        tolerance_a = tables(table_a).tolerance(a, column_a);
        // A shift above 1000 on either side drops the whole row, so it counts as neither good, bad
        // nor edge.
        if (shift_a > 1000.0f) continue;
      }
      if (b >= 1) {
        shift_b = tables(table_b).shift(b, column_b);
        tolerance_b = tables(table_b).tolerance(b, column_b);
        if (shift_b > 1000.0f) continue;
      }
      if (a != 0 && b != 0) {
        const float difference = shift_a - shift_b;
        const float U = difference * difference;
        const float V = tolerance_a * tolerance_a + tolerance_b * tolerance_b;
        // Comparing squares avoids a root. Tolerances 0.3 and 0.4 give V = 0.25, so a difference
        // of 0.4 (U = 0.16) is good and one of 0.6 (U = 0.36) is bad.
        if (V > U) {
          ++good(partner_table, slot);
        } else {
          ++bad(partner_table, slot);
        }
      } else if (a != 0 || b != 0) {
        ++edge(partner_table, slot);
      }
    } else {
      // The partner lies off the sequence. With 10 residues, i = 10 and offsets 1 and 0, m is 11
      // and a usable shift counts as bad; with offsets 0 and -1, m is 10 and the row is ignored.
      const int m = a_side ? i + offset_a : i + offset_b;
      if ((m >= 1 && m <= n_residues) || p < 1) continue;
      const float own = a_side ? tables(table_a).shift(p, column_a) : tables(table_b).shift(p, column_b);
      if (own > 0.0f && own < 1000.0f) ++bad(partner_table, slot);
    }
  }
  // Rows that hit the same partner table and slot count once per kind: three matches add 1 to
  // good_count, and a mismatch in that slot still adds 1 to bad_count.
  for (int u = 1; u <= n_tables; ++u) {
    for (int s = 1; s <= 3; ++s) {
      good_count += good(u, s) >= 1 ? 1 : 0;
      bad_count += bad(u, s) >= 1 ? 1 : 0;
      edge_count += edge(u, s) >= 1 ? 1 : 0;
    }
  }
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
      // Adding the change against an empty cell scores a pair when its second cell is placed. If
      // the first cell had left an edge, e1 - e0 is then -1 and takes it back.
      Ng += g1 - g0;
      Nb += b1 - b0;
      Ne += e1 - e0;
      if (p != 0) ++Nu;
      W(i, t) = p;
    }
  }
}

namespace {

bool equal_entries(const Matrix<int>& x, const Matrix<int>& y, int n_residues, int n_tables) {
  for (int t = 1; t <= n_tables; ++t) {
    for (int r = 1; r <= n_residues; ++r) {
      if (x(r, t) != y(r, t)) return false;
    }
  }
  return true;
}

// The test must raise count(p) when q dominates p, and append q to column p when p dominates q.
// front_members lists the fronts one after another, and front_size gives their lengths.
template <typename Test>
void sort_into_fronts(int n, Test test, Array<int>& front_size, Array<int>& front_members, int& n_fronts) {
  if (n >= 1) {
    for (int k = 1; k <= n; ++k) front_size(k) = 0, front_members(k) = 0;
  }
  if (n < 1) {
    n_fronts = 1;
    return;
  }
  Array<int> dominated_count(n);
  Matrix<int> dominated_list(n, n);  // column p: the individuals p dominates, 0 ends the list
  Array<int> list_length(n);
  int placed = 0;
  for (int p = 1; p <= n; ++p) {
    for (int q = 1; q <= n; ++q) {
      // Each pair is tested from both sides, because one call records only what concerns p.
      if (q != p) test(p, q, dominated_count, dominated_list, list_length);
    }
    if (dominated_count(p) == 0) {
      front_members(++placed) = p;
      ++front_size(1);
    }
  }
  n_fronts = 1;
  if (placed == n) return;
  int r = 0, offset = 0;
  while (true) {
    ++r;
    if (r > n) {
      std::cout << " error pareto\n";
      std::exit(1);
    }
    int joined = 0;
    for (int k = offset + 1; k <= offset + front_size(r); ++k) {
      const int p = front_members(k);
      for (int e = 1; e <= n && dominated_list(e, p) != 0; ++e) {
        const int q = dominated_list(e, p);
        // An individual joins the next front when its last dominator is processed: with two
        // dominators in front 1, the second decrement places it.
        if (--dominated_count(q) == 0) {
          front_members(++placed) = q;
          ++joined;
        }
      }
    }
    if (r + 1 <= n) front_size(r + 1) = joined;
    ++n_fronts;
    offset += front_size(r);
    if (placed == n) return;
  }
}

void objective_test(const Matrix<float>& objectives, int n_objectives, int p, int q, Array<int>& count,
                    Matrix<int>& list, Array<int>& length) {
  if (n_objectives < 1) return;
  bool all_zero = true, all_ge = true, all_le = true;
  for (int k = 1; k <= n_objectives; ++k) {
    const float d = objectives(q, k) - objectives(p, k);
    all_zero = all_zero && d == 0.0f;
    all_ge = all_ge && d >= 0.0f;
    all_le = all_le && d <= 0.0f;
  }
  // Equal rows would pass both tests below and dominate each other, so neither count could reach
  // zero.
  if (all_zero) return;
  // Larger objectives are better: for p = (1, 0) and q = (5, 0) the differences are (4, 0), so q
  // dominates p.
  if (all_ge) ++count(p);
  if (all_le) list(++length(p), p) = q;
}

}  // namespace

void DELETE_Z_I(const Matrix<int>& candidate, const Array<ASSIGNMENT>& A, const Array<ASSIGNMENT>& B, int n_B,
                int n_residues, int n_tables, int n_A, int& rejected) {
  bool any = false;
  for (int t = 1; t <= n_tables; ++t) {
    for (int r = 1; r <= n_residues; ++r) any = any || candidate(r, t) != 0;
  }
  rejected = 1;
  if (!any) return;
  for (int i = 1; i <= n_A; ++i) {
    if (equal_entries(candidate, A(i).peaks, n_residues, n_tables)) return;
  }
  rejected = 0;
  // B is compared only from two members on, so a candidate equal to a single B member passes.
  if (n_B < 2) return;
  for (int j = 1; j <= n_B; ++j) {
    if (equal_entries(candidate, B(j).peaks, n_residues, n_tables)) {
      rejected = 1;
      return;
    }
  }
}

void PARETO(const Matrix<float>& objectives, int n_objectives, int n_individuals, Array<int>& front_size,
            Array<int>& front_members, int& n_fronts) {
  sort_into_fronts(
      n_individuals,
      [&](int p, int q, Array<int>& count, Matrix<int>& list, Array<int>& length) {
        objective_test(objectives, n_objectives, p, q, count, list, length);
      },
      front_size, front_members, n_fronts);
}

void PARETO_RSTR(const Matrix<float>& objectives, const Array<int>& restriction, int n_objectives, int n_individuals,
                 Array<int>& front_size, Array<int>& front_members, int& n_fronts) {
  sort_into_fronts(
      n_individuals,
      [&](int p, int q, Array<int>& count, Matrix<int>& list, Array<int>& length) {
        // A smaller restriction dominates whatever the objectives say; they decide only between
        // equal restrictions.
        if (restriction(q) < restriction(p)) {
          ++count(p);
        } else if (restriction(p) < restriction(q)) {
          list(++length(p), p) = q;
        } else {
          objective_test(objectives, n_objectives, p, q, count, list, length);
        }
      },
      front_size, front_members, n_fronts);
}

void MONTE_CARLO_STAGE(RUN& run, const std::array<float, 4>& w) {
  const RUN_PARAMETERS& p = run.parameters;
  RUN_COLLECTIONS& c = run.collections;
  ASSIGNMENT trial;
  for (int attempt = 1; attempt <= p.n_mc_attempts; ++attempt) {
    for (int i = 1; i <= p.group_size; ++i) {
      int failed = 0;
      failed = MUTATION(c.GROUP(i), run.tables, run.connections, run.n_residues, run.n_tables, p.null_probability, run.random, trial) ? 0 : 1;
      if (failed) continue;
      const float delta = move_delta(w, c.GROUP(i).counts, trial.counts);
      // Drawn for every successful mutation, before the decision, and not after a failed one.
      // Moving the draw would shift the random stream for all later moves.
      const float u = run.random.next();
      if (!metropolis_accepts(delta, u)) continue;
      int rejected = 0;
      // The group includes member i itself, so an unchanged mutant is rejected. An accepted one
      // replaces its member at once, and later members are compared with the updated group.
      DELETE_Z_I(trial.peaks, c.GROUP, c.offspring, 0, run.n_residues, run.n_tables, p.group_size, rejected);
      if (!rejected) copy_assignment(trial, c.GROUP(i));
    }
  }
}

}  // namespace orvelle::reference
