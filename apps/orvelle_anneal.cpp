// orvelle_anneal: backbone resonance assignment by simulated annealing with fragment moves.
#include <iostream>

#include "anneal/anneal_run.hpp"

int main() { return orvelle::RUN_ANNEAL(std::cin, std::cout, std::cerr); }
