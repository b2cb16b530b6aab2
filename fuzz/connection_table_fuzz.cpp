// Fuzz target: a connection table over two fixed spectrum tables, then its index and the
// peak-pair outcomes that scoring looks up.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fixed_tables.hpp"
#include "input/connection_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const orvelle::Array<orvelle::SPECTRUM_TABLE> tables = orvelle::fuzz::fixed_tables();
  const std::string path = orvelle::fuzz::write_input("connections.txt", data, size);
  std::ostringstream out;
  orvelle::CONNECTION_TABLE connections;
  orvelle::Stop stop;
  const int n_residues = static_cast<int>(std::string(orvelle::fuzz::FIXED_SEQUENCE).size());
  if (orvelle::READ_CONNECTION_TABLE(path, "Fail to open connection file: ", tables, n_residues, out, connections,
                                     stop)) {
    orvelle::INDEX_PEAK_OUTCOMES(connections, tables);
  }
  return 0;
}
