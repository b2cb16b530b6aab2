/*
 * Turns peak tables and connection rows into tables of log-likelihood terms and scores an
 * assignment matrix with them. BUILD_LIKELIHOOD_MODEL estimates the occurrence of each table's
 * peaks first, because the placed terms need it, then fills the rows, the slots made from them and
 * the lone type terms. LIKELIHOOD_FULL sums a whole matrix and LIKELIHOOD_CELL_CHANGE gives the
 * difference one cell makes; both only read the model. Terms are rounded to integers before they
 * are summed, so adding up changes gives the full sum without drift. The two scorers must count
 * the same terms under the same conditions, so a change to one needs its counterpart in the other.
 */
#include "anneal/likelihood.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "anneal/shift_statistics.hpp"

namespace orvelle {

namespace {

// The limit itself still counts as present. Callers without a column pass twice the limit to say
// that a shift is absent.
bool is_present(float shift) { return !(shift > ABSENT_SHIFT); }

bool inside(int residue, int n_residues) { return residue >= 1 && residue <= n_residues; }

// A term in whole units, kept within +-1000 nats.
int units(double nats) {
  // The clamp comes before the conversion because an int ends near 2.1e9. At 1e9 per term, the
  // difference of two terms, at most 2e9, still fits an int, and side_change and lone_type_change
  // subtract them as ints.
  const double x = std::clamp(nats / LIKELIHOOD_UNIT, -1e9, 1e9);
  return static_cast<int>(std::llround(x));
}

// The normalising part has to stay: residue types and peak pairs have different widths, and a wide
// curve must pay for its width. At x = mean with sd 1 the result is -0.919.
double log_normal(double x, double mean, double sd) {
  const double z = (x - mean) / sd;
  return -0.5 * z * z - std::log(sd * std::sqrt(2.0 * std::numbers::pi));
}

// The term of two present shifts that a row compares, m_a and m_b the density of the row's
// nucleus at each shift.
double match_term(float shift_a, float tolerance_a, float shift_b, float tolerance_b, double m_a, double m_b) {
  const double d = static_cast<double>(shift_a) - static_cast<double>(shift_b);
  const double half_a = 0.5 * static_cast<double>(tolerance_a);
  const double half_b = 0.5 * static_cast<double>(tolerance_b);
  // Half a tolerance serves as one shift's standard deviation, and the two add in squares:
  // tolerances 0.03 and 0.04 give halves 0.015 and 0.02 and a width of 0.025, unless
  // MIN_MATCH_WIDTH is larger.
  const double s = std::max(std::sqrt(half_a * half_a + half_b * half_b), MIN_MATCH_WIDTH);
  const double normal = std::exp(log_normal(d, 0.0, s));
  // Compares the density of a true match with that of two unrelated shifts, so agreement in a
  // crowded region earns less than in an empty one. The geometric mean treats both ends alike. For
  // shifts far apart the first part vanishes and the term levels off at log(OUTLIER_SHARE), so one
  // bad match has a limited cost.
  return std::log((1.0 - OUTLIER_SHARE) * normal / std::sqrt(m_a * m_b) + OUTLIER_SHARE);
}

// One end of a row: a column of a table and the residue step from the cell to the nucleus.
struct RowEnd {
  // Equality covers all three fields, so the same column at another offset is another end in
  // row_plans.
  int table = 0, column = 0, offset = 0;
  friend bool operator==(const RowEnd&, const RowEnd&) = default;
};

// A row to score: two ends and the weight of its match terms.
struct RowPlan {
  RowEnd a, b;
  double weight = 1.0;
  bool given = true;  // a row of the connection table (else implied by two of them)
};

RowPlan given_row(const CONNECTION_TABLE& connections, int r) {
  return {{connections.rows(r, TABLE_A), connections.rows(r, COLUMN_A), connections.rows(r, OFFSET_A)},
          {connections.rows(r, TABLE_B), connections.rows(r, COLUMN_B), connections.rows(r, OFFSET_B)},
          1.0,
          true};
}

// The rows to score. Ends that rows join measure one nucleus; when k >= 3 ends of different
// tables measure it (the H of an intra-residue, a sequential and two carbonyl tables), every two
// of them are compared, each pair weighted 2/k, so that k peaks that all agree count k - 1
// differences, as the rows of a chain or a star do, while the peaks still agree with each other
// where the one the rows lead through is missing.
std::vector<RowPlan> row_plans(const CONNECTION_TABLE& connections) {
  std::vector<RowPlan> plans;
  // ends and parent grow together and form a union-find forest: an end starts as its own root, and
  // each row then joins the sets of its two ends.
  std::vector<RowEnd> ends;
  std::vector<int> parent;
  const auto end_index = [&](const RowEnd& end) {
    const auto found = std::find(ends.begin(), ends.end(), end);
    if (found != ends.end()) return static_cast<int>(found - ends.begin());
    ends.push_back(end);
    parent.push_back(static_cast<int>(parent.size()));
    return static_cast<int>(ends.size()) - 1;
  };
  const auto root = [&](int k) {
    while (parent[static_cast<std::size_t>(k)] != k) k = parent[static_cast<std::size_t>(k)];
    return k;
  };
  for (int r = 1; r <= connections.n_connections; ++r) {
    plans.push_back(given_row(connections, r));
    const int a = end_index(plans.back().a), b = end_index(plans.back().b);
    // Roots are linked, not the ends themselves, so whole sets merge. When both ends already share
    // a root this assigns the root to itself and changes nothing.
    parent[static_cast<std::size_t>(root(a))] = root(b);
  }
  // Only the slots of roots are counted up and the others stay 0, so a size has to be looked up
  // through root.
  std::vector<int> class_size(ends.size(), 0);
  for (std::size_t k = 0; k < ends.size(); ++k) ++class_size[static_cast<std::size_t>(root(static_cast<int>(k)))];
  const auto size_of = [&](const RowEnd& end) { return class_size[static_cast<std::size_t>(root(end_index(end)))]; };
  for (RowPlan& plan : plans) {
    const int k = size_of(plan.a);
    // With k = 3 there are three pairs of weight 2/3, together 2; with k = 4 six pairs of weight
    // 1/2, together 3.
    if (k >= 3) plan.weight = 2.0 / k;
  }
  // Taken before implied rows are appended, so that the search for a covering row looks at the
  // given ones only.
  const std::size_t n_given = plans.size();
  for (std::size_t i = 0; i < ends.size(); ++i) {
    for (std::size_t j = i + 1; j < ends.size(); ++j) {
      const RowEnd &a = ends[i], &b = ends[j];
      if (a.table == b.table || root(static_cast<int>(i)) != root(static_cast<int>(j))) continue;
      const int k = class_size[static_cast<std::size_t>(root(static_cast<int>(i)))];
      if (k < 3) continue;
      // A given row may name the two ends in either order; without the second test the pair would
      // be scored twice.
      const bool covered = std::any_of(plans.begin(), plans.begin() + static_cast<std::ptrdiff_t>(n_given),
                                       [&](const RowPlan& s) { return (s.a == a && s.b == b) || (s.a == b && s.b == a); });
      if (!covered) plans.push_back({a, b, 2.0 / k, false});
    }
  }
  return plans;
}

LIKELIHOOD_ROW make_row(const Array<SPECTRUM_TABLE>& tables, const RowPlan& plan) {
  LIKELIHOOD_ROW row;
  row.table_a = plan.a.table;
  row.table_b = plan.b.table;
  row.offset_a = plan.a.offset;
  row.offset_b = plan.b.offset;
  const int column_a = plan.a.column;
  const int column_b = plan.b.column;
  const SPECTRUM_TABLE& a = tables(row.table_a);
  const SPECTRUM_TABLE& b = tables(row.table_b);
  // Both columns measure the row's nucleus, so their present shifts are pooled into one density.
  std::vector<double> shifts;
  for (int p = 1; p <= a.n_peaks; ++p) {
    if (is_present(a.shift(p, column_a))) shifts.push_back(a.shift(p, column_a));
  }
  for (int q = 1; q <= b.n_peaks; ++q) {
    if (is_present(b.shift(q, column_b))) shifts.push_back(b.shift(q, column_b));
  }
  // Every shift evaluated below is itself in this sample, so its own kernel keeps its density
  // above zero and the division in match_term is defined.
  const SHIFT_DENSITY density = make_shift_density(std::move(shifts));
  const auto densities = [&density](const SPECTRUM_TABLE& table, int column) {
    // One element more than there are peaks, so that peak numbers, which start at 1, index it
    // directly.
    std::vector<double> at(static_cast<std::size_t>(table.n_peaks) + 1, 0.0);
    for (int p = 1; p <= table.n_peaks; ++p) {
      if (is_present(table.shift(p, column))) at[static_cast<std::size_t>(p)] = shift_density_at(density, table.shift(p, column));
    }
    return at;
  };
  const std::vector<double> m_a = densities(a, column_a), m_b = densities(b, column_b);
  row.pair = Matrix<int>(a.n_peaks, b.n_peaks);
  for (int p = 1; p <= a.n_peaks; ++p) {
    if (!is_present(a.shift(p, column_a))) continue;
    for (int q = 1; q <= b.n_peaks; ++q) {
      if (!is_present(b.shift(q, column_b))) continue;
      // The weight is applied before rounding, so a weighted term is rounded once.
      row.pair(p, q) = units(plan.weight * match_term(a.shift(p, column_a), a.tolerance(p, column_a),
                                                      b.shift(q, column_b), b.tolerance(q, column_b),
                                                      m_a[static_cast<std::size_t>(p)], m_b[static_cast<std::size_t>(q)]));
    }
  }
  // A shift claimed for a residue outside the sequence pays once, through the rows given.
  auto outside_terms = [&plan](const SPECTRUM_TABLE& table, int column) {
    Array<int> outside(table.n_peaks);
    for (int p = 1; p <= table.n_peaks; ++p) {
      // This is the value match_term approaches for shifts that disagree completely, so a claim
      // outside the sequence costs as much as a plain mismatch in a row of weight 1.
      if (plan.given && is_present(table.shift(p, column))) outside(p) = units(std::log(OUTLIER_SHARE));
    }
    return outside;
  };
  row.outside_a = outside_terms(a, column_a);
  row.outside_b = outside_terms(b, column_b);
  return row;
}

// The occurrence and residue-type terms of every peak of a table at every residue.
Matrix<int> placed_terms(const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections, int t,
                         const std::string& sequence, int n_residues, const LIKELIHOOD_SETTINGS& settings,
                         const PeakOccurrence& occurrence) {
  const SPECTRUM_TABLE& table = tables(t);
  Matrix<int> placed(table.n_peaks, n_residues);
  // Depends on the table alone, so all its peaks get the same term wherever the table can hold
  // one.
  const int occurrence_term = units(occurrence.placed_term());
  for (int r = 1; r <= n_residues; ++r) {
    if (!can_hold_peak(tables, connections, n_residues, t, r)) continue;
    for (int p = 1; p <= table.n_peaks; ++p) placed(p, r) = occurrence_term;
  }
  const auto column_of = [t](const std::vector<int>& columns) {
    // The settings may list fewer columns than there are tables; a table beyond the list gets 0,
    // which means no such column.
    return t <= static_cast<int>(columns.size()) ? columns[static_cast<std::size_t>(t - 1)] : 0;
  };
  const int ca_column = column_of(settings.ca_column);
  const int cb_column = column_of(settings.cb_column);
  // A column that some row places at another residue would judge the cell by its neighbour's type,
  // so it is left out here. lone_type_terms deals with shifts measured from another residue.
  const bool own_ca = ca_column >= 1 && ca_column <= table.n_columns && measures_own_residue(connections, t, ca_column);
  const bool own_cb = cb_column >= 1 && cb_column <= table.n_columns && measures_own_residue(connections, t, cb_column);
  if ((!own_ca && !own_cb) || settings.type_weight == 0.0) return placed;
  // Indexed by residue number from 1. Letters without a type and residues past the end of the
  // sequence stay -1 and get no type term.
  std::vector<int> type_of(static_cast<std::size_t>(n_residues) + 1, -1);
  for (int r = 1; r <= n_residues && r <= static_cast<int>(sequence.size()); ++r) {
    type_of[static_cast<std::size_t>(r)] = residue_type_index(sequence[static_cast<std::size_t>(r - 1)]);
  }
  const ResidueComposition composition = sequence_composition(sequence);
  for (int p = 1; p <= table.n_peaks; ++p) {
    const float ca = own_ca ? table.shift(p, ca_column) : 2.0f * ABSENT_SHIFT;
    const float cb = own_cb ? table.shift(p, cb_column) : 2.0f * ABSENT_SHIFT;
    // The terms for all types are worked out once per peak and then looked up for each residue by
    // its type.
    const std::vector<double> terms = residue_type_terms(ca, cb, own_cb, composition);
    if (terms.empty()) continue;
    for (int r = 1; r <= n_residues; ++r) {
      const int type = type_of[static_cast<std::size_t>(r)];
      if (type < 0) continue;
      // Rounded on its own before it is added, so the stored sum is still made of whole units.
      placed(p, r) += units(settings.type_weight * terms[static_cast<std::size_t>(type)]);
    }
  }
  return placed;
}

// The column of table t that settings name for a CA or CB when it measures the cell's own residue,
// else 0.
int own_column(const CONNECTION_TABLE& connections, const std::vector<int>& columns, int t, int n_columns) {
  const int column = t <= static_cast<int>(columns.size()) ? columns[static_cast<std::size_t>(t - 1)] : 0;
  return column >= 1 && column <= n_columns && measures_own_residue(connections, t, column) ? column : 0;
}

// An end of a row: table, column and offset.
using RowEndFields = std::array<int, 3>;

// The ends that rows join to column `column` of `table` at offset 0 and that lie in another table
// at another offset: the same nucleus measured from a cell of another residue.
std::vector<RowEndFields> other_residue_ends(const CONNECTION_TABLE& connections, int table, int column) {
  std::vector<RowEndFields> ends;
  if (column == 0) return ends;
  for (int r = 1; r <= connections.n_connections; ++r) {
    const RowEndFields a{connections.rows(r, TABLE_A), connections.rows(r, COLUMN_A), connections.rows(r, OFFSET_A)};
    const RowEndFields b{connections.rows(r, TABLE_B), connections.rows(r, COLUMN_B), connections.rows(r, OFFSET_B)};
    // A row may name the own end on either side, so it is tried both ways round. With ends (1, 2,
    // 0) and (3, 4, -1), table 1 and column 2 yield (3, 4, -1).
    for (const auto& [own, other] : {std::pair{a, b}, std::pair{b, a}}) {
      if (own[0] == table && own[1] == column && own[2] == 0 && other[0] != table && other[2] != 0) {
        ends.push_back(other);
      }
    }
  }
  return ends;
}

// The lone type terms of every table whose CA or CB columns measure the own CA or CB of another
// table's cell at another residue: one per (table, partner table, step).
std::vector<LIKELIHOOD_LONE_TYPE> lone_type_terms(const Array<SPECTRUM_TABLE>& tables,
                                                  const CONNECTION_TABLE& connections, const std::string& sequence,
                                                  int n_residues, int n_tables, const LIKELIHOOD_SETTINGS& settings) {
  // ca and cb are the columns of table that measure the partner cell's own nuclei, 0 for none.
  // step leads from the residue of the cell in table to that of the partner cell.
  struct Measured {
    int table = 0, partner = 0, step = 0, ca = 0, cb = 0;
  };
  std::vector<Measured> measured;
  // The reference points into the vector and is invalid after the next new entry, so it has to be
  // used at once, as the two loops below do.
  const auto entry = [&measured](int table, int partner, int step) -> Measured& {
    for (Measured& m : measured) {
      if (m.table == table && m.partner == partner && m.step == step) return m;
    }
    return measured.emplace_back(Measured{table, partner, step, 0, 0});
  };
  std::vector<LIKELIHOOD_LONE_TYPE> lone_types;
  if (settings.type_weight == 0.0) return lone_types;
  for (int u = 1; u <= n_tables; ++u) {
    const int ca = own_column(connections, settings.ca_column, u, tables(u).n_columns);
    const int cb = own_column(connections, settings.cb_column, u, tables(u).n_columns);
    // CA and CB ends with the same table, partner and step land in one entry, so both shifts are
    // judged together as one residue's.
    for (const RowEndFields& end : other_residue_ends(connections, u, ca)) entry(end[0], u, end[2]).ca = end[1];
    for (const RowEndFields& end : other_residue_ends(connections, u, cb)) entry(end[0], u, end[2]).cb = end[1];
  }
  const ResidueComposition composition = sequence_composition(sequence);
  for (const Measured& m : measured) {
    const SPECTRUM_TABLE& table = tables(m.table);
    // These terms count only while the partner cell is empty. A filled partner cell already brings
    // the type term of the same nuclei through its placed terms, and counting both would use the
    // evidence twice.
    LIKELIHOOD_LONE_TYPE lone{m.table, m.partner, m.step, Matrix<int>(table.n_peaks, n_residues)};
    for (int p = 1; p <= table.n_peaks; ++p) {
      const float ca = m.ca != 0 ? table.shift(p, m.ca) : 2.0f * ABSENT_SHIFT;
      const float cb = m.cb != 0 ? table.shift(p, m.cb) : 2.0f * ABSENT_SHIFT;
      const std::vector<double> terms = residue_type_terms(ca, cb, m.cb != 0, composition);
      if (terms.empty()) continue;
      for (int r = 1; r <= n_residues; ++r) {
        // The type is read at residue k but the term is stored under the cell's residue r: with
        // step -1 a peak at residue 10 is judged by the type of residue 9.
        const int k = r + m.step;
        if (!inside(k, n_residues) || k > static_cast<int>(sequence.size())) continue;
        const int type = residue_type_index(sequence[static_cast<std::size_t>(k - 1)]);
        if (type >= 0) lone.term(p, r) = units(settings.type_weight * terms[static_cast<std::size_t>(type)]);
      }
    }
    lone_types.push_back(std::move(lone));
  }
  return lone_types;
}

int lone_value(const LIKELIHOOD_LONE_TYPE& lone, int peak, int residue) {
  return peak != 0 ? lone.term(peak, residue) : 0;
}

// The change of the lone type terms when cell (residue, table) of W goes from old_peak to new_peak.
long long lone_type_change(const LIKELIHOOD_LONE_TYPE& lone, int n_residues, const Matrix<int>& W, int residue,
                           int table, int old_peak, int new_peak) {
  if (table == lone.table) {
    const int k = residue + lone.step;
    // A filled partner cell switches the term off, so exchanging the peak here then changes
    // nothing.
    if (!inside(k, n_residues) || W(k, lone.partner_table) != 0) return 0;
    return lone_value(lone, new_peak, residue) - lone_value(lone, old_peak, residue);
  }
  // For the partner table only going from empty to filled or back matters; replacing one peak by
  // another leaves the lone term off.
  if (table != lone.partner_table || (old_peak == 0) == (new_peak == 0)) return 0;
  // The inverse of k = residue + step above: the cell whose nuclei belong to this residue.
  const int j = residue - lone.step;
  if (!inside(j, n_residues)) return 0;
  const int value = lone_value(lone, W(j, lone.table), j);
  // Filling the partner cell takes the lone term away, and emptying it brings the term back.
  return old_peak == 0 ? -value : value;
}

int pair_value(const LIKELIHOOD_ROW& row, int p, int q) { return p != 0 && q != 0 ? row.pair(p, q) : 0; }

int outside_value(const Array<int>& outside, int p) { return p != 0 ? outside(p) : 0; }

// The change one side of a row gives when the cell at `residue` goes from old_peak to new_peak,
// the partner cell read from W.
long long side_change(const LIKELIHOOD_MODEL& model, const ROW_SIDE& side, const Matrix<int>& W, int residue,
                      int old_peak, int new_peak) {
  const int n = model.n_residues;
  const LIKELIHOOD_ROW& row = model.rows[static_cast<std::size_t>(side.row)];
  const int k = residue + (side.side_a ? row.offset_a : row.offset_b);
  // The nucleus lies outside the sequence, so nothing is compared and the partner cell is not
  // read. A row within one cell has a single side, which therefore accounts for both ends;
  // otherwise each end is left to its own side.
  if (!inside(k, n)) {
    long long change = 0;
    if (side.same_cell || side.side_a) {
      change += outside_value(row.outside_a, new_peak) - outside_value(row.outside_a, old_peak);
    }
    if (side.same_cell || !side.side_a) {
      change += outside_value(row.outside_b, new_peak) - outside_value(row.outside_b, old_peak);
    }
    return change;
  }
  // Both columns belong to the same peak, so the diagonal of the pair table applies.
  if (side.same_cell) return pair_value(row, new_peak, new_peak) - pair_value(row, old_peak, old_peak);
  if (side.side_a) {
    // The partner cell measures the same nucleus k from its own offset. Where that cell would lie
    // outside the sequence nothing is scored, as in LIKELIHOOD_FULL.
    const int j = k - row.offset_b;
    if (!inside(j, n)) return 0;
    const int q = W(j, row.table_b);
    return pair_value(row, new_peak, q) - pair_value(row, old_peak, q);
  }
  const int i = k - row.offset_a;
  if (!inside(i, n)) return 0;
  const int p = W(i, row.table_a);
  return pair_value(row, p, new_peak) - pair_value(row, p, old_peak);
}

// Groups the sides of every table by partner cell and sums their terms per pair of peaks. A slot
// whose sums would not fit an int keeps no sums (first > last) and is scored row by row.
void build_slots(const Array<SPECTRUM_TABLE>& tables, const Array<std::vector<ROW_SIDE>>& sides,
                 LIKELIHOOD_MODEL& model) {
  const int n = model.n_residues;
  model.slots = Array<std::vector<LIKELIHOOD_SLOT>>(model.n_tables);
  model.same_cell_sides = Array<std::vector<ROW_SIDE>>(model.n_tables);
  for (int t = 1; t <= model.n_tables; ++t) {
    std::vector<LIKELIHOOD_SLOT>& slots = model.slots(t);
    for (const ROW_SIDE& side : sides(t)) {
      if (side.same_cell) {
        model.same_cell_sides(t).push_back(side);
        continue;
      }
      const LIKELIHOOD_ROW& row = model.rows[static_cast<std::size_t>(side.row)];
      const int partner_table = side.side_a ? row.table_b : row.table_a;
      // Both cells measure one nucleus, so partner residue = residue + own offset - partner
      // offset: offsets -1 and 0 give step -1.
      const int step = side.side_a ? row.offset_a - row.offset_b : row.offset_b - row.offset_a;
      auto slot = std::find_if(slots.begin(), slots.end(), [&](const LIKELIHOOD_SLOT& s) {
        return s.partner_table == partner_table && s.partner_step == step;
      });
      if (slot == slots.end()) {
        slots.emplace_back();
        slot = slots.end() - 1;
        slot->partner_table = partner_table;
        slot->partner_step = step;
        // Keeps the partner cell inside the sequence: with n = 100 and step -1 the range is 2 to
        // 100.
        slot->first = std::max(1, 1 - step);
        slot->last = std::min(n, n - step);
      }
      const int own_offset = side.side_a ? row.offset_a : row.offset_b;
      // Narrows the range until the nucleus of every side is inside too. Within it each side gives
      // exactly one pair term, so their sum can be looked up; residues outside it go through
      // side_change.
      slot->first = std::max(slot->first, 1 - own_offset);
      slot->last = std::min(slot->last, n - own_offset);
      slot->sides.push_back(side);
    }
    const int own_peaks = std::max(tables(t).n_peaks, 0);
    for (LIKELIHOOD_SLOT& slot : slots) {
      const int partner_peaks = std::max(tables(slot.partner_table).n_peaks, 0);
      // Peak 0 has a place of its own for both cells. pair_value gives 0 there, so a lookup needs
      // no test for an empty cell.
      slot.stride = own_peaks + 1;
      // Summed in long long because several terms of up to 1e9 can pass the int limit: three of
      // them make 3e9.
      std::vector<long long> sums(static_cast<std::size_t>(partner_peaks + 1) * static_cast<std::size_t>(slot.stride), 0);
      for (const ROW_SIDE& side : slot.sides) {
        const LIKELIHOOD_ROW& row = model.rows[static_cast<std::size_t>(side.row)];
        for (int q = 0; q <= partner_peaks; ++q) {
          for (int p = 0; p <= own_peaks; ++p) {
            // Own peaks lie side by side for each partner peak, so the old and the new term are
            // found in the same run. The pair table takes the peak of end a first, hence the
            // swapped arguments for the other side.
            sums[static_cast<std::size_t>(q) * static_cast<std::size_t>(slot.stride) + static_cast<std::size_t>(p)] +=
                side.side_a ? pair_value(row, p, q) : pair_value(row, q, p);
          }
        }
      }
      const bool fits = std::all_of(sums.begin(), sums.end(), [](long long v) {
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
      });
      if (!fits) {
        // No residue falls into this range, so the empty terms are never read.
        slot.first = 1;
        slot.last = 0;
        continue;
      }
      slot.terms.assign(sums.begin(), sums.end());
    }
  }
}

}  // namespace

// Weighs a found peak against a missed one and against being noise. With 0.95 observed and 10
// noise peaks the quotient is 1.9 and the term 0.64; with 50 noise peaks it is 0.38 and the term
// -0.97. It needs observed between 0 and 1, both excluded, and noise above 0.
double PeakOccurrence::placed_term() const { return std::log(observed / ((1.0 - observed) * noise)); }

bool can_hold_peak(const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections, int n_residues,
                   int table, int residue) {
  if (tables(table).n_candidates(residue) == 0) return false;
  for (int r = 1; r <= connections.n_connections; ++r) {
    for (const auto& [t, o] : {std::pair{TABLE_A, OFFSET_A}, std::pair{TABLE_B, OFFSET_B}}) {
      // One row that leads out of the sequence is enough: a table with an offset of -1 cannot hold
      // a peak at residue 1.
      if (connections.rows(r, t) == table && !inside(residue + connections.rows(r, o), n_residues)) return false;
    }
  }
  return true;
}

namespace {

// The rows that join a cell of table a with the cell of table b `step` residues on.
struct RowGroup {
  int table_a = 0, table_b = 0, step = 0;
  std::vector<std::array<int, 2>> columns;  // (column of a, column of b)
};

std::vector<RowGroup> row_groups(const CONNECTION_TABLE& connections) {
  std::vector<RowGroup> groups;
  for (int r = 1; r <= connections.n_connections; ++r) {
    int a = connections.rows(r, TABLE_A), b = connections.rows(r, TABLE_B);
    int column_a = connections.rows(r, COLUMN_A), column_b = connections.rows(r, COLUMN_B);
    // Solves i + offset_a = j + offset_b for j - i: offsets 0 and -1 put the cell of b one residue
    // further on.
    int step = connections.rows(r, OFFSET_A) - connections.rows(r, OFFSET_B);
    if (a == b) continue;
    // Ordering the tables puts rows written either way round into one group. The step is seen from
    // the other table then, so its sign turns.
    if (a > b) {
      std::swap(a, b);
      std::swap(column_a, column_b);
      step = -step;
    }
    auto group = std::find_if(groups.begin(), groups.end(), [&](const RowGroup& g) {
      return g.table_a == a && g.table_b == b && g.step == step;
    });
    if (group == groups.end()) group = groups.insert(groups.end(), RowGroup{a, b, step, {}});
    group->columns.push_back({column_a, column_b});
  }
  return groups;
}

bool agree(const SPECTRUM_TABLE& a, int p, const SPECTRUM_TABLE& b, int q, const RowGroup& group) {
  for (const auto& [column_a, column_b] : group.columns) {
    const float x = a.shift(p, column_a), y = b.shift(q, column_b);
    // A missing shift counts as disagreement, so only peaks with all the group's shifts can agree.
    if (!is_present(x) || !is_present(y)) return false;
    const double d = static_cast<double>(x) - static_cast<double>(y);
    const double ta = a.tolerance(p, column_a), tb = b.tolerance(q, column_b);
    // Tolerances add in squares: 0.03 and 0.04 allow a difference of 0.05.
    if (d * d > ta * ta + tb * tb) return false;
  }
  return true;
}

// The share of a's peaks without a true partner that still agree with some peak of b: each row's
// window taken as passed by chance independently, the chance of one row from all its passing
// pairs less the `agreeing` true ones.
double chance_agreement_share(const SPECTRUM_TABLE& a, const SPECTRUM_TABLE& b, const RowGroup& group,
                              int agreeing) {
  if (a.n_peaks == 0 || b.n_peaks == 0) return 0.0;
  const double pairs = static_cast<double>(a.n_peaks) * static_cast<double>(b.n_peaks);
  double pair_chance = 1.0;
  for (const auto& columns : group.columns) {
    const RowGroup one{group.table_a, group.table_b, group.step, {columns}};
    int passing = 0;
    for (int p = 1; p <= a.n_peaks; ++p) {
      for (int q = 1; q <= b.n_peaks; ++q) passing += agree(a, p, b, q, one) ? 1 : 0;
    }
    // For 100 peaks on each side, 600 passing pairs and 100 agreeing ones leave 500 of 10000, a
    // chance of 0.05 for this row; two such rows multiply to 0.0025. The max covers fewer passing
    // pairs than agreeing peaks.
    pair_chance *= std::max(0, passing - agreeing) / pairs;
  }
  // The chance that at least one of b's peaks agrees: 0.0025 over 100 peaks gives about 0.22. The
  // cap of 0.5 keeps the divisor 1 - chance in observed_product at 0.5 or more.
  return std::min(1.0 - std::pow(1.0 - pair_chance, b.n_peaks), 0.5);
}

// The product of the two tables' observed shares that a group of rows shows, or 0 when it
// cannot tell.
double observed_product(const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections, int n_residues,
                        const RowGroup& group) {
  const SPECTRUM_TABLE& a = tables(group.table_a);
  const SPECTRUM_TABLE& b = tables(group.table_b);
  int both = 0;
  for (int i = 1; i <= n_residues; ++i) {
    // The cell of b stands at i + step when its nuclei are those of the cell of a at i.
    const int j = i + group.step;
    // Only cells where both tables can hold a peak can show a true pair, so their number is what
    // the agreeing peaks are measured against.
    if (inside(j, n_residues) && can_hold_peak(tables, connections, n_residues, group.table_a, i) &&
        can_hold_peak(tables, connections, n_residues, group.table_b, j)) {
      ++both;
    }
  }
  if (both == 0) return 0.0;
  int agreeing = 0;
  for (int p = 1; p <= a.n_peaks; ++p) {
    for (int q = 1; q <= b.n_peaks; ++q) {
      if (agree(a, p, b, q, group)) {
        ++agreeing;
        // Counts a peak of a once, however many peaks of b agree with it.
        break;
      }
    }
  }
  const double chance = chance_agreement_share(a, b, group, agreeing);
  // Solves agreeing = true + chance * (n_peaks - true): 80 agreeing of 100 at a chance of 0.2
  // leave (80 - 20) / 0.8 = 75 true ones.
  const double true_agreeing = std::max(0.0, (agreeing - chance * a.n_peaks) / (1.0 - chance));
  // Makes up for true pairs that miss a window, one factor per row. The result can exceed 1, and
  // the caller clamps the share it takes from it.
  const double window = std::pow(WINDOW_SHARE, static_cast<double>(group.columns.size()));
  return true_agreeing / (window * static_cast<double>(both));
}

}  // namespace

std::vector<PeakOccurrence> estimate_peak_occurrence(const Array<SPECTRUM_TABLE>& tables,
                                                     const CONNECTION_TABLE& connections, int n_residues,
                                                     int n_tables, double observed_share) {
  std::vector<PeakOccurrence> occurrence(static_cast<std::size_t>(n_tables));
  std::vector<double> log_sum(static_cast<std::size_t>(n_tables), 0.0);
  std::vector<int> n_groups(static_cast<std::size_t>(n_tables), 0);
  // A share above 0 replaces the estimate for all tables; anything else, NaN included, asks for
  // the estimate.
  if (!(observed_share > 0.0)) {
    for (const RowGroup& group : row_groups(connections)) {
      // The chance agreement is a product over rows, so a single row leaves it much larger; such
      // groups are not used.
      if (group.columns.size() < 2) continue;
      const double product = observed_product(tables, connections, n_residues, group);
      if (!(product > 0.0)) continue;
      // The product cannot tell the two tables apart, so both get its square root: 0.81 gives 0.9
      // each.
      const double share = std::clamp(std::sqrt(product), MIN_OBSERVED_SHARE, MAX_OBSERVED_SHARE);
      for (const int t : {group.table_a, group.table_b}) {
        // Summing logs gives a geometric mean over a table's groups: 0.9 and 0.8 average to 0.849.
        log_sum[static_cast<std::size_t>(t - 1)] += std::log(share);
        ++n_groups[static_cast<std::size_t>(t - 1)];
      }
    }
  }
  for (int t = 1; t <= n_tables; ++t) {
    const std::size_t k = static_cast<std::size_t>(t - 1);
    PeakOccurrence& o = occurrence[k];
    for (int r = 1; r <= n_residues; ++r) o.expected += can_hold_peak(tables, connections, n_residues, t, r) ? 1 : 0;
    o.peaks = tables(t).n_peaks;
    o.estimated = !(observed_share > 0.0);
    if (!o.estimated) {
      // Kept off 0 and 1, where placed_term would take the log of 0 or divide by 0.
      o.observed = std::clamp(observed_share, 1e-6, 1.0 - 1e-6);
    } else if (n_groups[k] > 0) {
      o.observed = std::exp(log_sum[k] / n_groups[k]);
    } else {
      o.observed = 0.95;
    }
    // Peaks that the expected cells do not account for: 120 peaks with 0.9 of 110 expected leave
    // 21. The lower limit covers tables with fewer peaks than that.
    o.noise = std::max(static_cast<double>(o.peaks) - o.observed * static_cast<double>(o.expected), MIN_NOISE_PEAKS);
  }
  return occurrence;
}

std::string occurrence_line(const std::vector<PeakOccurrence>& occurrence) {
  std::string line = " observed share of the expected peaks (" +
                     std::string(!occurrence.empty() && !occurrence.front().estimated ? "given" : "estimated") +
                     ") and noise peaks:";
  char text[96];
  for (std::size_t k = 0; k < occurrence.size(); ++k) {
    const PeakOccurrence& o = occurrence[k];
    std::snprintf(text, sizeof text, "%s table %zu %.3f of %d and %.1f of %d", k == 0 ? "" : ",", k + 1, o.observed,
                  o.expected, o.noise, o.peaks);
    line += text;
  }
  return line;
}

DIFFERENCE_DENSITY make_difference_density(std::vector<double> differences) {
  DIFFERENCE_DENSITY density;
  if (differences.empty()) {
    density.density = {1.0};
    return density;
  }
  const auto [low, high] = std::minmax_element(differences.begin(), differences.end());
  const double range = *high - *low;
  const std::size_t n = differences.size();
  density.low = *low;
  // nth_element reorders its range, so the quartiles are taken from a copy; it is not fully sorted
  // afterwards.
  std::vector<double> sorted = differences;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n / 4), sorted.end());
  const double q1 = sorted[n / 4];
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>((3 * n) / 4), sorted.end());
  const double q3 = sorted[(3 * n) / 4];
  // The Freedman-Diaconis width: an interquartile range of 0.8 over 1000 values gives 2 * 0.8 / 10
  // = 0.16. The second limit keeps a few far values from producing more than about a thousand
  // bins.
  double width = std::max(2.0 * (q3 - q1) / std::cbrt(static_cast<double>(n)), range / 1000.0);
  // Reached when all differences are equal: they share one bin of width 1 and density 1.
  if (!(width > 0.0)) width = 1.0;
  density.width = width;
  const std::size_t bins = static_cast<std::size_t>(std::floor(range / width)) + 1;
  density.density.assign(bins, 0.0);
  for (const double d : differences) {
    const std::size_t bin = std::min(bins - 1, static_cast<std::size_t>(std::floor((d - density.low) / width)));
    density.density[bin] += 1.0;
  }
  // Divides by count and width, so that the bins' areas add up to 1.
  for (double& value : density.density) value /= static_cast<double>(n) * width;
  return density;
}

