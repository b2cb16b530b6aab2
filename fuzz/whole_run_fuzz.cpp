// Fuzz target: whole runs of orvelle_hy_plan (Monte Carlo sweeps, one NSGA-II attempt) and of
// orvelle_anneal on fuzzed inputs. The input holds the sequence, two spectrum tables and the
// connection table, separated by lines "=="; the first byte chooses the program and the seed.
// Small fixed schedules keep each run short.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "anneal/anneal_run.hpp"
#include "evolution/evolution_loop.hpp"
#include "fuzz/fuzz_input.hpp"

namespace {

std::vector<std::string> pieces_of(const std::string& text, std::size_t count) {
  std::vector<std::string> pieces(count);
  std::size_t start = 0;
  for (std::size_t k = 0; k < count && start <= text.size(); ++k) {
    const std::size_t end = k + 1 < count ? text.find("\n==\n", start) : std::string::npos;
    pieces[k] = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end == std::string::npos) break;
    start = end + 4;
  }
  return pieces;
}

std::string write_piece(const char* name, const std::string& text) {
  return orvelle::fuzz::write_input(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool anneal = data[0] & 1;
  const std::vector<std::string> pieces =
      pieces_of(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), 4);
  const std::string sequence = write_piece("run_sequence.txt", pieces[0]);
  const std::string table1 = write_piece("run_table1.txt", pieces[1]);
  const std::string table2 = write_piece("run_table2.txt", pieces[2]);
  const std::string connections = write_piece("run_connections.txt", pieces[3]);
  const std::string folder = orvelle::fuzz::scratch_folder().string();
  std::string control = std::string(anneal ? "ORVELLE_ANNEAL" : "ORVELLE_HY_PLAN") + " fuzzed run\nfiles\n" +
                        sequence + "\n2\n" + table1 + "\n" + table2 + "\n" + connections + "\nNULL\n" + folder +
                        "/run_result.txt\n" + folder + "/run_table_\nparameters\n";
  control += anneal ? "0\n40\n3.0\n1.0\n2\n1\n3\nlikelihood\n1.0\n3\n4\n0\n0\n"
                    : "4\n2\n2\n1\n3\n2\n0.8\n0.5\n0.8\n0.1\n0.5\n1\n0.5\n2\n1\n3\n0.25\n0.5\n";
  const std::string control_file = write_piece("run_control.txt", control);
  std::istringstream console(control_file + "\n" + std::to_string(data[0] >> 1) + "\n");
  std::ostringstream out, err;
  if (anneal) {
    orvelle::RUN_ANNEAL(console, out, err);
  } else {
    orvelle::RUN_HY_PLAN(console, out, err);
  }
  return 0;
}
