// Fuzz target: the NMR-STAR reader of assigned shifts. A reader may refuse a file only with a
// ReadError naming it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/nmr_star.hpp"
#include "formats/read_error.hpp"
#include "fuzz/fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = orvelle::fuzz::write_input("entry.str", data, size);
  try {
    (void)orvelle::formats::read_nmr_star(path);
  } catch (const orvelle::formats::ReadError&) {
  }
  return 0;
}