double density_at(const DIFFERENCE_DENSITY& density, double difference) {
  const double position = std::floor((difference - density.low) / density.width);
  const double last = static_cast<double>(density.density.size() - 1);
  // The clamp comes before the cast, since a negative double has no valid unsigned value. A
  // difference beyond either end takes the end bin, which holds at least the extreme value and so
  // is not 0.
  const std::size_t bin = static_cast<std::size_t>(std::clamp(position, 0.0, last));
  return density.density[bin];
}

SHIFT_DENSITY make_shift_density(std::vector<double> shifts) {
  SHIFT_DENSITY density;
  if (shifts.empty()) return density;
  // The quartiles below and the binary searches in shift_density_at both need this order.
  std::sort(shifts.begin(), shifts.end());
  const double n = static_cast<double>(shifts.size());
  double mean = 0.0;
  for (const double x : shifts) mean += x;
  mean /= n;
  double squares = 0.0;
  for (const double x : shifts) squares += (x - mean) * (x - mean);
  // A single shift would divide by 0; with the limit of 1 its deviation is 0 and
  // MIN_DENSITY_BANDWIDTH decides.
  const double sd = std::sqrt(squares / std::max(n - 1.0, 1.0));
  const double iqr = shifts[(3 * shifts.size()) / 4] - shifts[shifts.size() / 4];
  const double spread = iqr > 0.0 ? std::min(sd, iqr / 1.34) : sd;
  // Silverman's rule for a Gaussian kernel: a spread of 1.0 over 32 shifts gives 0.9 * 0.5 = 0.45.
  // The smaller of the two spreads keeps outliers from widening it.
  density.bandwidth = std::max(0.9 * spread * std::pow(n, -0.2), MIN_DENSITY_BANDWIDTH);
  density.shifts = std::move(shifts);
  return density;
}

