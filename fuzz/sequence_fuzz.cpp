// Fuzz target: the sequence file.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzz_input.hpp"
#include "input/sequence.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = orvelle::fuzz::write_input("sequence.txt", data, size);
  std::ostringstream out;
  std::string sequence;
  int n_residues = 0;
  orvelle::Stop stop;
  // The return value and the stop are ignored because a refused file is an ordinary result here;
  // the target looks for crashes while reading.
  orvelle::READ_SEQUENCE(path, out, sequence, n_residues, stop);
  return 0;
}
