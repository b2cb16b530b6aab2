// Fuzz target: every single-spectrum peak-list format that orvelle_prepare reads (the first byte
// chooses Sparky, XEASY, NMRPipe or the format told from the text). A reader may refuse a file
// only with a ReadError naming it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/peak_list_reader.hpp"
#include "formats/read_error.hpp"
#include "fuzz/fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const formats[] = {"sparky", "xeasy", "nmrpipe", "auto"};
  const char* format = formats[data[0] % 4];
  const std::string path = orvelle::fuzz::write_input("peaks.txt", data + 1, size - 1);
  try {
    (void)orvelle::formats::read_peak_list(path, format);
  } catch (const orvelle::formats::ReadError&) {
  }
  return 0;
}
