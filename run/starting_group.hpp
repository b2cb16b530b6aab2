#pragma once
// The evaluation and first ranking of the group that every start of the evolutionary programs
// ends with.

#include "input/connection_table.hpp"
#include "input/run_parameters.hpp"
#include "input/spectrum_table.hpp"
#include "model/assignment.hpp"

namespace orvelle {

// Evaluates every individual in full and ranks the group (pareto_order, crowding_distance). The
// hybrid program ranks by Ng, Nu, -Nb, -Ne, the pure one by Ng, Nu, -Nb, score.
void EVALUATE_AND_RANK_GROUP(Program program, const Array<SPECTRUM_TABLE>& tables,
                             const CONNECTION_TABLE& connections, int n_residues, int n_tables, int group_size,
                             RUN_COLLECTIONS& run);

}  // namespace orvelle