double shift_density_at(const SHIFT_DENSITY& density, double shift) {
  if (density.shifts.empty()) return 1.0;
  const double h = density.bandwidth;
  // Only shifts within 8 bandwidths add more than e^-32 of a kernel's peak.
  const auto first = std::lower_bound(density.shifts.begin(), density.shifts.end(), shift - 8.0 * h);
  const auto last = std::upper_bound(density.shifts.begin(), density.shifts.end(), shift + 8.0 * h);
  double sum = 0.0;
  for (auto x = first; x != last; ++x) {
    const double z = (shift - *x) / h;
    sum += std::exp(-0.5 * z * z);
  }
  // Far from every shift the sum is 0; the floor keeps the result usable as a divisor or in a log.
  const double floor = 1e-300;
  return std::max(sum / (static_cast<double>(density.shifts.size()) * h * std::sqrt(2.0 * std::numbers::pi)), floor);
}

// One row with another offset is enough to refuse the column, and a column that no row names is
// refused too.
bool measures_own_residue(const CONNECTION_TABLE& connections, int table, int column) {
  bool named = false;
  for (int r = 1; r <= connections.n_connections; ++r) {
    for (const auto& [t, c, o] : {std::array{TABLE_A, COLUMN_A, OFFSET_A}, std::array{TABLE_B, COLUMN_B, OFFSET_B}}) {
      if (connections.rows(r, t) != table || connections.rows(r, c) != column) continue;
      if (connections.rows(r, o) != 0) return false;
      named = true;
    }
  }
  return named;
}

