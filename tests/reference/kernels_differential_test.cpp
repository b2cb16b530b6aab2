// The optimised kernels against their straightforward versions on thousands of random inputs.
#include <gtest/gtest.h>

#include <random>

#include "model/evaluation.hpp"
#include "selection/pareto.hpp"
#include "tests/model/random_model.hpp"
#include "tests/reference/reference_kernels.hpp"

namespace orvelle {
namespace {

// Random models of both kinds: rows between two tables, and rows that may join a table with
// itself. Shifts include absent ones, exactly 1000, zero and negative values; offsets put
// partners outside the sequence at its ends.
test::Model model_for(std::mt19937& rng, int round) {
  test::RandomModelShape shape;
  shape.distinct_tables = round % 2 == 0;
  shape.max_residues = 1 + round % 9;
  shape.max_tables = 1 + round % 4;
  shape.max_columns = 1 + round % 3;
  shape.max_connections = 1 + round % 8;
  return test::random_model(rng, shape);
}

TEST(KernelsAgainstReference, PeakScoringOfEveryCellAndValue) {
  std::mt19937 rng(20261218);
  for (int round = 0; round < 3000; ++round) {
    const test::Model model = model_for(rng, round);
    const ASSIGNMENT individual = test::random_individual(model, rng, 0.7);
    for (int r = 1; r <= model.n_residues; ++r) {
      for (int t = 1; t <= model.n_tables; ++t) {
        for (int p = 0; p <= model.tables(t).n_peaks; ++p) {
          int g, b, e, rg, rb, re;
          EVALUATE_PEAK_RSD(individual.peaks, model.tables, model.connections, model.n_tables, model.n_residues,
                            model.connections.n_connections, t, r, p, g, b, e);
          reference::EVALUATE_PEAK_RSD(individual.peaks, model.tables, model.connections, model.n_tables,
                                       model.n_residues, model.connections.n_connections, t, r, p, rg, rb, re);
          ASSERT_EQ(g, rg) << "round " << round << " cell " << r << "," << t << " peak " << p;
          ASSERT_EQ(b, rb) << "round " << round << " cell " << r << "," << t << " peak " << p;
          ASSERT_EQ(e, re) << "round " << round << " cell " << r << "," << t << " peak " << p;
        }
      }
    }
  }
}

TEST(KernelsAgainstReference, CellChangeIsTheDifferenceOfTwoScorings) {
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    const test::Model model = model_for(rng, round);
    const ASSIGNMENT individual = test::random_individual(model, rng, 0.7);
    const int r = test::detail::uniform(rng, 1, model.n_residues);
    const int t = test::detail::uniform(rng, 1, model.n_tables);
    const int old_peak = individual.peaks(r, t);
    const int new_peak = test::detail::uniform(rng, 0, model.tables(t).n_peaks);
    test::Counts change;
    ADD_CELL_CHANGE(individual.peaks, model.tables, model.connections, model.n_tables, model.n_residues, t, r,
                    old_peak, new_peak, change.Ng, change.Nb, change.Ne, change.Nu);
    int g1, b1, e1, g0, b0, e0;
    reference::EVALUATE_PEAK_RSD(individual.peaks, model.tables, model.connections, model.n_tables, model.n_residues,
                                 model.connections.n_connections, t, r, new_peak, g1, b1, e1);
    reference::EVALUATE_PEAK_RSD(individual.peaks, model.tables, model.connections, model.n_tables, model.n_residues,
                                 model.connections.n_connections, t, r, old_peak, g0, b0, e0);
    const test::Counts expected{g1 - g0, b1 - b0, e1 - e0, (new_peak != 0) - (old_peak != 0)};
    ASSERT_EQ(change, expected) << "round " << round;
  }
}

TEST(KernelsAgainstReference, FullEvaluation) {
  std::mt19937 rng(11);
  for (int round = 0; round < 3000; ++round) {
    const test::Model model = model_for(rng, round);
    const ASSIGNMENT individual = test::random_individual(model, rng, 0.8);
    test::Counts fast, slow;
    EVALUATE_IDV(individual.peaks, model.tables, model.connections, model.n_tables, model.n_residues,
                 model.connections.n_connections, fast.Ng, fast.Nb, fast.Ne, fast.Nu);
    reference::EVALUATE_IDV(individual.peaks, model.tables, model.connections, model.n_tables, model.n_residues,
                            model.connections.n_connections, slow.Ng, slow.Nb, slow.Ne, slow.Nu);
    ASSERT_EQ(fast, slow) << "round " << round;
  }
}

TEST(KernelsAgainstReference, ScoringWithoutIndexGivesTheSameCounts) {
  std::mt19937 rng(13);
  for (int round = 0; round < 500; ++round) {
    const test::Model model = model_for(rng, round);
    CONNECTION_TABLE plain;
    plain.n_connections = model.connections.n_connections;
    plain.rows = model.connections.rows;
    const ASSIGNMENT individual = test::random_individual(model, rng, 0.8);
    test::Counts with_index, without_index;
    EVALUATE_IDV(individual.peaks, model.tables, model.connections, model.n_tables, model.n_residues,
                 model.connections.n_connections, with_index.Ng, with_index.Nb, with_index.Ne, with_index.Nu);
    EVALUATE_IDV(individual.peaks, model.tables, plain, model.n_tables, model.n_residues, plain.n_connections,
                 without_index.Ng, without_index.Nb, without_index.Ne, without_index.Nu);
    ASSERT_EQ(with_index, without_index) << "round " << round;
  }
}

// Objective rows on a small grid of values, so that ties, equal rows and long chains all occur;
// now and then a negative zero or a NaN.
Matrix<float> random_objectives(std::mt19937& rng, int n, int n_objectives) {
  Matrix<float> rows(n, n_objectives);
  const int spread = test::detail::uniform(rng, 1, 6);
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= n_objectives; ++k) {
      const int pick = test::detail::uniform(rng, 0, 60);
      rows(i, k) = pick == 0 ? -0.0f : static_cast<float>(test::detail::uniform(rng, -spread, spread));
      if (pick == 1 && test::detail::chance(rng, 0.2)) rows(i, k) = std::numeric_limits<float>::quiet_NaN();
    }
  }
  return rows;
}

