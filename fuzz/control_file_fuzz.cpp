// Fuzz target: the control files of the three programs and the checks made after their echo.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "anneal/anneal_control.hpp"
#include "fuzz/fuzz_input.hpp"
#include "input/control_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the program; the rest is the control file.
  const std::string path = orvelle::fuzz::write_input("control.txt", data + 1, size - 1);
  std::istringstream console(path + "\n");
  std::ostringstream out;
  orvelle::Stop stop;
  switch (data[0] % 3) {
    case 0:
    case 1: {
      const auto program = data[0] % 3 == 0 ? orvelle::Program::hybrid : orvelle::Program::pure;
      orvelle::RUN_PARAMETERS parameters;
      if (orvelle::READ_CONTROL_FILE(program, console, out, parameters, stop)) {
        orvelle::CHECK_RUN_PARAMETERS(parameters, stop);
      }
      break;
    }
    default: {
      orvelle::ANNEAL_PARAMETERS parameters;
      if (orvelle::READ_ANNEAL_CONTROL_FILE(console, out, parameters, stop)) {
        orvelle::CHECK_ANNEAL_PARAMETERS(parameters, stop);
      }
      break;
    }
  }
  return 0;
}