ResidueComposition sequence_composition(const std::string& sequence) {
  ResidueComposition composition{};
  int typed = 0;
  for (const char code : sequence) {
    const int type = residue_type_index(code);
    if (type < 0) continue;
    composition[static_cast<std::size_t>(type)] += 1.0;
    ++typed;
  }
  // Shares are taken over the typed letters only: of four letters with one untyped, a type seen
  // twice gets 2/3. Without any typed letter all types weigh the same.
  for (double& share : composition) share = typed > 0 ? share / typed : 1.0 / N_RESIDUE_TYPES;
  return composition;
}

namespace {

// log of a sum of exponentials, weighted, without overflow; -infinity when every weight is 0.
double log_weighted_sum(const std::array<double, N_RESIDUE_TYPES>& log_values, const ResidueComposition& weights) {
  double most = -std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < log_values.size(); ++k) {
    if (weights[k] > 0.0) most = std::max(most, log_values[k]);
  }
  // Taking out the largest weighted value keeps the sum from vanishing: -1000 and -1001 at weight
  // 0.5 each give -1000.38, while their plain exponentials are both 0 in a double.
  if (!std::isfinite(most)) return most;
  double sum = 0.0;
  for (std::size_t k = 0; k < log_values.size(); ++k) sum += weights[k] * std::exp(log_values[k] - most);
  return most + std::log(sum);
}

}  // namespace

