// orvelle_plan: backbone resonance assignment by NSGA-II search with a lucky ratio.
#include "common/command_line.hpp"
#include "pure/pure_loop.hpp"

int main(int argc, char** argv) {
  const orvelle::common::ProgramInfo info{
      "orvelle_plan", "backbone resonance assignment by NSGA-II search with a lucky ratio"};
  return orvelle::common::run_program(info, argc, argv, orvelle::RUN_PLAN);
}
