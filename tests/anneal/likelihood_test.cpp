#include "anneal/likelihood.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "anneal/replica_search.hpp"
#include "anneal/shift_statistics.hpp"
#include "input/candidates.hpp"
#include "tests/anneal/anneal_fixture.hpp"

namespace orvelle {
namespace {

using anneal_testing::residues_right;
using anneal_testing::sweep_settings;
using anneal_testing::synthetic_protein;

char most_probable_type(const std::vector<double>& log_probabilities) {
  const auto best = std::max_element(log_probabilities.begin(), log_probabilities.end());
  return residue_shift_statistics()[static_cast<std::size_t>(best - log_probabilities.begin())].code;
}

// Typical shifts favour their type; a CA alone is judged against the CA density of the sequence's
// residues, so that over the composition the ratios average to one; CA and CB of unrelated
// residues (a noise peak's) favour no type.
TEST(LikelihoodResidueTypes, TypicalShiftsPointAtTheirTypeAgainstTheSequencesShifts) {
  const ResidueComposition even = sequence_composition("ARNDCQEGHILKMFPSTWYV");
  struct Case {
    float ca, cb;
    bool has_cb;
    char type;
  };
  for (const Case& c : {Case{45.3f, 9999.0f, true, 'G'}, Case{53.0f, 19.0f, true, 'A'},
                        Case{58.6f, 63.8f, true, 'S'}, Case{62.2f, 69.8f, true, 'T'},
                        Case{45.3f, 0.0f, false, 'G'}}) {
    const std::vector<double> terms = residue_type_terms(c.ca, c.cb, c.has_cb, even);
    ASSERT_EQ(terms.size(), static_cast<std::size_t>(N_RESIDUE_TYPES));
    EXPECT_EQ(most_probable_type(terms), c.type) << c.ca << " " << c.cb;
    EXPECT_GT(terms[static_cast<std::size_t>(residue_type_index(c.type))], std::log(5.0)) << c.ca << " " << c.cb;
  }
  for (const std::string& sequence : {std::string("ARNDCQEGHILKMFPSTWYV"), std::string("GGGAKLLS")}) {
    const ResidueComposition composition = sequence_composition(sequence);
    for (const float ca : {45.0f, 56.0f, 63.0f}) {
      const std::vector<double> terms = residue_type_terms(ca, 9999.0f, false, composition);
      double mean = 0.0;
      for (int k = 0; k < N_RESIDUE_TYPES; ++k) mean += composition[static_cast<std::size_t>(k)] * std::exp(terms[static_cast<std::size_t>(k)]);
      EXPECT_NEAR(mean, 1.0, 1e-9) << sequence << " CA " << ca;
    }
  }
  // A CB shift rules glycine out, a missing one makes it likely; an alanine CB beside a threonine CA
  // fits no type better than the noise does.
  const std::size_t glycine = static_cast<std::size_t>(residue_type_index('G'));
  EXPECT_LT(residue_type_terms(48.0f, 30.0f, true, even)[glycine], std::log(0.1));
  EXPECT_GT(residue_type_terms(48.0f, 9999.0f, true, even)[glycine], std::log(5.0));
  const std::vector<double> mixed = residue_type_terms(66.0f, 19.0f, true, even);
  EXPECT_LT(*std::max_element(mixed.begin(), mixed.end()), std::log(2.0));
  EXPECT_TRUE(residue_type_terms(9999.0f, 9999.0f, true, even).empty());
}

TEST(LikelihoodResidueTypes, OwnColumnsAreThoseEveryRowGivesOffsetZero) {
  const CONNECTION_TABLE connections =
      test::make_connections({{1, 2, 1, 1, 0, 0}, {1, 2, 3, 3, 0, -1}, {1, 3, 4, 2, 0, 0}, {2, 3, 4, 3, 1, 0}});
  struct Case {
    int table, column;
    bool own;
  };
  for (const Case& c : {Case{1, 1, true}, Case{1, 3, true}, Case{2, 3, false}, Case{1, 2, false},
                        Case{2, 4, false}, Case{3, 3, true}, Case{3, 2, true}}) {
    EXPECT_EQ(measures_own_residue(connections, c.table, c.column), c.own) << c.table << ":" << c.column;
  }
}

TEST(LikelihoodDensity, IntegratesToOneAndCoversItsRange) {
  std::vector<double> differences;
  for (int k = -500; k <= 500; ++k) differences.push_back(0.01 * k * std::abs(k) / 50.0);
  const DIFFERENCE_DENSITY density = make_difference_density(differences);
  double integral = 0.0;
  for (const double value : density.density) integral += value * density.width;
  EXPECT_NEAR(integral, 1.0, 1e-9);
  EXPECT_GT(density_at(density, 0.0), density_at(density, 40.0));
  EXPECT_EQ(density_at(density, -1e6), density.density.front());
  EXPECT_EQ(density_at(density, 1e6), density.density.back());
}


// The synthetic protein with a proline at `proline` whose labels never name it, so that no peak is
// a candidate there.
anneal_testing::SyntheticProtein protein_with_proline(int n, int proline, unsigned seed) {
  auto protein = synthetic_protein(n, seed);
  protein.sequence[static_cast<std::size_t>(proline - 1)] = 'P';
  BUILD_CANDIDATE_TABLES(protein.sequence, n, protein.model.tables);
  return protein;
}

LIKELIHOOD_MODEL model_of(const anneal_testing::SyntheticProtein& protein, double type_weight,
                          double observed_share = 0.0) {
  LIKELIHOOD_SETTINGS settings;
  settings.type_weight = type_weight;
  settings.observed_share = observed_share;
  settings.ca_column = {3, 0};
  settings.cb_column = {4, 0};
  LIKELIHOOD_MODEL model;
  BUILD_LIKELIHOOD_MODEL(protein.model.tables, protein.model.connections, protein.sequence, protein.model.n_residues,
                         protein.model.n_tables, settings, model);
  return model;
}

// A peak alone in the matrix earns its occurrence term where its cell can hold a peak, whatever
// its partner cells are (both chain ends alike, and beside the proline); where the cell cannot,
// it earns nothing and pays log e for each shift it claims outside the sequence.
TEST(LikelihoodOccurrence, CellsThatCannotHoldAPeakAreNeitherObservedNorMissing) {
  const int n = 12, proline = 6;
  const auto protein = protein_with_proline(n, proline, 5u);
  const LIKELIHOOD_MODEL model = model_of(protein, 0.0);
  const int occurrence = static_cast<int>(std::llround(model.occurrence[0].placed_term() / LIKELIHOOD_UNIT));
  const int outside = static_cast<int>(std::llround(std::log(OUTLIER_SHARE) / LIKELIHOOD_UNIT));
  struct Case {
    int table, residue;
    bool can_hold;
    long long alone;  // the value with the cell's true peak alone in the matrix, in LIKELIHOOD_UNIT
  };
  const int sequential_occurrence =
      static_cast<int>(std::llround(model.occurrence[1].placed_term() / LIKELIHOOD_UNIT));
  for (const Case& c : {Case{1, 1, true, occurrence}, Case{1, n, true, occurrence}, Case{1, proline - 1, true, occurrence},
                        Case{2, n, true, sequential_occurrence}, Case{2, proline + 1, true, sequential_occurrence},
                        Case{2, 1, false, 2LL * outside}, Case{1, proline, false, 0}, Case{2, proline, false, 0}}) {
    EXPECT_EQ(can_hold_peak(protein.model.tables, protein.model.connections, n, c.table, c.residue), c.can_hold)
        << "table " << c.table << " residue " << c.residue;
    // Residue 1 has no true sequential peak: the peak of residue 2 stands in for it.
    const int peak = protein.truth(c.residue, c.table) != 0 ? protein.truth(c.residue, c.table) : protein.truth(2, 2);
    Matrix<int> alone(n, 2);
    alone(c.residue, c.table) = peak;
    EXPECT_EQ(LIKELIHOOD_FULL(model, alone), c.alone) << "table " << c.table << " residue " << c.residue;
  }
  EXPECT_EQ(model.occurrence[0].expected, n - 1);
  EXPECT_EQ(model.occurrence[1].expected, n - 2);
}

// The estimated observed share falls as peaks go missing and the noise count follows the noise
// peaks added; a given share is taken as it is. The synthetic partners' shifts agree exactly, so
// the estimate is the true share over WINDOW_SHARE (the share of true partners a window keeps
// when a tolerance is two standard deviations). Wide tolerances let many peaks without a partner
// agree with some peak by chance; those agreements are not counted as observed peaks.
TEST(LikelihoodOccurrence, EstimatesFollowMissingAndNoisePeaks) {
  struct Case {
    int missing, noise;  // peaks of each table left out, noise peaks added to each
    double given;
    float tolerance = 0.05f;
  };
  const int n = 60;
  for (const Case& c : {Case{0, 0, 0.0}, Case{12, 0, 0.0}, Case{12, 10, 0.0}, Case{0, 10, 0.0}, Case{12, 10, 0.7},
                        Case{12, 10, 0.0, 0.3f}, Case{6, 20, 0.0, 0.3f}}) {
    auto protein = synthetic_protein(n, 9u);
    std::mt19937 rng(31u);
    std::uniform_real_distribution<float> h(7.0f, 9.5f), n15(105.0f, 130.0f), carbon(18.0f, 65.0f);
    for (int t = 1; t <= 2; ++t) {
      // The first `missing` peaks leave; the noise peaks, with random shifts, come last.
      const SPECTRUM_TABLE& old = protein.model.tables(t);
      SPECTRUM_TABLE changed = old;
      const int n_peaks = old.n_peaks - c.missing + c.noise;
      changed.n_peaks = n_peaks;
      changed.shift = Matrix<float>(n_peaks, 4);
      changed.tolerance = Matrix<float>(n_peaks, 4, c.tolerance);
      changed.capacity = Array<int>(n_peaks, 1);
      changed.peak_name = Array<std::string>(n_peaks);
      changed.peak_label = Array<std::string>(n_peaks);
      changed.n_candidate_residues = Array<int>(n_peaks);
      for (int p = 1; p <= n_peaks; ++p) {
        const bool noise = p > old.n_peaks - c.missing;
        const int from = noise ? 1 + p % old.n_peaks : p + c.missing;
        changed.peak_label(p) = old.peak_label(from);
        changed.peak_name(p) = old.peak_name(from);
        for (int k = 1; k <= 4; ++k) {
          changed.shift(p, k) = noise ? (k == 1 ? h(rng) : k == 2 ? n15(rng) : carbon(rng)) : old.shift(from, k);
        }
      }
      protein.model.tables(t) = changed;
    }
    BUILD_CANDIDATE_TABLES(protein.sequence, n, protein.model.tables);
    const LIKELIHOOD_MODEL model = model_of(protein, 1.0, c.given);
    const std::string what = "missing " + std::to_string(c.missing) + ", noise " + std::to_string(c.noise) +
                             ", tolerance " + std::to_string(c.tolerance);
    for (int t = 1; t <= 2; ++t) {
      const PeakOccurrence& o = model.occurrence[static_cast<std::size_t>(t - 1)];
      const int expected = t == 1 ? n : n - 1;
      const double true_share = static_cast<double>(expected - c.missing) / expected;
      const double observed = c.given > 0.0 ? c.given : std::min(true_share / WINDOW_SHARE, MAX_OBSERVED_SHARE);
      EXPECT_EQ(o.expected, expected) << what;
      EXPECT_EQ(o.peaks, expected - c.missing + c.noise) << what;
      EXPECT_EQ(o.estimated, c.given == 0.0) << what;
      EXPECT_NEAR(o.observed, observed, 0.05) << what << ", table " << t;
      if (c.given == 0.0) {
        EXPECT_NEAR(o.noise, std::max<double>(c.noise, MIN_NOISE_PEAKS), 3.5) << what;
      }
      EXPECT_DOUBLE_EQ(o.noise, std::max(o.peaks - o.observed * expected, MIN_NOISE_PEAKS)) << what;
    }
  }
}

int pair_value(const LIKELIHOOD_ROW& row, int p, int q) { return p != 0 && q != 0 ? row.pair(p, q) : 0; }

// Three tables measure the H and N of residue i, the rows joining the third to the first only (as
// carbonyl tables join the intra-residue one): the second and third still agree with each other
// where the first is missing, and where all three hold their true peaks the H and N count two
// agreements each, as with the rows alone, not three.
TEST(LikelihoodImpliedRows, PeaksOfOneNucleusAgreeWhereTheRowsHubIsMissing) {
  const int n = 20, residue = 10;
  auto protein = synthetic_protein(n, 7u);
  Array<SPECTRUM_TABLE> tables(3);
  tables(1) = protein.model.tables(1);
  tables(2) = protein.model.tables(2);
  tables(3) = protein.model.tables(1);  // the intra-residue peaks again: H, N (and carbons no row reads)
  protein.model.tables = tables;
  protein.model.n_tables = 3;
  const std::vector<test::ConnectionRow> rows = {{1, 2, 1, 1, 0, 0}, {1, 2, 2, 2, 0, 0}, {1, 2, 3, 3, 0, -1},
                                                {1, 2, 4, 4, 0, -1}, {1, 3, 1, 1, 0, 0}, {1, 3, 2, 2, 0, 0}};
  protein.model.connections = test::make_connections(rows);
  const LIKELIHOOD_MODEL model = model_of(protein, 0.0);
  ASSERT_EQ(model.rows.size(), rows.size() + 2);  // H and N between tables 2 and 3
  const int intra = protein.truth(residue, 1), sequential = protein.truth(residue, 2);
  Matrix<int> without_hub(n, 3);
  without_hub(residue, 2) = sequential;
  without_hub(residue, 3) = intra;
  const long long placed = model.placed(2)(sequential, residue) + model.placed(3)(intra, residue);
  EXPECT_GT(LIKELIHOOD_FULL(model, without_hub) - placed, 2.0 / LIKELIHOOD_UNIT);
  // All three at residue i: H and N earn about twice what one agreeing pair of the two tables
  // earns alone (the shifts of the three copies are equal).
  const auto amide_terms = [&](const LIKELIHOOD_MODEL& m, const Matrix<int>& peaks) {
    long long sum = 0;
    for (const LIKELIHOOD_ROW& row : m.rows) {
      if (row.offset_a == 0 && row.offset_b == 0) sum += pair_value(row, peaks(residue, row.table_a), peaks(residue, row.table_b));
    }
    return static_cast<double>(sum) * LIKELIHOOD_UNIT;
  };
  Matrix<int> all = without_hub;
  all(residue, 1) = intra;
  const LIKELIHOOD_MODEL two_tables = model_of(synthetic_protein(n, 7u), 0.0);
  Matrix<int> pair(n, 2);
  pair(residue, 1) = intra;
  pair(residue, 2) = sequential;
  const double one_pair = amide_terms(two_tables, pair);
  EXPECT_GT(one_pair, 4.0);
  EXPECT_NEAR(amide_terms(model, all), 2.0 * one_pair, 0.1 * one_pair);
  const long long placed_all = placed + model.placed(1)(intra, residue);
  EXPECT_NEAR(static_cast<double>(LIKELIHOOD_FULL(model, all) - placed_all) * LIKELIHOOD_UNIT, amide_terms(model, all),
              1e-9);
}

// The run's memory check counts the pairs of the rows given and of those they imply: tables of 2,
// 3 and 4 peaks, the first joined to the other two.
TEST(LikelihoodImpliedRows, PeakPairsCountTheImpliedRows) {
  struct Case {
    const char* name;
    std::vector<test::ConnectionRow> rows;
    long long pairs;
  };
  const std::vector<Case> cases = {
      {"one row", {{1, 2, 1, 1, 0, 0}}, 2 * 3},
      {"three tables of one nucleus", {{1, 2, 1, 1, 0, 0}, {1, 3, 1, 1, 0, 0}}, 2 * 3 + 2 * 4 + 3 * 4},
      {"every pair given", {{1, 2, 1, 1, 0, 0}, {1, 3, 1, 1, 0, 0}, {2, 3, 1, 1, 0, 0}}, 2 * 3 + 2 * 4 + 3 * 4},
  };
  Array<SPECTRUM_TABLE> tables(3);
  for (int t = 1; t <= 3; ++t) tables(t) = test::make_plain_table(t + 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(likelihood_peak_pairs(tables, test::make_connections(c.rows)), c.pairs);
  }
}

// The change of one cell equals the difference of the whole values before and after it, for any
// cell and peak of random models: chain ends, cells that cannot hold a peak (and peaks placed
// there all the same), rows joining a table with itself (also the same cell), absent shifts and
// peaks standing at several residues among them.
TEST(LikelihoodCellChange, EqualsTheDifferenceOfWholeValues) {
  std::mt19937 rng(2027u);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  for (int trial = 0; trial < 600; ++trial) {
    test::RandomModelShape shape;
    shape.max_residues = 9;
    shape.max_tables = 3;
    shape.max_peaks = 7;
    shape.max_columns = 3;
    shape.max_connections = 8;
    shape.distinct_tables = trial % 2 == 0;
    const test::Model model = test::random_model(rng, shape);
    const ANNEAL_CONTEXT context = anneal_testing::make_likelihood_context(model, rng);
    const LIKELIHOOD_MODEL& likelihood = context.objective.likelihood;
    Matrix<int> W = anneal_testing::irregular_start(model, rng, 0.3);
    for (int change = 0; change < 30; ++change) {
      const int r = 1 + static_cast<int>(rng() % static_cast<unsigned>(model.n_residues));
      const int t = 1 + static_cast<int>(rng() % static_cast<unsigned>(model.n_tables));
      const int n_peaks = model.tables(t).n_peaks;
      const int new_peak = chance(rng) < 0.2 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(n_peaks + 1));
      const long long before = LIKELIHOOD_FULL(likelihood, W);
      const long long step = LIKELIHOOD_CELL_CHANGE(likelihood, W, r, t, W(r, t), new_peak);
      W(r, t) = new_peak;
      ASSERT_EQ(step, LIKELIHOOD_FULL(likelihood, W) - before)
          << "trial " << trial << ", cell (" << r << ", " << t << ") to peak " << new_peak;
    }
  }
}

// On the synthetic protein the true assignment has a higher likelihood than random ones, and the
// anneal over the likelihood finds it.
TEST(LikelihoodSearch, FindsTheTrueAssignmentOfASyntheticProtein) {
  const auto protein = synthetic_protein(30, 2u);
  LIKELIHOOD_SETTINGS settings;
  settings.ca_column = {3, 0};
  settings.cb_column = {4, 0};
  ANNEAL_CONTEXT context;
  context.tables = &protein.model.tables;
  context.n_residues = protein.model.n_residues;
  context.n_tables = protein.model.n_tables;
  context.objective = make_likelihood_objective(protein.model.tables, protein.model.connections, protein.sequence,
                                                context.n_residues, context.n_tables, settings);
  BUILD_LINK_TABLES(protein.model.tables, protein.model.connections, context.n_residues, context.n_tables,
                    context.links);
  OBJECTIVE_VALUE truth;
  OBJECTIVE_FULL(context.objective, protein.truth, truth);
  std::mt19937 rng(4u);
  const Matrix<int> start = test::random_individual(protein.model, rng, 0.5).peaks;
  OBJECTIVE_VALUE random;
  OBJECTIVE_FULL(context.objective, start, random);
  EXPECT_GT(likelihood_nats(truth), likelihood_nats(random) + 50.0);

  std::ostringstream out;
  FINAL_SET result;
  MOVE_COUNTS counts;
  RUN_REPLICA_SEARCH(context, sweep_settings(1500, 1, 1, 1), 1u, {start}, out, result, counts);
  const FINAL_ENTRY* best = best_entry(result);
  ASSERT_NE(best, nullptr);
  EXPECT_GE(best->figure, OBJECTIVE_FIGURE(context.objective, truth) - 1e-9);
  EXPECT_GE(residues_right(best->peaks, protein.truth), 28);
  EXPECT_NE(out.str().find(" best likelihood: "), std::string::npos) << out.str();
}

}  // namespace
}  // namespace orvelle
