// orvelle_hy_plan: backbone resonance assignment by Monte Carlo sweeps and NSGA-II search.
#include "common/command_line.hpp"
#include "evolution/evolution_loop.hpp"

int main(int argc, char** argv) {
  const orvelle::common::ProgramInfo info{
      "orvelle_hy_plan", "backbone resonance assignment by Monte Carlo sweeps and NSGA-II search"};
  return orvelle::common::run_program(info, argc, argv, orvelle::RUN_HY_PLAN);
}
