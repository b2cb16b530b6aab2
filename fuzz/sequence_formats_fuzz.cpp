// Fuzz target: the sequence readers of orvelle_prepare (the first byte chooses FASTA, one-letter
// text, XEASY .seq or the reader told from the text). A reader may refuse a file only with a
// ReadError naming it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/read_error.hpp"
#include "formats/sequence_readers.hpp"
#include "fuzz/fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string path = orvelle::fuzz::write_input("protein.txt", data + 1, size - 1);
  try {
    switch (data[0] % 4) {
      case 0: (void)orvelle::formats::read_fasta(path); break;
      case 1: (void)orvelle::formats::read_one_letter_text(path); break;
      case 2: (void)orvelle::formats::read_xeasy_seq(path); break;
      default: (void)orvelle::formats::read_sequence_file(path); break;
    }
  } catch (const orvelle::formats::ReadError&) {
  }
  return 0;
}
