// Fuzz target: a spectrum table, then what start-up and the first evaluation make of it against a
// fixed sequence: its candidate tables and pre-assigned peaks, the peak-pair outcomes of a
// connection of the table with itself (its first column, residue i with i + 1), a random group
// and its scores.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzz_input.hpp"
#include "input/candidates.hpp"
#include "model/preassigned_peaks.hpp"
#include "input/connection_table.hpp"
#include "input/spectrum_table.hpp"
#include "model/assignment.hpp"
#include "model/random_start.hpp"
#include "run/starting_group.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string sequence = "MQIFVKTLTGKTITLEVEPSDTIENVKAKI";
  const int n_residues = static_cast<int>(sequence.size());
  const int group_size = 3;
  const std::string path = orvelle::fuzz::write_input("peaks.txt", data, size);
  std::ostringstream out;
  orvelle::Array<orvelle::SPECTRUM_TABLE> tables(1);
  orvelle::Stop stop;
  if (!orvelle::READ_SPECTRUM_TABLE(1, path, n_residues, out, tables(1), stop)) return 0;
  orvelle::BUILD_CANDIDATE_TABLES(sequence, n_residues, tables);
  orvelle::RUN_COLLECTIONS collections;
  orvelle::CREATE_RUN_COLLECTIONS(group_size, 1, n_residues, 1, collections);
  if (!orvelle::APPLY_PREASSIGNED_PEAKS(n_residues, tables, collections.GROUP, group_size, out, stop)) return 0;
  orvelle::CHECK_SINGLE_PREASSIGNMENTS(n_residues, tables, stop);
  orvelle::CHECK_SOME_CANDIDATE(n_residues, tables, stop);  // a run stops there; the rest goes on regardless
  if (tables(1).n_columns < 1) return 0;
  orvelle::CONNECTION_TABLE connections;
  connections.n_connections = 1;
  connections.rows = orvelle::Matrix<int>(1, 6);
  const int row[] = {1, 1, 1, 1, 0, -1};
  for (int c = 1; c <= 6; ++c) connections.rows(1, c) = row[c - 1];
  orvelle::INDEX_CONNECTION_TABLE(connections);
  orvelle::INDEX_PEAK_OUTCOMES(connections, tables);
  orvelle::RandomStream random;
  orvelle::INITIALIZE_RANDOMLY(tables, n_residues, 1, group_size, random, collections);
  orvelle::EVALUATE_AND_RANK_GROUP(orvelle::Program::hybrid, tables, connections, n_residues, 1, group_size,
                                   collections);
  return 0;
}