std::vector<double> residue_type_terms(float ca, float cb, bool has_cb, const ResidueComposition& composition) {
  const bool ca_present = is_present(ca);
  const bool cb_present = has_cb && is_present(cb);
  // An empty result means that the peak says nothing about the type; callers then add no term.
  if (!ca_present && !cb_present) return {};
  const auto& statistics = residue_shift_statistics();
  std::array<double, N_RESIDUE_TYPES> log_ca{}, log_cb{};
  for (std::size_t k = 0; k < statistics.size(); ++k) {
    const RESIDUE_SHIFT_STATISTICS& type = statistics[k];
    // An absent CA gives every type the same 0 and so favours none.
    log_ca[k] = ca_present ? log_normal(ca, type.ca_mean, type.ca_sd) : 0.0;
    if (!has_cb) continue;
    if (cb_present) {
      // A type without a CB still gets a small flat density, so a stray CB shift does not rule it
      // out.
      log_cb[k] = type.has_cb ? std::log(1.0 - MISSING_CB_SHARE) + log_normal(cb, type.cb_mean, type.cb_sd)
                              : std::log(GLYCINE_CB_SHARE / GLYCINE_CB_RANGE);
    } else {
      // With a CB column in use, a missing CB is evidence as well and is not treated like an
      // absent CA.
      log_cb[k] = type.has_cb ? std::log(MISSING_CB_SHARE) : std::log(1.0 - GLYCINE_CB_SHARE);
    }
  }
  // The background: each shift on its own as the residues of the sequence make it, the density a
  // noise peak has whose shifts come from unrelated nuclei.
  const double log_background = log_weighted_sum(log_ca, composition) + log_weighted_sum(log_cb, composition);
  std::vector<double> terms;
  terms.reserve(statistics.size());
  for (std::size_t k = 0; k < statistics.size(); ++k) {
    // Above 1 the type fits better than the average residue of the sequence. The subtraction is
    // done on logs, since the densities themselves may be too small.
    const double ratio = std::isfinite(log_background) ? std::exp(log_ca[k] + log_cb[k] - log_background) : 0.0;
    // A ratio of 1 gives a term of exactly 0 whatever the outlier share; a ratio near 0 stops at
    // log(TYPE_OUTLIER_SHARE).
    terms.push_back(std::log((1.0 - TYPE_OUTLIER_SHARE) * ratio + TYPE_OUTLIER_SHARE));
  }
  return terms;
}

