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

// The kernel density of one nucleus's shifts integrates to one, stands highest where the shifts
// crowd and stays above 0 far from them.
TEST(LikelihoodDensity, ShiftDensityIntegratesToOneAndFollowsTheCrowd) {
  std::vector<double> shifts;
  for (int k = 0; k < 200; ++k) shifts.push_back(8.0 + 0.5 * std::sin(0.37 * k) * std::abs(std::sin(0.11 * k)));
  shifts.push_back(10.5);
  const SHIFT_DENSITY density = make_shift_density(shifts);
  double integral = 0.0;
  for (double x = 4.0; x < 14.0; x += 0.001) integral += shift_density_at(density, x) * 0.001;
  EXPECT_NEAR(integral, 1.0, 1e-3);
  EXPECT_GT(shift_density_at(density, 8.0), 20.0 * shift_density_at(density, 10.5));
  EXPECT_GT(shift_density_at(density, 10.5), 0.0);
  EXPECT_EQ(shift_density_at(make_shift_density({}), 3.0), 1.0);
  EXPECT_GT(shift_density_at(make_shift_density({5.0, 5.0, 5.0}), 5.0), 0.0);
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

// Two true partners are a coincidence the more likely the more shifts lie near theirs: an equal
// pair of H (and of N) shifts where every other residue's lie earns less than the same pair
// where no other shift lies, by about the log of the ratio of the densities there.
TEST(LikelihoodMatch, AgreeingWhereShiftsCrowdEarnsLessThanWhereTheyAreRare) {
  const int n = 20, crowded = 5, rare = 20;
  struct Case {
    const char* nucleus;
    int column;
    float crowd, spread, rare_shift;
  };
  for (const Case& c : {Case{"H", 1, 8.0f, 0.2f, 10.5f}, Case{"N", 2, 120.0f, 2.0f, 100.0f}}) {
    SCOPED_TRACE(c.nucleus);
    auto protein = synthetic_protein(n, 9u);
    for (int i = 1; i <= n; ++i) {
      const float shift = i == rare ? c.rare_shift : c.crowd + c.spread * static_cast<float>(i % 5 - 2) / 2.0f;
      protein.model.tables(1).shift(protein.truth(i, 1), c.column) = shift;
      if (i > 1) protein.model.tables(2).shift(protein.truth(i, 2), c.column) = shift;
    }
    const LIKELIHOOD_MODEL model = model_of(protein, 0.0);
    const LIKELIHOOD_ROW& row = model.rows[static_cast<std::size_t>(c.column - 1)];
    ASSERT_EQ(row.offset_a, 0);
    ASSERT_EQ(row.offset_b, 0);
    const auto pair_at = [&](int i) {
      return static_cast<double>(row.pair(protein.truth(i, 1), protein.truth(i, 2))) * LIKELIHOOD_UNIT;
    };
    // 37 of the 39 shifts lie in the crowd, 2 at the lone pair's shift: several times the density.
    EXPECT_GT(pair_at(rare) - pair_at(crowded), 1.0);
  }
}

// A sequential peak's CA and CB belong to residue i-1: while the intra-residue cell of i-1 is
// empty they are judged by that residue's type (a glycine's CA and no CB fit a glycine and not an
// alanine); while it holds a peak, its own type term and the matches speak for them, and the
// sequential peak adds nothing of its type.
TEST(LikelihoodResidueTypes, ASequentialPeakJudgesResidueIMinus1WhereItsOwnPeakIsMissing) {
  const int n = 12, residue = 5;  // the sequential peak stands at residue + 1
  struct Case {
    char type;            // of residue i-1
    bool own_peak;        // the intra-residue cell of i-1 holds its true peak
    int sign;             // of the type term the sequential peak adds
  };
  for (const Case& c : {Case{'G', false, +1}, Case{'A', false, -1}, Case{'G', true, 0}, Case{'A', true, 0}}) {
    SCOPED_TRACE(std::string(1, c.type) + (c.own_peak ? " with its own peak" : " without its own peak"));
    auto protein = synthetic_protein(n, 3u);
    protein.sequence[static_cast<std::size_t>(residue - 1)] = c.type;
    protein.sequence[static_cast<std::size_t>(residue)] = c.type == 'G' ? 'A' : 'G';  // residue i: the other
    const int sequential = protein.truth(residue + 1, 2), intra = protein.truth(residue, 1);
    protein.model.tables(2).shift(sequential, 3) = 45.3f;
    protein.model.tables(2).shift(sequential, 4) = 9999.0f;
    protein.model.tables(1).shift(intra, 3) = 45.3f;
    protein.model.tables(1).shift(intra, 4) = 9999.0f;
    const LIKELIHOOD_MODEL model = model_of(protein, 1.0);
    Matrix<int> peaks(n, 2);
    if (c.own_peak) peaks(residue, 1) = intra;
    const long long without = LIKELIHOOD_FULL(model, peaks);
    peaks(residue + 1, 2) = sequential;
    long long added = LIKELIHOOD_FULL(model, peaks) - without - model.placed(2)(sequential, residue + 1);
    for (const LIKELIHOOD_ROW& row : model.rows) {
      if (row.offset_b == -1 && c.own_peak) added -= row.pair(intra, sequential);
    }
    const ResidueComposition composition = sequence_composition(protein.sequence);
    const double type_term =
        residue_type_terms(45.3f, 9999.0f, true, composition)[static_cast<std::size_t>(residue_type_index(c.type))];
    if (c.sign == 0) {
      EXPECT_EQ(added, 0);
    } else {
      EXPECT_EQ(added, std::llround(type_term / LIKELIHOOD_UNIT));
      EXPECT_GT(c.sign * type_term, 1.0);
    }
  }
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
  int with_lone_types = 0;  // models where a table measures the CA or CB of another cell's residue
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
    with_lone_types += likelihood.lone_types.empty() ? 0 : 1;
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
  EXPECT_GT(with_lone_types, 60);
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
