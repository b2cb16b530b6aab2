/*
 * Checks the confidence sampling against an exact answer. For a protein of four residues,
 * ExactShares walks through every matrix the chain may visit and adds up its Boltzmann weights,
 * and the shares counted by sample_placements over a long run must come close to these. Two
 * further tests need no exact answer: one feeds hand-made matrices into PlacementCounts and checks
 * what make_confidence derives from them, the other checks that the seed alone decides the chain.
 */
#include "anneal/confidence_sampling.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "tests/anneal/anneal_fixture.hpp"

namespace orvelle::anneal {
namespace {

using anneal_testing::synthetic_protein;

// The exact shares of every placement at a temperature: all matrices the chain may visit (each
// changeable cell empty or one of its candidates, no peak beyond its capacity, the other cells as
// in `start`), weighted by exp(objective / temperature).
class ExactShares {
 public:
  // Does all the work at once: visit() adds unscaled weights, and the division by their total
  // comes after the last matrix. Each matrix adds its weight once per cell, so the shares of one
  // cell's placements sum to 1.
  ExactShares(const ANNEAL_CONTEXT& context, const Matrix<int>& start, double temperature)
      : context_(context), temperature_(temperature), peaks_(start) {
    // One element more than there are peaks, so that a peak number is its own index and 0 stands
    // for no peak.
    for (int t = 1; t <= context.n_tables; ++t) uses_.emplace_back((*context.tables)(t).n_peaks + 1, 0);
    visit(0);
    for (auto& [key, weight] : weights_) weight /= total_;
  }

  double share(int residue, int table, int peak) const {
    // A placement no matrix contains has no key and gets share 0, so callers may ask for peaks
    // that are no candidates.
    const auto found = weights_.find({residue, table, peak});
    return found == weights_.end() ? 0.0 : found->second;
  }

  long long n_matrices() const { return n_matrices_; }

 private:
  // Cell k in the order residue by residue, tables within a residue.
  void visit(int k) {
    if (k == context_.n_residues * context_.n_tables) {
      add_matrix();
      return;
    }
    // With two tables, k = 5 gives residue 5 / 2 + 1 = 3 and table 5 % 2 + 1 = 2.
    const int r = k / context_.n_tables + 1;
    const int t = k % context_.n_tables + 1;
    const SPECTRUM_TABLE& table = (*context_.tables)(t);
    if (table.n_candidates(r) < 1) {
      visit(k + 1);
      return;
    }
    // j = 0 leaves the cell empty, which has no capacity; the candidates follow from 1.
    for (int j = 0; j <= table.n_candidates(r); ++j) {
      const int p = j == 0 ? 0 : table.candidates(j, r);
      int& uses = uses_[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(p)];
      if (p != 0 && uses >= table.capacity(p)) continue;
      // The use is taken back after the recursion, so the next candidate sees the counts of the
      // cells before it. peaks_ needs no such step: a changeable cell is set again on every path
      // before a matrix is added.
      ++uses;
      peaks_(r, t) = p;
      visit(k + 1);
      --uses;
    }
  }

  void add_matrix() {
    OBJECTIVE_VALUE value;
    OBJECTIVE_FULL(context_.objective, peaks_, value);
    // Weights relative to the first matrix's keep the exponentials in range.
    const double figure = OBJECTIVE_FIGURE(context_.objective, value);
    // The first matrix has every changeable cell empty. Subtracting its figure divides all weights
    // by one factor, which the division by total_ cancels. A figure 16 above it at temperature 8
    // weighs exp(2), about 7.39.
    if (n_matrices_ == 0) reference_ = figure;
    const double weight = std::exp((figure - reference_) / temperature_);
    total_ += weight;
    ++n_matrices_;
    for (int r = 1; r <= context_.n_residues; ++r) {
      for (int t = 1; t <= context_.n_tables; ++t) weights_[{r, t, peaks_(r, t)}] += weight;
    }
  }

