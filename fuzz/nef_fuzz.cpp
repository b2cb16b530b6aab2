// Fuzz target: the NEF reader (peak lists, shift lists and the molecular system of a project) and
// the sequence of its first chain. A reader may refuse a file only with a ReadError naming it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/nef.hpp"
#include "formats/read_error.hpp"
#include "formats/sequence_readers.hpp"
#include "fuzz/fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = orvelle::fuzz::write_input("project.nef", data, size);
  try {
    const orvelle::formats::NefProject project = orvelle::formats::read_nef(path);
    (void)orvelle::formats::nef_chain_sequence(project);
  } catch (const orvelle::formats::ReadError&) {
  }
  return 0;
}
