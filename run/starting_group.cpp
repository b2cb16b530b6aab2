/*
 * Evaluates the starting group and ranks it in two passes. The first stores the counts and hash of
 * each member; the second turns all the counts into objective rows, which the ranking needs
 * complete because it compares members with each other.
 */
#include "run/starting_group.hpp"

#include "model/evaluation.hpp"
#include "selection/objective_rows.hpp"
#include "selection/ranking.hpp"

namespace orvelle {

void EVALUATE_AND_RANK_GROUP(Program program, const Array<SPECTRUM_TABLE>& tables,
                             const CONNECTION_TABLE& connections, int n_residues, int n_tables, int group_size,
                             RUN_COLLECTIONS& run) {
  for (int g = 1; g <= group_size; ++g) {
    ASSIGNMENT& individual = run.GROUP(g);
    // The evaluation is given this copy, which keeps the individual's own peaks, hashed below, out
    // of its reach.
    run.work_peaks = individual.peaks;
    individual.counts =
        EVALUATE_IDV(run.work_peaks, tables, connections, n_tables, n_residues, connections.n_connections);
    individual.hash = PEAKS_HASH(individual.peaks);
  }
  Matrix<float> objectives(group_size, 4);
  for (int g = 1; g <= group_size; ++g) {
    const Counts& counts = run.GROUP(g).counts;
    set_objective_row(objectives, g, program == Program::hybrid ? hybrid_search_row(counts) : score_row(counts));
  }
  RANK_BY_FRONTS(objectives, 4, group_size, run.pareto_order, run.crowding_distance);
}

}  // namespace orvelle