long long likelihood_peak_pairs(const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections) {
  long long pairs = 0;
  for (const RowPlan& plan : row_plans(connections)) {
    // Counts the pair entries make_row would fill, implied rows included, without building them.
    // One factor is widened first because 50000 times 50000 exceeds an int.
    pairs += static_cast<long long>(tables(plan.a.table).n_peaks) * tables(plan.b.table).n_peaks;
  }
  return pairs;
}

void BUILD_LIKELIHOOD_MODEL(const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                            const std::string& sequence, int n_residues, int n_tables,
                            const LIKELIHOOD_SETTINGS& settings, LIKELIHOOD_MODEL& model) {
  // Starts from an empty model, since rows are appended below and those of an earlier build would
  // stay.
  model = LIKELIHOOD_MODEL{};
  model.n_residues = n_residues;
  model.n_tables = n_tables;
  model.occurrence = estimate_peak_occurrence(tables, connections, n_residues, n_tables, settings.observed_share);
  model.placed = Array<Matrix<int>>(n_tables);
  for (int t = 1; t <= n_tables; ++t) {
    model.placed(t) = placed_terms(tables, connections, t, sequence, n_residues, settings,
                                   model.occurrence[static_cast<std::size_t>(t - 1)]);
  }
  // The rows seen from each table: a row joining two tables, or two cells of one table, has a
  // side in each; a row joining two columns of one cell has one.
  Array<std::vector<ROW_SIDE>> sides(n_tables);
  for (const RowPlan& plan : row_plans(connections)) {
    LIKELIHOOD_ROW row = make_row(tables, plan);
    // Sides refer to rows by index, not by address, because the vector may move its elements while
    // it grows.
    const int index = static_cast<int>(model.rows.size());
    const bool same_table = row.table_a == row.table_b;
    const bool same_cell = same_table && row.offset_a == row.offset_b;
    sides(row.table_a).push_back({index, true, same_cell});
    if (!same_cell) sides(row.table_b).push_back({index, false, false});
    model.rows.push_back(std::move(row));
  }
  // Reads model.rows through the sides, so it has to come after the last row is added.
  build_slots(tables, sides, model);
  model.lone_types = lone_type_terms(tables, connections, sequence, n_residues, n_tables, settings);
}

