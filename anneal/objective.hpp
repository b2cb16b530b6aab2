#pragma once
// The objective the anneal maximises, behind one small interface: a full evaluation of a matrix
// and the incremental change of one cell. The score is made of the four counts, so they are kept
// change by change; the likelihood keeps only its own value, and the counts, which the reports
// and the final table show but no decision reads, are worked out when they are asked for.

#include <string>

#include "anneal/likelihood.hpp"
#include "common/matrix.hpp"
#include "input/connection_table.hpp"
#include "input/spectrum_table.hpp"
#include "model/counts.hpp"

namespace orvelle {

enum class ObjectiveKind { score, likelihood };

struct OBJECTIVE {
  ObjectiveKind kind = ObjectiveKind::score;
  const Array<SPECTRUM_TABLE>* tables = nullptr;
  const CONNECTION_TABLE* connections = nullptr;
  int n_residues = 0;
  int n_tables = 0;
  LIKELIHOOD_MODEL likelihood;  // the likelihood objective's terms; empty for the score
};

struct OBJECTIVE_VALUE {
  Counts counts;
  long long likelihood = 0;  // in LIKELIHOOD_UNIT; 0 for the score
  bool counts_current = true;  // false: the counts are those of an earlier matrix (OBJECTIVE_COUNTS)
  friend bool operator==(const OBJECTIVE_VALUE&, const OBJECTIVE_VALUE&) = default;
};

OBJECTIVE make_score_objective(const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                               int n_residues, int n_tables);

OBJECTIVE make_likelihood_objective(const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                                    const std::string& sequence, int n_residues, int n_tables,
                                    const LIKELIHOOD_SETTINGS& settings);

// The value of a whole matrix, built cell by cell.
void OBJECTIVE_FULL(const OBJECTIVE& objective, const Matrix<int>& peaks, OBJECTIVE_VALUE& value);

// The score's part of OBJECTIVE_CELL_CHANGE: the four counts.
void score_cell_change(const OBJECTIVE& objective, const Matrix<int>& W, int residue, int table, int old_peak,
                       int new_peak, OBJECTIVE_VALUE& value);

// Adds the change of cell (residue, table) from old_peak to new_peak; W holds old_peak there and
// every earlier change of the same move. With the likelihood the counts go out of date. Inline,
// as every proposed cell change of the search passes here.
inline void OBJECTIVE_CELL_CHANGE(const OBJECTIVE& objective, const Matrix<int>& W, int residue, int table,
                                  int old_peak, int new_peak, OBJECTIVE_VALUE& value) {
  if (objective.kind == ObjectiveKind::likelihood) {
    value.likelihood += LIKELIHOOD_CELL_CHANGE(objective.likelihood, W, residue, table, old_peak, new_peak);
    value.counts_current = false;
    return;
  }
  score_cell_change(objective, W, residue, table, old_peak, new_peak, value);
}

// Brings the counts of `value`, the value of `peaks`, up to date.
void OBJECTIVE_COUNTS(const OBJECTIVE& objective, const Matrix<int>& peaks, OBJECTIVE_VALUE& value);

// The figure the search maximises: for the score 10 Ng - 20 Nb - 3 Ne + Nu, for the likelihood
// its value in nats.
double OBJECTIVE_FIGURE(const OBJECTIVE& objective, const OBJECTIVE_VALUE& value);

// The likelihood of a value in nats.
inline double likelihood_nats(const OBJECTIVE_VALUE& value) {
  return static_cast<double>(value.likelihood) * LIKELIHOOD_UNIT;
}

}  // namespace orvelle
