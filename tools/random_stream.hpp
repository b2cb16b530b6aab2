#pragma once
// The tools' own random stream: a 64-bit counter mixed by SplitMix64. It is defined here, not
// taken from the standard library's distributions, so that the same seed gives the same files
// with every compiler and standard library.

#include <cmath>
#include <cstdint>

namespace orvelle::tools {

struct RandomStream {
  std::uint64_t state = 0;
};

inline std::uint64_t next_bits(RandomStream& random) {
  random.state += 0x9e3779b97f4a7c15ULL;
  std::uint64_t z = random.state;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// A uniform value in [0, 1).
inline double uniform(RandomStream& random) { return static_cast<double>(next_bits(random) >> 11) * 0x1.0p-53; }

// A uniform index in 0 .. n - 1 (n >= 1).
inline int index_below(RandomStream& random, int n) {
  return static_cast<int>(next_bits(random) % static_cast<std::uint64_t>(n));
}

// A standard normal value (Box-Muller, one value per two uniform draws).
inline double gaussian(RandomStream& random) {
  const double u1 = 1.0 - uniform(random);  // in (0, 1], so the logarithm is finite
  const double u2 = uniform(random);
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.14159265358979323846 * u2);
}

}  // namespace orvelle::tools