long long LIKELIHOOD_FULL(const LIKELIHOOD_MODEL& model, const Matrix<int>& peaks) {
  const int n = model.n_residues;
  long long total = 0;
  for (int t = 1; t <= model.n_tables; ++t) {
    for (int r = 1; r <= n; ++r) {
      const int p = peaks(r, t);
      if (p != 0) total += model.placed(t)(p, r);
    }
  }
  for (const LIKELIHOOD_ROW& row : model.rows) {
    // Every nucleus residue k the row speaks of: the a cell at k - offset_a, the b cell at
    // k - offset_b.
    const int first = 1 + std::min(row.offset_a, row.offset_b);
    // The range takes in each k that some cell can claim: offsets 0 and -1 with n = 100 give 0 to
    // 100, and at k = 0 the b cell at residue 1 pays its outside term.
    const int last = n + std::max(row.offset_a, row.offset_b);
    for (int k = first; k <= last; ++k) {
      const int i = k - row.offset_a;
      const int j = k - row.offset_b;
      // A cell outside the sequence is read as holding no peak.
      const int p = inside(i, n) ? peaks(i, row.table_a) : 0;
      const int q = inside(j, n) ? peaks(j, row.table_b) : 0;
      if (inside(k, n)) {
        if (inside(i, n) && inside(j, n)) total += pair_value(row, p, q);
      } else {
        total += outside_value(row.outside_a, p) + outside_value(row.outside_b, q);
      }
    }
  }
  for (const LIKELIHOOD_LONE_TYPE& lone : model.lone_types) {
    for (int j = 1; j <= n; ++j) {
      const int k = j + lone.step;
      if (inside(k, n) && peaks(k, lone.partner_table) == 0) total += lone_value(lone, peaks(j, lone.table), j);
    }
  }
  return total;
}

