#pragma once
// Two small spectrum tables read from text, for the fuzz targets whose files refer to tables.

#include <sstream>
#include <string>

#include "fuzz/fuzz_input.hpp"
#include "input/candidates.hpp"
#include "input/spectrum_table.hpp"

namespace orvelle::fuzz {

inline constexpr const char* FIXED_SEQUENCE = "MQIFVKTL";

// Table 1: 4 peaks of 2 columns; table 2: 3 peaks of 3 columns, one shift absent.
inline Array<SPECTRUM_TABLE> fixed_tables() {
  const char* texts[] = {
      "4 2\n55.1 120.3 0.3 0.3 1 M\n56.0 121.1 0.3 0.3 2 QI\n57.2 119.8 0.3 0.3 1 F4\n58.0 118.0 0.3 0.3 1 VKTL\n",
      "3 3\n55.0 30.1 120.2 0.3 0.3 0.3 1 MQ\n1001 31.0 121.0 0.3 0.3 0.3 1 IF\n57.1 29.9 119.9 0.3 0.3 0.3 1 K6\n"};
  const std::string sequence = FIXED_SEQUENCE;
  const int n_residues = static_cast<int>(sequence.size());
  Array<SPECTRUM_TABLE> tables(2);
  for (int k = 1; k <= 2; ++k) {
    const std::string text = texts[k - 1];
    const std::string path = write_input("table" + std::to_string(k) + ".txt",
                                         reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    std::ostringstream out;
    Stop stop;
    READ_SPECTRUM_TABLE(k, path, n_residues, out, tables(k), stop);
  }
  BUILD_CANDIDATE_TABLES(sequence, n_residues, tables);
  return tables;
}

}  // namespace orvelle::fuzz
