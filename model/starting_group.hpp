#pragma once
// The seed dialogue, the random starting group, and the evaluation and first ranking of the
// group that every start ends with.

#include <iosfwd>

#include "common/stop.hpp"
#include "input/connection_table.hpp"
#include "input/run_parameters.hpp"
#include "input/spectrum_table.hpp"
#include "model/assignment.hpp"

namespace orvelle {

// Asks for the seed, reads it from the console (0 takes it from the clock), reports it and seeds
// the random stream with its magnitude.
bool READ_SEED(std::istream& console, std::ostream& out, int& seed, Stop& stop);

// Whether the initial data file name asks for a random start ("NULL", "Null" or "null").
bool is_random_start(const std::string& initial_data_file_name);

// Draws every individual of the group among its residues' candidates.
void INITIALIZE_RANDOMLY(const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables, int group_size,
                         RUN_COLLECTIONS& run);

// Evaluates every individual in full and ranks the group (pareto_order, crowding_distance). The
// hybrid program ranks by Ng, Nu, -Nb, -Ne, the pure one by Ng, Nu, -Nb, score.
void EVALUATE_AND_RANK_GROUP(Program program, const Array<SPECTRUM_TABLE>& tables,
                             const CONNECTION_TABLE& connections, int n_residues, int n_tables, int group_size,
                             RUN_COLLECTIONS& run);

// The figure of merit 10 Ng - 20 Nb - 3 Ne + Nu, in single precision.
float score_of(const ASSIGNMENT& individual);

// Ranks n rows of `objectives` into fronts and sets each member's Pareto order and crowding
// distance (within its front).
void RANK_BY_FRONTS(const Matrix<float>& objectives, int n_objectives, int n, Array<int>& pareto_order,
                    Array<float>& crowding_distance);

}  // namespace orvelle