  const ANNEAL_CONTEXT& context_;
  double temperature_;
  Matrix<int> peaks_;
  std::vector<std::vector<int>> uses_;
  std::map<std::array<int, 3>, double> weights_;
  double total_ = 0.0;
  double reference_ = 0.0;
  long long n_matrices_ = 0;
};

struct PosteriorCase {
  // Also becomes the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  bool likelihood;
  double temperature;
  float tolerance;  // of every shift of the synthetic protein
  double type_weight;
  unsigned seed;
  double observed_share = 0.0;  // of the likelihood; 0: estimated
};

// The likelihood over the synthetic protein's own CA and CB columns (3 and 4 of the
// intra-residue table).
ANNEAL_CONTEXT likelihood_context(const anneal_testing::SyntheticProtein& protein, double type_weight,
                                 double observed_share) {
  const test::Model& model = protein.model;
  LIKELIHOOD_SETTINGS settings;
  settings.type_weight = type_weight;
  settings.observed_share = observed_share;
  // The sequential table gets 0 in both lists, as its carbons belong to the residue before the one
  // assigned.
  settings.ca_column = {3, 0};
  settings.cb_column = {4, 0};
  ANNEAL_CONTEXT context;
  // The context points into the protein's model, so the protein must outlive it.
  context.tables = &model.tables;
  context.n_residues = model.n_residues;
  context.n_tables = model.n_tables;
  context.objective = make_likelihood_objective(model.tables, model.connections, protein.sequence, model.n_residues,
                                                model.n_tables, settings);
  BUILD_LINK_TABLES(model.tables, model.connections, model.n_residues, model.n_tables, context.links);
  return context;
}

class SampledShares : public testing::TestWithParam<PosteriorCase> {};

TEST_P(SampledShares, MatchTheExactBoltzmannSharesOfATinyProblem) {
  const PosteriorCase& c = GetParam();
  auto protein = synthetic_protein(4, c.seed);
  for (int t = 1; t <= 2; ++t) {
    // Wider tolerances let wrong links match and so create doubt. They must be set before the
    // context is made, since the objective and the link tables are built from these tables.
    SPECTRUM_TABLE& table = protein.model.tables(t);
    table.tolerance = Matrix<float>(table.n_peaks, 4, c.tolerance);
  }
  const ANNEAL_CONTEXT context =
      c.likelihood ? likelihood_context(protein, c.type_weight, c.observed_share) : anneal_testing::make_context(protein.model);
  const Matrix<int> start(4, 2);
  const ExactShares exact(context, start, c.temperature);
  ASSERT_GT(exact.n_matrices(), 20);

  SamplingSettings settings;
  // For independent samples the standard error of a share is at most sqrt(0.25 / 200000), about
  // 0.0011. The allowed 0.015 leaves room for successive sweeps being correlated.
  settings.n_sweeps = 200000;
  settings.temperature = c.temperature;
  settings.seed = 4242u;
  const PlacementCounts counts = sample_placements(context, start, settings);
  ASSERT_EQ(counts.n_samples(), settings.n_sweeps);

  // most_uncertain is the lowest, over the cells, of the share of the cell's likeliest placement:
  // a cell split 0.6 to 0.4 brings it down to 0.6.
  double largest_deviation = 0.0, most_uncertain = 1.0;
  for (int r = 1; r <= 4; ++r) {
    for (int t = 1; t <= 2; ++t) {
      double most_likely = 0.0;
      // Runs over no peak and every peak of the table, so a placement the chain must not visit is
      // held near 0 as well.
      for (int p = 0; p <= protein.model.tables(t).n_peaks; ++p) {
        const double sampled = static_cast<double>(counts.count(r, t, p)) / static_cast<double>(counts.n_samples());
        const double expected = exact.share(r, t, p);
        EXPECT_NEAR(sampled, expected, 0.015) << "residue " << r << " table " << t << " peak " << p;
        largest_deviation = std::max(largest_deviation, std::abs(sampled - expected));
        most_likely = std::max(most_likely, expected);
      }
      most_uncertain = std::min(most_uncertain, most_likely);
    }
  }
  // The case must leave real doubt somewhere, or matching the shares would prove little.
  EXPECT_LT(most_uncertain, 0.8) << "the posterior is nearly certain everywhere";
  std::printf("%s: %lld matrices, least share of a most likely placement %.3f, largest deviation %.4f\n", c.name,
              exact.n_matrices(), most_uncertain, largest_deviation);
}

// The likelihood cases get their doubt from wide tolerances at temperature 1, the score case from
// a high temperature at the usual 0.05. A case without the last value has its observed share
// estimated.
INSTANTIATE_TEST_SUITE_P(Cases, SampledShares,
                         testing::Values(PosteriorCase{"likelihood_tolerance_1", true, 1.0, 1.0f, 1.0, 8u, 0.7},
                                         PosteriorCase{"likelihood_tolerance_3", true, 1.0, 3.0f, 1.0, 2u},
                                         PosteriorCase{"likelihood_without_type_term", true, 1.0, 6.0f, 0.0, 8u, 0.7},
                                         PosteriorCase{"score_warm", false, 8.0, 0.05f, 0.0, 5u}),
                         [](const testing::TestParamInfo<PosteriorCase>& info) { return info.param.name; });

TEST(ConfidenceSampling, SharesOfTheBestAssignmentAndItsAlternativesBestFirst) {
  const auto protein = synthetic_protein(3, 2u);
  PlacementCounts counts(protein.model.tables, 3, 2);
  Matrix<int> a = protein.truth, b = protein.truth, c = protein.truth;
  b(2, 1) = 0;
  // Residue 3's peak now stands twice in the table, above its capacity of 1; the counts take a
  // matrix as it is.
  c(2, 1) = protein.truth(3, 1);
  // 100 samples: residue 2 of table 1 holds its true peak 97 times, none twice, another peak once.
  for (int k = 0; k < 100; ++k) counts.add(k < 97 ? a : k < 99 ? b : c);
  SamplingSettings settings;
  settings.n_sweeps = 100;
  const Confidence confidence = make_confidence(counts, a, settings, true);
  ASSERT_EQ(confidence.entries.size(), 6u);
  // With two tables, residue r and table t are at index (r - 1) * 2 + t - 1, here 2.
  const ConfidenceEntry& e = confidence.entries[2];  // residue 2, table 1
  EXPECT_EQ(e.residue, 2);
  EXPECT_EQ(e.table, 1);
  EXPECT_EQ(e.best_peak, protein.truth(2, 1));
  EXPECT_DOUBLE_EQ(e.share, 0.97);
  // 2 and 1 of 100 samples, the larger first. A share of exactly 0.01 is still listed.
  EXPECT_EQ(e.alternatives, (std::vector<PeakShare>{{0, 0.02}, {protein.truth(3, 1), 0.01}}));
  EXPECT_DOUBLE_EQ(confidence.entries[0].share, 1.0);
  EXPECT_TRUE(confidence.entries[0].alternatives.empty());

  // A best peak the sampling never met has share 0.
  Matrix<int> unseen = a;
  // Residue 1's peak never stood at residue 2 in the 100 samples.
  unseen(2, 1) = protein.truth(1, 1);
  EXPECT_DOUBLE_EQ(make_confidence(counts, unseen, settings, true).entries[2].share, 0.0);
}

TEST(ConfidenceSampling, SameSeedSameCountsOtherSeedOtherChain) {
  const auto protein = synthetic_protein(12, 6u);
  const ANNEAL_CONTEXT context = anneal_testing::make_context(protein.model);
  SamplingSettings settings;
  settings.n_sweeps = 300;
  settings.temperature = 6.0;
  // Flattens the counts of every cell, no peak included, in a fixed order, so that comparing two
  // vectors compares the whole sampling.
  auto sample = [&](std::uint32_t seed) {
    settings.seed = seed;
    const PlacementCounts counts = sample_placements(context, protein.truth, settings);
    std::vector<long long> all;
    for (int r = 1; r <= 12; ++r) {
      for (int t = 1; t <= 2; ++t) {
        for (int p = 0; p <= protein.model.tables(t).n_peaks; ++p) all.push_back(counts.count(r, t, p));
      }
    }
    return all;
  };
  EXPECT_EQ(sample(11u), sample(11u));
  EXPECT_NE(sample(11u), sample(12u));
}

}  // namespace
}  // namespace orvelle::anneal
