#include "model/evaluation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "tests/support/random_model.hpp"

namespace orvelle {
namespace {

using test::ConnectionRow;
using test::Counts;
using test::Placed;

struct Rsd {
  int good = 0, bad = 0, edge = 0;
  friend bool operator==(const Rsd&, const Rsd&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Rsd& r) {
    return out << "{good " << r.good << ", bad " << r.bad << ", edge " << r.edge << "}";
  }
};

Rsd score_cell(const Matrix<int>& W, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
               int table, int residue, int peak) {
  const Counts counts = EVALUATE_PEAK_RSD(W, tables, connections, tables.size(), W.rows(), connections.n_connections,
                                          table, residue, peak);
  return {counts.Ng, counts.Nb, counts.Ne};
}

// Two tables of two columns: column 2 of table 1 holds a nucleus of the peak's own residue,
// column 2 of table 2 the same nucleus of the residue before (row 1, 2, 2, 2, 0, -1).
Array<SPECTRUM_TABLE> example_tables() {
  Array<SPECTRUM_TABLE> tables(2);
  tables(1) = test::make_table({{10.0f, 55.0f}}, {{0.1f, 0.3f}}, {1});
  tables(2) = test::make_table({{10.05f, 55.2f}, {20.0f, 55.2f}}, {{0.1f, 0.3f}, {0.1f, 0.3f}}, {1, 1});
  return tables;
}

TEST(EvaluatePeakRsd, WorkedExample) {
  const Array<SPECTRUM_TABLE> tables = example_tables();
  const CONNECTION_TABLE rows = test::make_connections({{1, 2, 2, 2, 0, -1}});
  // Shifts 55.0 and 55.2 with tolerances 0.3: U = 0.04 < V = 0.18, a good pair, seen from either
  // side; a table-1 peak at i has its partner at i + 1 of table 2.
  Matrix<int> W = test::make_individual(3, 2, {{2, 2, 1}}).peaks;
  EXPECT_EQ(score_cell(W, tables, rows, 1, 1, 1), (Rsd{1, 0, 0}));
  EXPECT_EQ(score_cell(W, tables, rows, 1, 3, 1), (Rsd{0, 0, 0})) << "last residue: partner and nucleus";
  W = test::make_individual(3, 2, {{1, 1, 1}}).peaks;
  EXPECT_EQ(score_cell(W, tables, rows, 2, 2, 1), (Rsd{1, 0, 0}));
  EXPECT_EQ(score_cell(W, tables, rows, 2, 3, 1), (Rsd{0, 0, 1})) << "partner at residue 2 is empty";
  // A table-2 peak at residue 1 measures residue 0, which does not exist.
  EXPECT_EQ(score_cell(W, tables, rows, 2, 1, 1), (Rsd{0, 1, 0}));
}

// Tables for the edge cases, n_residues = 3.
//   table 1: p1 (10.0 +-0.1, 50.0 +-0.1), p2 (absent, 50.0 +-0.1), p3 (20.0 +-0, 0.0 +-0),
//            p4 (1000.0 +-0, -5.0 +-0)
//   table 2: p1 (10.05 +-0.1, 60.0 +-0.1), p2 (20.0 +-0, 50.02 +-0.1), p3 (20.1 +-0.2, absent),
//            p4 (10.08 +-0, absent)
//   table 3: p1, in no row of most cases
Array<SPECTRUM_TABLE> edge_tables() {
  Array<SPECTRUM_TABLE> tables(3);
  tables(1) = test::make_table({{10.0f, 50.0f}, {1000.5f, 50.0f}, {20.0f, 0.0f}, {1000.0f, -5.0f}},
                               {{0.1f, 0.1f}, {0.1f, 0.1f}, {0.0f, 0.0f}, {0.0f, 0.0f}}, {1, 1, 1, 1});
  tables(2) = test::make_table({{10.05f, 60.0f}, {20.0f, 50.02f}, {20.1f, 1000.5f}, {10.08f, 1000.5f}},
                               {{0.1f, 0.1f}, {0.0f, 0.1f}, {0.2f, 0.1f}, {0.0f, 0.1f}}, {1, 1, 1, 1});
  tables(3) = test::make_table({{30.0f, 30.0f}}, {{0.1f, 0.1f}}, {1});
  return tables;
}

struct RsdCase {
  const char* name;
  std::vector<ConnectionRow> rows;
  std::vector<Placed> W;
  int table, residue, peak;
  Rsd expected;
  friend void PrintTo(const RsdCase& c, std::ostream* out) { *out << c.name; }
};

class EvaluatePeakRsdEdges : public ::testing::TestWithParam<RsdCase> {};

TEST_P(EvaluatePeakRsdEdges, Counts) {
  const RsdCase& c = GetParam();
  const Array<SPECTRUM_TABLE> tables = edge_tables();
  const Matrix<int> W = test::make_individual(3, 3, c.W).peaks;
  EXPECT_EQ(score_cell(W, tables, test::make_connections(c.rows), c.table, c.residue, c.peak), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EvaluatePeakRsdEdges,
    ::testing::Values(
        RsdCase{"table_in_no_row", {{1, 2, 1, 1, 0, 0}}, {{2, 2, 1}}, 3, 2, 1, {0, 0, 0}},
        RsdCase{"null_cell_empty_partners", {{1, 2, 1, 1, 0, 0}, {1, 2, 2, 2, 0, -1}}, {}, 1, 2, 0, {0, 0, 0}},
        RsdCase{"null_cell_placed_partner_is_edge", {{1, 2, 1, 1, 0, 0}}, {{2, 2, 1}}, 1, 2, 0, {0, 0, 1}},
        // Slots (2, 1), (2, 2), (2, 3) and (3, 2); three rows lead to (2, 2), one of them with
        // table 1 on the b side; the table 3 - table 2 row is not relevant.
        RsdCase{"one_edge_per_slot",
                {{1, 2, 1, 1, 0, 0},
                 {1, 2, 2, 2, 0, 0},
                 {2, 1, 1, 1, 0, 0},
                 {1, 2, 1, 1, 0, -1},
                 {1, 2, 1, 1, -1, 0},
                 {1, 3, 1, 1, 0, 0},
                 {3, 2, 1, 1, 0, 0}},
                {},
                1, 2, 1, {0, 0, 4}},
        RsdCase{"absent_own_shift_gives_no_edge", {{1, 2, 1, 1, 0, 0}, {1, 2, 2, 2, 0, -1}}, {}, 1, 2, 2, {0, 0, 1}},
        RsdCase{"one_row_agrees_one_disagrees", {{1, 2, 1, 1, 0, 0}, {1, 2, 2, 2, 0, 0}}, {{2, 2, 1}}, 1, 2, 1,
                {1, 1, 0}},
        RsdCase{"two_agreeing_rows_one_good", {{1, 2, 1, 1, 0, 0}, {2, 1, 1, 1, 0, 0}}, {{2, 2, 1}}, 1, 2, 1,
                {1, 0, 0}},
        RsdCase{"absent_own_shift_skips_placed_partner", {{1, 2, 1, 1, 0, 0}}, {{2, 2, 1}}, 1, 2, 2, {0, 0, 0}},
        RsdCase{"absent_partner_shift_skips_row", {{1, 2, 1, 1, 0, 0}}, {{2, 1, 2}}, 2, 2, 1, {0, 0, 0}},
        RsdCase{"equal_shifts_zero_tolerances_bad", {{1, 2, 1, 1, 0, 0}}, {{2, 2, 2}}, 1, 2, 3, {0, 1, 0}},
        // Only one side has a tolerance: U = 0.01 < V = 0.04, and U = 0.0064 < V = 0.01.
        RsdCase{"tolerance_of_the_b_side_only", {{1, 2, 1, 1, 0, 0}}, {{2, 2, 3}}, 1, 2, 3, {1, 0, 0}},
        RsdCase{"tolerance_of_the_a_side_only", {{1, 2, 1, 1, 0, 0}}, {{2, 2, 4}}, 1, 2, 1, {1, 0, 0}},
        RsdCase{"shift_of_exactly_1000_compared", {{1, 2, 1, 1, 0, 0}}, {{2, 2, 1}}, 1, 2, 4, {0, 1, 0}},
        // Used as the b side the row would compare with residue 1 and add a bad.
        RsdCase{"self_table_row_a_side_only", {{1, 1, 1, 2, 0, -1}}, {{1, 1, 1}}, 1, 2, 1, {0, 0, 1}},
        RsdCase{"self_table_d0_reads_the_cell", {{1, 1, 1, 2, 0, 0}}, {{2, 1, 3}}, 1, 2, 1, {0, 1, 0}},
        RsdCase{"outside_b_side_nucleus_outside", {{1, 2, 1, 1, 0, -1}}, {}, 2, 1, 1, {0, 1, 0}},
        RsdCase{"outside_a_side_nucleus_outside", {{1, 2, 1, 1, 1, 0}}, {}, 1, 3, 1, {0, 1, 0}},
        RsdCase{"outside_nucleus_inside", {{1, 2, 1, 1, 0, -1}}, {}, 1, 3, 1, {0, 0, 0}},
        RsdCase{"outside_shift_zero", {{1, 2, 2, 2, 1, 0}}, {}, 1, 3, 3, {0, 0, 0}},
        RsdCase{"outside_shift_negative", {{1, 2, 2, 2, 1, 0}}, {}, 1, 3, 4, {0, 0, 0}},
        RsdCase{"outside_shift_exactly_1000", {{1, 2, 1, 1, 1, 0}}, {}, 1, 3, 4, {0, 0, 0}},
        RsdCase{"outside_shift_absent", {{1, 2, 1, 1, 1, 0}}, {}, 1, 3, 2, {0, 0, 0}},
        RsdCase{"outside_null_cell", {{1, 2, 1, 1, 1, 0}}, {}, 1, 3, 0, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<RsdCase>& info) { return std::string(info.param.name); });

Counts evaluate_idv(const Matrix<int>& P, const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& rows) {
  Counts c;
  c = EVALUATE_IDV(P, tables, rows, tables.size(), P.rows(), rows.n_connections);
  return c;
}

struct IdvCase {
  const char* name;
  std::vector<ConnectionRow> rows;
  std::vector<Placed> P;
  Counts expected;
  friend void PrintTo(const IdvCase& c, std::ostream* out) { *out << c.name; }
};

class EvaluateIdvEdges : public ::testing::TestWithParam<IdvCase> {};

TEST_P(EvaluateIdvEdges, Counts) {
  const IdvCase& c = GetParam();
  EXPECT_EQ(evaluate_idv(test::make_individual(3, 2, c.P).peaks, example_tables(), test::make_connections(c.rows)),
            c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EvaluateIdvEdges,
    ::testing::Values(
        IdvCase{"all_zero", {{1, 2, 2, 2, 0, -1}, {1, 2, 1, 1, 0, 0}}, {}, {0, 0, 0, 0}},
        IdvCase{"single_peak_one_edge_per_slot", {{1, 2, 2, 2, 0, -1}, {1, 2, 1, 1, 0, 0}}, {{2, 1, 1}},
                {0, 0, 2, 1}},
        // The pair settles when its later cell is scanned: the table-1 cell here ...
        IdvCase{"agreeing_pair_table_1_cell_first", {{1, 2, 2, 2, 0, -1}}, {{1, 1, 1}, {2, 2, 1}}, {1, 0, 0, 2}},
        // ... and the table-2 cell here (its residue comes first).
        IdvCase{"agreeing_pair_table_2_cell_first", {{1, 2, 2, 2, -1, 0}}, {{2, 1, 1}, {1, 2, 1}}, {1, 0, 0, 2}},
        IdvCase{"pair_agrees_in_one_column_only", {{1, 2, 1, 1, 0, 0}, {1, 2, 2, 2, 0, 0}}, {{2, 1, 1}, {2, 2, 2}},
                {1, 1, 0, 2}},
        IdvCase{"peak_claiming_a_missing_residue", {{1, 2, 2, 2, 0, -1}}, {{1, 2, 2}}, {0, 1, 0, 1}},
        IdvCase{"unconnected_peaks_only_used", {}, {{1, 1, 1}, {3, 2, 2}}, {0, 0, 0, 2}}),
    [](const ::testing::TestParamInfo<IdvCase>& info) { return std::string(info.param.name); });

Matrix<int> random_matrix(const test::Model& model, std::mt19937& rng) {
  Matrix<int> m(model.n_residues, model.n_tables);
  for (int t = 1; t <= model.n_tables; ++t) {
    for (int r = 1; r <= model.n_residues; ++r) {
      if (std::uniform_int_distribution<int>(0, 9)(rng) < 4) continue;
      m(r, t) = std::uniform_int_distribution<int>(1, model.tables(t).n_peaks)(rng);
    }
  }
  return m;
}

// Changes `from` into `to` cell by cell in a random order, adding each change as the operators
// do, and returns the counts reached from `start`.
Counts build_by_changes(const test::Model& model, Matrix<int> from, const Matrix<int>& to, Counts start,
                        std::mt19937& rng) {
  std::vector<std::pair<int, int>> cells;
  for (int r = 1; r <= model.n_residues; ++r) {
    for (int t = 1; t <= model.n_tables; ++t) cells.emplace_back(r, t);
  }
  std::shuffle(cells.begin(), cells.end(), rng);
  for (const auto& [r, t] : cells) {
    ADD_CELL_CHANGE(from, model.tables, model.connections, model.n_tables, model.n_residues, t, r, from(r, t), to(r, t),
                    start);
    from(r, t) = to(r, t);
  }
  return start;
}

TEST(EvaluateIdv, EqualsTheSumOfCellChangesInAnyOrder) {
  std::mt19937 rng(20240611);
  for (int iteration = 0; iteration < 300; ++iteration) {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    const test::Model model = test::random_model(rng);
    const Matrix<int> P = random_matrix(model, rng);
    const Counts full = test::evaluate(model, P);
    const Matrix<int> empty(model.n_residues, model.n_tables);
    ASSERT_EQ(build_by_changes(model, empty, P, Counts{}, rng), full) << "built from an empty matrix";
    const Matrix<int> Q = random_matrix(model, rng);
    ASSERT_EQ(build_by_changes(model, Q, P, test::evaluate(model, Q), rng), full) << "changed from another matrix";
  }
}

}  // namespace
}  // namespace orvelle

namespace orvelle {
namespace {

// Tables whose outcomes would pass the memory bound are scored from the shifts, with the same
// counts.
TEST(EvaluateIdv, ScoresFromTheShiftsWhenTheOutcomesWouldBeTooLarge) {
  std::mt19937 rng(20251219);
  for (int iteration = 0; iteration < 200; ++iteration) {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    test::Model model = test::random_model(rng);
    INDEX_PEAK_OUTCOMES(model.connections, model.tables);
    ASSERT_EQ(model.connections.outcome_tables, &model.tables);
    const Matrix<int> P = random_matrix(model, rng);
    const Counts with_outcomes = test::evaluate(model, P);
    INDEX_CONNECTION_TABLE(model.connections);
    INDEX_PEAK_OUTCOMES(model.connections, model.tables, 0);
    ASSERT_EQ(model.connections.outcome_tables, nullptr);
    ASSERT_EQ(test::evaluate(model, P), with_outcomes);
  }
}

}  // namespace
}  // namespace orvelle
