// orvelle_anneal: backbone resonance assignment by simulated annealing with fragment moves.
#include "anneal/anneal_run.hpp"
#include "common/command_line.hpp"

int main(int argc, char** argv) {
  const orvelle::common::ProgramInfo info{
      "orvelle_anneal", "backbone resonance assignment by simulated annealing with fragment moves"};
  return orvelle::common::run_program(info, argc, argv, orvelle::RUN_ANNEAL);
}
