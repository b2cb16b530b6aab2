// orvelle_hy_plan: backbone resonance assignment by Monte Carlo sweeps and NSGA-II search.
#include <iostream>

#include "evolution/evolution_loop.hpp"

int main() { return orvelle::RUN_HY_PLAN(std::cin, std::cout, std::cerr); }
