#pragma once
// Fixtures of the anneal tests: the shared context over a model, starting matrices that break
// the operators' rules the way a result file may (a peak where it is no candidate, a peak used
// beyond its capacity), the invariants every move must keep, and a synthetic protein whose true
// assignment is known.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "anneal/anneal_state.hpp"
#include "anneal/replica_search.hpp"
#include "common/text.hpp"
#include "input/candidates.hpp"
#include "tests/support/random_model.hpp"

namespace orvelle::anneal_testing {

inline ANNEAL_CONTEXT make_context(const test::Model& model) {
  ANNEAL_CONTEXT context;
  context.tables = &model.tables;
  context.n_residues = model.n_residues;
  context.n_tables = model.n_tables;
  context.objective = make_score_objective(model.tables, model.connections, model.n_residues, model.n_tables);
  BUILD_LINK_TABLES(model.tables, model.connections, model.n_residues, model.n_tables, context.links);
  return context;
}

// The context with the likelihood objective: a random sequence of the 20 types (and now and
// then a letter of none), columns 1 and 2 of every table taken as CA and CB, the observed share
// estimated or given.
inline ANNEAL_CONTEXT make_likelihood_context(const test::Model& model, std::mt19937& rng) {
  const std::string letters = "ACDEFGHIKLMNPQRSTVWYX";
  std::string sequence;
  for (int r = 0; r < model.n_residues; ++r) sequence += letters[rng() % letters.size()];
  LIKELIHOOD_SETTINGS settings;
  settings.type_weight = 0.5 + 0.25 * static_cast<double>(rng() % 4);
  settings.observed_share = rng() % 2 == 0 ? 0.0 : 0.6;
  settings.ca_column.assign(static_cast<std::size_t>(model.n_tables), 1);
  settings.cb_column.assign(static_cast<std::size_t>(model.n_tables), 2);
  ANNEAL_CONTEXT context;
  context.tables = &model.tables;
  context.n_residues = model.n_residues;
  context.n_tables = model.n_tables;
  context.objective = make_likelihood_objective(model.tables, model.connections, sequence, model.n_residues,
                                                model.n_tables, settings);
  BUILD_LINK_TABLES(model.tables, model.connections, model.n_residues, model.n_tables, context.links);
  return context;
}

// A random individual of the model, and now and then an entry a result file could hold: any
// peak of the table, candidate or not, whatever its uses.
inline Matrix<int> irregular_start(const test::Model& model, std::mt19937& rng, double irregular_share) {
  Matrix<int> peaks = test::random_individual(model, rng).peaks;
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  for (int t = 1; t <= model.n_tables; ++t) {
    for (int r = 1; r <= model.n_residues; ++r) {
      if (chance(rng) < irregular_share) {
        peaks(r, t) = std::uniform_int_distribution<int>(0, model.tables(t).n_peaks)(rng);
      }
    }
  }
  return peaks;
}

// What every move must keep, against the matrix the replica started from: cells that may not
// change hold their starting entry; every other entry is its starting one, none, or a candidate
// of its residue; no peak is used more often than its capacity or its starting uses; the uses,
// the hash, the likelihood (when it is the objective) and (for rows joining two different tables)
// the counts agree with the matrix.
inline void expect_invariants(const test::Model& model, const ANNEAL_CONTEXT& context, const Matrix<int>& start,
                              const ANNEAL_STATE& state, bool counts_follow_full_evaluation, const char* move) {
  SCOPED_TRACE(move);
  for (int t = 1; t <= model.n_tables; ++t) {
    const SPECTRUM_TABLE& table = model.tables(t);
    for (int r = 1; r <= model.n_residues; ++r) {
      const int p = state.peaks(r, t);
      if (table.n_candidates(r) < 1) {
        ASSERT_EQ(p, start(r, t)) << "cell (" << r << ", " << t << ") may not change";
      } else if (p != start(r, t) && p != 0) {
        ASSERT_TRUE(test::is_candidate_of(table, p, r)) << "peak " << p << " is no candidate of residue " << r;
      }
    }
    for (int p = 1; p <= table.n_peaks; ++p) {
      const int uses = test::uses_of(state.peaks, model.n_residues, t, p);
      const int start_uses = test::uses_of(start, model.n_residues, t, p);
      ASSERT_LE(uses, std::max(table.capacity(p), start_uses)) << "peak " << p << " of table " << t;
      ASSERT_EQ(state.uses(p, t), uses) << "uses of peak " << p << " of table " << t;
    }
  }
  ASSERT_EQ(state.hash, matrix_hash(state.peaks));
  if (context.objective.kind == ObjectiveKind::likelihood) {
    ASSERT_EQ(state.value.likelihood, LIKELIHOOD_FULL(context.objective.likelihood, state.peaks));
  }
  if (counts_follow_full_evaluation) {
    // The likelihood leaves the counts to be worked out when asked for; the score keeps them.
    OBJECTIVE_VALUE value = state.value;
    if (context.objective.kind == ObjectiveKind::score) {
      ASSERT_TRUE(value.counts_current);
    }
    OBJECTIVE_COUNTS(context.objective, state.peaks, value);
    const test::Counts full = test::evaluate(model, state.peaks);
    ASSERT_EQ((value.counts), full);
  }
}

// A protein of n residues with an intra-residue table (H, N, CA, CB of residue i) and a
// sequential table (H, N of residue i, CA, CB of residue i - 1), one peak per residue and table
// (none for residue 1 in the sequential table), peaks in shuffled order, shifts spread so that
// the true links are the only good ones. Labels name the residue's type and one other type.
// truth(r, t) is the true peak.
struct SyntheticProtein {
  test::Model model;
  std::string sequence;
  Matrix<int> truth;
};

inline SyntheticProtein synthetic_protein(int n, unsigned seed) {
  std::mt19937 rng(seed);
  SyntheticProtein protein;
  const std::string types = "AGSTVLKE";
  for (int i = 0; i < n; ++i) protein.sequence += types[static_cast<std::size_t>(rng() % types.size())];
  std::uniform_real_distribution<float> h(7.0f, 9.5f), n15(105.0f, 130.0f), ca(45.0f, 65.0f), cb(18.0f, 70.0f);
  std::vector<std::array<float, 4>> shift(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) shift[static_cast<std::size_t>(i)] = {h(rng), n15(rng), ca(rng), cb(rng)};
  std::vector<int> order_intra(static_cast<std::size_t>(n)), order_seq(static_cast<std::size_t>(n - 1));
  std::iota(order_intra.begin(), order_intra.end(), 1);
  std::iota(order_seq.begin(), order_seq.end(), 2);
  std::shuffle(order_intra.begin(), order_intra.end(), rng);
  std::shuffle(order_seq.begin(), order_seq.end(), rng);
  auto label = [&](int i) {
    const char own = protein.sequence[static_cast<std::size_t>(i - 1)];
    const char other = types[static_cast<std::size_t>(rng() % types.size())];
    return std::string{own, other};
  };
  protein.truth = Matrix<int>(n, 2);
  auto make = [&](const std::vector<int>& order, int table, bool sequential) {
    SPECTRUM_TABLE t;
    t.n_peaks = static_cast<int>(order.size());
    t.n_columns = 4;
    t.shift = Matrix<float>(t.n_peaks, 4);
    t.tolerance = Matrix<float>(t.n_peaks, 4, 0.05f);
    t.capacity = Array<int>(t.n_peaks, 1);
    t.peak_name = Array<std::string>(t.n_peaks);
    t.peak_label = Array<std::string>(t.n_peaks);
    t.n_candidates = Array<int>(n);
    t.n_candidate_residues = Array<int>(t.n_peaks);
    for (int p = 1; p <= t.n_peaks; ++p) {
      const int i = order[static_cast<std::size_t>(p - 1)];
      const auto& own = shift[static_cast<std::size_t>(i)];
      const auto& carbons = shift[static_cast<std::size_t>(sequential ? i - 1 : i)];
      t.shift(p, 1) = own[0];
      t.shift(p, 2) = own[1];
      t.shift(p, 3) = carbons[2];
      t.shift(p, 4) = carbons[3];
      t.peak_label(p) = fit_text(label(i), PEAK_LABEL_LENGTH);
      t.peak_name(p) = derive_peak_name(t.peak_label(p));
      protein.truth(i, table) = p;
    }
    return t;
  };
  protein.model.n_residues = n;
  protein.model.n_tables = 2;
  protein.model.tables = Array<SPECTRUM_TABLE>(2);
  protein.model.tables(1) = make(order_intra, 1, false);
  protein.model.tables(2) = make(order_seq, 2, true);
  protein.model.preassigned = Matrix<int>(n, 2);
  BUILD_CANDIDATE_TABLES(protein.sequence, n, protein.model.tables);
  protein.model.connections =
      test::make_connections({{1, 2, 1, 1, 0, 0}, {1, 2, 2, 2, 0, 0}, {1, 2, 3, 3, 0, -1}, {1, 2, 4, 4, 0, -1}});
  return protein;
}

// A run of n_sweeps sweeps cooled from 6 to 1.5.
inline SEARCH_SETTINGS sweep_settings(int n_sweeps, int n_replicas, int n_threads, int n_final) {
  SEARCH_SETTINGS s;
  s.n_sweeps = n_sweeps;
  s.start_temperature = 6.0;
  s.end_temperature = 1.5;
  s.n_replicas = n_replicas;
  s.n_threads = n_threads;
  s.n_final = n_final;
  return s;
}

// Residues whose entries are the true ones in every table.
inline int residues_right(const Matrix<int>& peaks, const Matrix<int>& truth) {
  int right = 0;
  for (int r = 1; r <= truth.rows(); ++r) {
    bool all = true;
    for (int t = 1; t <= truth.columns(); ++t) all = all && peaks(r, t) == truth(r, t);
    right += all ? 1 : 0;
  }
  return right;
}

}  // namespace orvelle::anneal_testing