// The changed cell is never read from W, only its partners are, so W may hold the old or the new
// entry there. Both peak numbers index the tables directly and have to be 0 or a peak of this
// table.
long long LIKELIHOOD_CELL_CHANGE(const LIKELIHOOD_MODEL& model, const Matrix<int>& W, int residue, int table,
                                 int old_peak, int new_peak) {
  const Matrix<int>& placed = model.placed(table);
  long long change = (new_peak != 0 ? placed(new_peak, residue) : 0) - (old_peak != 0 ? placed(old_peak, residue) : 0);
  const std::size_t w_rows = static_cast<std::size_t>(W.rows());
  const int* w = W.values().data();
  for (const LIKELIHOOD_SLOT& slot : model.slots(table)) {
    if (residue >= slot.first && residue <= slot.last) {
      // Reads the matrix storage directly, table after table with the residues of one table side
      // by side. The slot's range guarantees that the partner residue exists.
      const int partner = w[static_cast<std::size_t>(slot.partner_table - 1) * w_rows +
                            static_cast<std::size_t>(residue + slot.partner_step - 1)];
      // An empty partner selects the first run, which is all zeros, so the slot then adds nothing.
      const int* column = slot.terms.data() + static_cast<std::size_t>(partner) * static_cast<std::size_t>(slot.stride);
      change += column[new_peak] - column[old_peak];
    } else {
      for (const ROW_SIDE& side : slot.sides) change += side_change(model, side, W, residue, old_peak, new_peak);
    }
  }
  for (const ROW_SIDE& side : model.same_cell_sides(table)) {
    change += side_change(model, side, W, residue, old_peak, new_peak);
  }
  // All lone terms are visited, because a table can take part both as the measuring one and as the
  // partner; those it has no part in return 0.
  for (const LIKELIHOOD_LONE_TYPE& lone : model.lone_types) {
    change += lone_type_change(lone, model.n_residues, W, residue, table, old_peak, new_peak);
  }
  return change;
}

}  // namespace orvelle
