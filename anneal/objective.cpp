/*
 * Sets up either kind of objective and works out the values the anneal compares. A full evaluation
 * fills the counts for both kinds and gives the value a known start, which later cell changes
 * adjust one by one. With the likelihood those changes leave the counts stale, and they are
 * recounted from the matrix on request.
 */
#include "anneal/objective.hpp"

#include "model/evaluation.hpp"

namespace orvelle {

OBJECTIVE make_score_objective(const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                               int n_residues, int n_tables) {
  OBJECTIVE objective;
  objective.kind = ObjectiveKind::score;
  // Only the addresses are kept, so the tables and connections must outlive the objective.
  objective.tables = &tables;
  objective.connections = &connections;
  objective.n_residues = n_residues;
  objective.n_tables = n_tables;
  return objective;
}

OBJECTIVE make_likelihood_objective(const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                                    const std::string& sequence, int n_residues, int n_tables,
                                    const LIKELIHOOD_SETTINGS& settings) {
  // Starting from the score's objective sets the pointers that a recount of the four counts needs
  // under the likelihood too.
  OBJECTIVE objective = make_score_objective(tables, connections, n_residues, n_tables);
  objective.kind = ObjectiveKind::likelihood;
  BUILD_LIKELIHOOD_MODEL(tables, connections, sequence, n_residues, n_tables, settings, objective.likelihood);
  return objective;
}

namespace {

void evaluate_counts(const OBJECTIVE& objective, const Matrix<int>& peaks, OBJECTIVE_VALUE& value) {
  value.counts = EVALUATE_IDV(peaks, *objective.tables, *objective.connections, objective.n_tables,
                              objective.n_residues, objective.connections->n_connections);
  value.counts_current = true;
}

}  // namespace

void OBJECTIVE_FULL(const OBJECTIVE& objective, const Matrix<int>& peaks, OBJECTIVE_VALUE& value) {
  evaluate_counts(objective, peaks, value);
  value.likelihood = objective.kind == ObjectiveKind::likelihood ? LIKELIHOOD_FULL(objective.likelihood, peaks) : 0;
}

void score_cell_change(const OBJECTIVE& objective, const Matrix<int>& W, int residue, int table, int old_peak,
                       int new_peak, OBJECTIVE_VALUE& value) {
  // ADD_CELL_CHANGE takes the table before the residue, the reverse of this function's own order.
  ADD_CELL_CHANGE(W, *objective.tables, *objective.connections, objective.n_tables, objective.n_residues, table,
                  residue, old_peak, new_peak, value.counts);
}

void OBJECTIVE_COUNTS(const OBJECTIVE& objective, const Matrix<int>& peaks, OBJECTIVE_VALUE& value) {
  if (!value.counts_current) evaluate_counts(objective, peaks, value);
}

double OBJECTIVE_FIGURE(const OBJECTIVE& objective, const OBJECTIVE_VALUE& value) {
  // Stale counts do no harm here, as this branch reads the likelihood alone.
  if (objective.kind == ObjectiveKind::likelihood) return likelihood_nats(value);
  return double_score(value.counts);
}

}  // namespace orvelle
