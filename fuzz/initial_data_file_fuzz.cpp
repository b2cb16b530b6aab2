// Fuzz target: a result data file read as the start of a run over two fixed tables, by the title
// tests of both programs.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fixed_tables.hpp"
#include "model/assignment.hpp"
#include "model/initial_data_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const orvelle::Array<orvelle::SPECTRUM_TABLE> tables = orvelle::fuzz::fixed_tables();
  if (size == 0) return 0;
  const std::string path = orvelle::fuzz::write_input("start.txt", data + 1, size - 1);
  const int n_residues = static_cast<int>(std::string(orvelle::fuzz::FIXED_SEQUENCE).size());
  const int group_size = 1 + data[0] % 4;
  const auto program = data[0] & 0x80 ? orvelle::Program::pure : orvelle::Program::hybrid;
  orvelle::RUN_COLLECTIONS collections;
  orvelle::CREATE_RUN_COLLECTIONS(group_size, 0, n_residues, 2, collections);
  std::ostringstream out;
  orvelle::Stop stop;
  orvelle::READ_INITIAL_DATA_FILE(program, path, tables, n_residues, 2, group_size, out, collections, stop);
  return 0;
}
