// Fuzz target: a spectrum table, then its candidate tables and pre-assigned peaks against a
// fixed sequence, as start-up makes them.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzz_input.hpp"
#include "input/candidates.hpp"
#include "input/spectrum_table.hpp"
#include "model/assignment.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string sequence = "MQIFVKTLTGKTITLEVEPSDTIENVKAKI";
  const int n_residues = static_cast<int>(sequence.size());
  const std::string path = orvelle::fuzz::write_input("peaks.txt", data, size);
  std::ostringstream out;
  orvelle::Array<orvelle::SPECTRUM_TABLE> tables(1);
  orvelle::Stop stop;
  if (!orvelle::READ_SPECTRUM_TABLE(1, path, n_residues, out, tables(1), stop)) return 0;
  orvelle::BUILD_CANDIDATE_TABLES(sequence, n_residues, tables);
  orvelle::RUN_COLLECTIONS collections;
  orvelle::CREATE_RUN_COLLECTIONS(2, 1, n_residues, 1, collections);
  if (orvelle::APPLY_PREASSIGNED_PEAKS(n_residues, tables, collections.GROUP, 2, out, stop)) {
    orvelle::CHECK_SINGLE_PREASSIGNMENTS(n_residues, tables, stop);
    orvelle::CHECK_SOME_CANDIDATE(n_residues, tables, stop);
  }
  return 0;
}