void expect_same_fronts(int n, const Array<int>& size, const Array<int>& members, int fronts,
                        const Array<int>& ref_size, const Array<int>& ref_members, int ref_fronts, int round) {
  ASSERT_EQ(fronts, ref_fronts) << "round " << round;
  for (int i = 1; i <= n; ++i) {
    ASSERT_EQ(size(i), ref_size(i)) << "round " << round << " front " << i;
    ASSERT_EQ(members(i), ref_members(i)) << "round " << round << " position " << i;
  }
}

TEST(KernelsAgainstReference, ParetoFrontsAndMemberOrder) {
  std::mt19937 rng(17);
  for (int round = 0; round < 4000; ++round) {
    const int n = test::detail::uniform(rng, 0, 60);
    const int n_objectives = test::detail::uniform(rng, 0, 4);
    const Matrix<float> rows = random_objectives(rng, n, n_objectives);
    Array<int> size(n, -1), members(n, -1), ref_size(n, -1), ref_members(n, -1);
    int fronts = -1, ref_fronts = -1;
    PARETO(rows, n_objectives, n, size, members, fronts);
    reference::PARETO(rows, n_objectives, n, ref_size, ref_members, ref_fronts);
    expect_same_fronts(n, size, members, fronts, ref_size, ref_members, ref_fronts, round);
  }
}

TEST(KernelsAgainstReference, RestrictedParetoFrontsAndMemberOrder) {
  std::mt19937 rng(19);
  for (int round = 0; round < 4000; ++round) {
    const int n = test::detail::uniform(rng, 0, 60);
    const int n_objectives = test::detail::uniform(rng, 0, 3);
    const Matrix<float> rows = random_objectives(rng, n, n_objectives);
    Array<int> restriction(n);
    const int levels = test::detail::uniform(rng, 1, 5);
    for (int i = 1; i <= n; ++i) restriction(i) = test::detail::uniform(rng, 0, levels);
    Array<int> size(n, -1), members(n, -1), ref_size(n, -1), ref_members(n, -1);
    int fronts = -1, ref_fronts = -1;
    PARETO_RSTR(rows, restriction, n_objectives, n, size, members, fronts);
    reference::PARETO_RSTR(rows, restriction, n_objectives, n, ref_size, ref_members, ref_fronts);
    expect_same_fronts(n, size, members, fronts, ref_size, ref_members, ref_fronts, round);
  }
}

}  // namespace
}  // namespace orvelle
