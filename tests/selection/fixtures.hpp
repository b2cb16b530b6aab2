#pragma once
// Fixtures of the ranking tests: objective matrices written row by row, and candidate sets for
// the elitist selections (a group and its offspring whose records can be told apart by their
// matrices, with the pool count arrays the driver would fill from them).

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/array.hpp"
#include "common/matrix.hpp"
#include "model/assignment.hpp"

namespace orvelle::testing {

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

struct Counts {
  int Ng = 0;
  int Nb = 0;
  int Ne = 0;
  int Nu = 0;
};

// 2 x 2 matrices: entry (1, 1) holds the candidate number, the rest derive from it, so each
// candidate's matrix is its own and a copy shows where it came from.
inline Matrix<int> candidate_peaks(int c) {
  Matrix<int> peaks(2, 2);
  peaks(1, 1) = c;
  peaks(2, 1) = 0;
  peaks(1, 2) = 100 + c;
  peaks(2, 2) = 7;
  return peaks;
}

struct CandidateSet {
  int group_size = 0;
  int n_candidates = 0;
  Array<ASSIGNMENT> GROUP, offspring, next_group;
  Array<int> pool_Ng, pool_Nb, pool_Ne, pool_Nu;
  Array<int> pareto_order;
  Array<float> crowding_distance;

  // Candidate c of `counts` (1-based) is GROUP(c) for c <= group_size, else offspring(c - group_size).
  // Fewer than 2 x group_size counts leave the last offspring records unused, as when a collection
  // ends early.
  CandidateSet(int m, const std::vector<Counts>& counts)
      : group_size(m),
        n_candidates(static_cast<int>(counts.size())),
        GROUP(m),
        offspring(m),
        next_group(m),
        pool_Ng(2 * m),
        pool_Nb(2 * m),
        pool_Ne(2 * m),
        pool_Nu(2 * m),
        pareto_order(m, -1),
        crowding_distance(m, -1.0f) {
    for (int c = 1; c <= n_candidates; ++c) {
      const Counts& k = counts[static_cast<std::size_t>(c - 1)];
      ASSIGNMENT& record = c <= m ? GROUP(c) : offspring(c - m);
      record.peaks = candidate_peaks(c);
      record.Ng = k.Ng, record.Nb = k.Nb, record.Ne = k.Ne, record.Nu = k.Nu;
      pool_Ng(c) = k.Ng, pool_Nb(c) = k.Nb, pool_Ne(c) = k.Ne, pool_Nu(c) = k.Nu;
    }
    // Unused offspring records and the stale next group look like no candidate.
    for (int i = 1; i <= m; ++i) {
      if (m + i > n_candidates) offspring(i).peaks = Matrix<int>(2, 2, -5);
      next_group(i).peaks = Matrix<int>(3, 1, -9);
      next_group(i).Ng = next_group(i).Nb = next_group(i).Ne = next_group(i).Nu = -9;
    }
  }

  const ASSIGNMENT& candidate(int c) const { return c <= group_size ? GROUP(c) : offspring(c - group_size); }

  // The candidate whose unchanged copy next_group(i) is, or 0 when it is no candidate's copy.
  int source_of(int i) const {
    const ASSIGNMENT& kept = next_group(i);
    for (int c = 1; c <= n_candidates; ++c) {
      const ASSIGNMENT& a = candidate(c);
      if (a.peaks == kept.peaks && a.Ng == kept.Ng && a.Nb == kept.Nb && a.Ne == kept.Ne && a.Nu == kept.Nu) {
        return c;
      }
    }
    return 0;
  }

  std::vector<int> kept_sources() const {
    std::vector<int> sources;
    for (int i = 1; i <= group_size; ++i) sources.push_back(source_of(i));
    return sources;
  }
};

// Every next_group record is an unchanged copy of a candidate, and no candidate is kept twice.
inline ::testing::AssertionResult kept_are_distinct_candidates(const CandidateSet& set) {
  std::vector<int> sources = set.kept_sources();
  for (int i = 1; i <= set.group_size; ++i) {
    if (sources[static_cast<std::size_t>(i - 1)] == 0) {
      return ::testing::AssertionFailure() << "next_group(" << i << ") is no candidate's copy";
    }
  }
  std::sort(sources.begin(), sources.end());
  if (std::adjacent_find(sources.begin(), sources.end()) != sources.end()) {
    return ::testing::AssertionFailure() << "a candidate is kept twice";
  }
  return ::testing::AssertionSuccess();
}

// The restricted ordering's promise: the kept records run in ascending bad connections, and no
// dropped candidate has fewer bad connections than a kept one.
inline ::testing::AssertionResult fewer_bad_connections_kept_first(const CandidateSet& set) {
  const std::vector<int> sources = set.kept_sources();
  int largest_kept = -1;
  for (int i = 1; i <= set.group_size; ++i) {
    const int Nb = set.next_group(i).Nb;
    if (Nb < largest_kept)
      return ::testing::AssertionFailure() << "next_group(" << i << ") has fewer Nb than a record before it";
    largest_kept = Nb;
  }
  for (int c = 1; c <= set.n_candidates; ++c) {
    if (std::find(sources.begin(), sources.end(), c) == sources.end() && set.pool_Nb(c) < largest_kept) {
      return ::testing::AssertionFailure() << "candidate " << c << " with Nb " << set.pool_Nb(c)
                                           << " dropped while a record with Nb " << largest_kept << " is kept";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace orvelle::testing
