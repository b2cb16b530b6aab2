#pragma once
// MUTATION_AD_1 moves one placed peak of one table to another of its candidate residues (and the
// peak found there back, when it may stand at the first residue); MUTATION_AD_2 makes such a move
// in a random first table and exchanges the two residues' entries in every other table as far as
// the candidate lists allow.

#include "common/random_stream.hpp"
#include "input/connection_table.hpp"
#include "input/spectrum_table.hpp"
#include "model/assignment.hpp"

namespace orvelle {

// Each returns true when `output` holds the moved individual with its counts updated, false (output
// left empty) when the draws found no move.
[[nodiscard]] bool MUTATION_AD_1(const ASSIGNMENT& parent, const Array<SPECTRUM_TABLE>& tables,
                                 const CONNECTION_TABLE& connections, int n_residues, int n_tables,
                                 RandomStream& random, ASSIGNMENT& output);

[[nodiscard]] bool MUTATION_AD_2(const ASSIGNMENT& parent, const Array<SPECTRUM_TABLE>& tables,
                                 const CONNECTION_TABLE& connections, int n_residues, int n_tables,
                                 RandomStream& random, ASSIGNMENT& output);

// Whether `residue` is one of the candidate residues of `peak` in the table.
bool is_candidate_residue(const SPECTRUM_TABLE& table, int peak, int residue);

}  // namespace orvelle
