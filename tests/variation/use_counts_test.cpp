/*
 * Asks one UseCounts object many random questions about the same individual and compares each
 * answer with a fresh count of the column, so repeated questions and switches between tables must
 * not disturb later answers.
 */
#include "variation/use_counts.hpp"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/random_model.hpp"
#include "variation/crossover.hpp"

namespace orvelle {
namespace {

TEST(UseCounts, AnswersAsCountingTheColumnEveryTime) {
  std::mt19937 rng(31);
  for (int round = 0; round < 50; ++round) {
    const test::Model model = test::random_model(rng);
    const ASSIGNMENT individual = test::random_individual(model, rng, 0.7);
    UseCounts uses(individual.peaks, model.tables, model.n_residues);
    for (int question = 0; question < 40; ++question) {
      const int t = test::detail::uniform(rng, 1, model.n_tables);
      // Without peaks the range 1 to n_peaks would be empty.
      if (model.tables(t).n_peaks < 1) continue;
      const int peak = test::detail::uniform(rng, 1, model.tables(t).n_peaks);
      EXPECT_EQ(uses.of(t, peak), count_uses(individual.peaks, model.n_residues, t, peak))
          << "round " << round << " question " << question;
    }
  }
}

}  // namespace
}  // namespace orvelle
