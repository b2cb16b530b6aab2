// orvelle_plan: backbone resonance assignment by NSGA-II search with a lucky ratio.
#include <iostream>

#include "pure/pure_loop.hpp"

int main() { return orvelle::RUN_PLAN(std::cin, std::cout, std::cerr); }
