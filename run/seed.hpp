#pragma once
// The seed dialogue every program opens its search with.

#include <iosfwd>

#include "common/random_stream.hpp"
#include "common/stop.hpp"

namespace orvelle {

// Asks for the seed, reads it from the console (0 takes it from the clock), reports it and seeds
// the run's random stream with its magnitude.
bool READ_SEED(std::istream& console, std::ostream& out, int& seed, RandomStream& random, Stop& stop);

}  // namespace orvelle
