// Fuzz target: the free-format reader, with lists of integers, reals and texts of every width.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "common/free_format_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the list's shape; the rest is the text read.
  const unsigned shape = data[0];
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  orvelle::FreeFormatReader reader(in, "input.txt");
  int integers[4] = {};
  float reals[4] = {};
  std::string texts[2];
  std::vector<orvelle::ReadItem> items;
  for (unsigned k = 0; k < 1 + shape % 8; ++k) {
    switch ((shape >> (3 + k % 3)) % 3) {
      case 0: items.push_back(orvelle::integer_item(integers[k % 4])); break;
      case 1: items.push_back(orvelle::real_item(reals[k % 4])); break;
      default: items.push_back(orvelle::text_item(texts[k % 2], static_cast<int>(k * 7 % 130))); break;
    }
  }
  for (int read = 0; read < 10000; ++read) {
    if (shape & 0x80) {
      std::string line;
      if (!reader.read_line(line, "a line")) break;
    }
    if (!reader.read(items, "the fuzzed list")) {
      (void)reader.failure_message();
      break;
    }
  }
  return 0;
}
