#pragma once
// Helpers for following a random stream and comparing matrices in operator tests.

#include <cstdint>
#include <utility>
#include <vector>

#include "common/matrix.hpp"
#include "common/random_stream.hpp"

namespace orvelle::test {

// 1 + the integer part of u * n, the product in single precision.
inline int index_of(float u, int n) { return 1 + static_cast<int>(u * static_cast<float>(n)); }

// Seeds for loops over several runs. Small consecutive seeds all give a small first draw, so
// they are spread over the 32-bit range.
inline std::uint32_t spread_seed(std::uint32_t i) { return 2654435761u * i + 12345u; }

// The state of a stream seeded with `seed` after `draws` draws.
inline std::uint32_t state_after(std::uint32_t seed, int draws) {
  RandomStream local;
  local.set(seed);
  for (int d = 0; d < draws; ++d) local.next();
  return local.state();
}

// The (residue, table) cells where two matrices of the same shape differ, residue by residue.
inline std::vector<std::pair<int, int>> changed_cells(const Matrix<int>& before, const Matrix<int>& after) {
  std::vector<std::pair<int, int>> cells;
  for (int r = 1; r <= before.rows(); ++r) {
    for (int t = 1; t <= before.columns(); ++t) {
      if (before(r, t) != after(r, t)) cells.emplace_back(r, t);
    }
  }
  return cells;
}

}  // namespace orvelle::test
