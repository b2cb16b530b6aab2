#pragma once
// Fixtures of the ranking tests: objective matrices written row by row, and candidate sets for
// the elitist selections (the pool count arrays the NSGA-II stage fills from the group and its
// offspring).

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "common/array.hpp"
#include "common/matrix.hpp"
#include "model/counts.hpp"
#include "selection/elitism.hpp"

namespace orvelle::test {

using Rows = std::vector<std::vector<float>>;

// One matrix row per inner list; every row has n_objectives entries.
inline Matrix<float> objective_matrix(const Rows& rows, int n_objectives) {
  Matrix<float> objectives(static_cast<int>(rows.size()), n_objectives);
  for (int i = 1; i <= objectives.rows(); ++i) {
    for (int k = 1; k <= n_objectives; ++k) {
      objectives(i, k) = rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k - 1)];
    }
  }
  return objectives;
}

using ::orvelle::Counts;

// The candidates of an elitist selection as the NSGA-II stage hands them over: the pool count
// arrays of the group and its offspring (candidate c is GROUP(c) for c <= group_size, else
// offspring(c - group_size)), and what the selection writes back.
struct CandidateSet {
  int group_size = 0;
  int n_candidates = 0;
  Array<Counts> pool;
  Array<int> chosen;
  Array<int> pareto_order;
  Array<float> crowding_distance;

  // Fewer than 2 x group_size counts leave the last pool entries unused, as when a collection ends
  // early; they hold counts that would win every comparison, so that reading them shows.
  CandidateSet(int m, const std::vector<Counts>& counts)
      : group_size(m),
        n_candidates(static_cast<int>(counts.size())),
        pool(2 * m, Counts{1000, -1000, -1000, 1000}),
        chosen(m, -1),
        pareto_order(m, -1),
        crowding_distance(m, -1.0f) {
    for (int c = 1; c <= n_candidates; ++c) pool(c) = counts[static_cast<std::size_t>(c - 1)];
  }

  // Takes what a selection returned.
  void keep(Choice choice) {
    chosen = std::move(choice.chosen);
    pareto_order = std::move(choice.pareto_order);
    crowding_distance = std::move(choice.crowding_distance);
  }

  // The candidates kept, in the order of the next group.
  std::vector<int> kept_sources() const { return chosen.values(); }
};

// Every kept entry names a candidate, and no candidate is kept twice.
inline ::testing::AssertionResult kept_are_distinct_candidates(const CandidateSet& set) {
  std::vector<int> sources = set.kept_sources();
  for (int i = 1; i <= set.group_size; ++i) {
    const int c = sources[static_cast<std::size_t>(i - 1)];
    if (c < 1 || c > set.n_candidates) return ::testing::AssertionFailure() << "chosen(" << i << ") = " << c;
  }
  std::sort(sources.begin(), sources.end());
  if (std::adjacent_find(sources.begin(), sources.end()) != sources.end()) {
    return ::testing::AssertionFailure() << "a candidate is kept twice";
  }
  return ::testing::AssertionSuccess();
}

// The restricted ordering's promise: the kept candidates run in ascending bad connections, and no
// dropped candidate has fewer bad connections than a kept one.
inline ::testing::AssertionResult fewer_bad_connections_kept_first(const CandidateSet& set) {
  const std::vector<int> sources = set.kept_sources();
  int largest_kept = -1;
  for (int i = 1; i <= set.group_size; ++i) {
    const int Nb = set.pool(sources[static_cast<std::size_t>(i - 1)]).Nb;
    if (Nb < largest_kept)
      return ::testing::AssertionFailure() << "chosen(" << i << ") has fewer Nb than a candidate kept before it";
    largest_kept = Nb;
  }
  for (int c = 1; c <= set.n_candidates; ++c) {
    if (std::find(sources.begin(), sources.end(), c) == sources.end() && set.pool(c).Nb < largest_kept) {
      return ::testing::AssertionFailure() << "candidate " << c << " with Nb " << set.pool(c).Nb
                                           << " dropped while a candidate with Nb " << largest_kept << " is kept";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace orvelle::test
