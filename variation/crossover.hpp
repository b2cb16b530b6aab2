#pragma once
// SHUFFLE_Y, the random permutation of an integer list, and CROSSOVER: two children from two
// parents by exchanging the peaks of one residue in one table.

#include <array>

#include "common/array.hpp"
#include "common/random_stream.hpp"
#include "input/connection_table.hpp"
#include "input/spectrum_table.hpp"
#include "model/assignment.hpp"

namespace orvelle {

// Permutes y(1..n) in place with exactly n draws; n < 1 does nothing.
void SHUFFLE_Y(Array<int>& y, int n, RandomStream& random);

// SHUFFLE_Y's permutation settled one position at a time, for callers that read the list from
// the front and mostly stop after a few entries. The given stream moves on at once past the n
// draws SHUFFLE_Y makes, so every later draw is the one it would be; the list's positions are
// settled from a copy of the stream as they are read.
class LazyShuffle {
 public:
  LazyShuffle(Array<int>& y, int n, RandomStream& random);
  // y(i) as SHUFFLE_Y leaves it; positions are read in ascending order, each at most n.
  int at(int i);

 private:
  Array<int>& y_;
  int n_;
  int settled_ = 0;
  RandomStream draws_;
};

// True when child k is parent k with the other parent's entry at one residue of one table, its
// counts updated; false (the children left empty) when no residue allows the exchange.
[[nodiscard]] bool CROSSOVER(const std::array<ASSIGNMENT, 2>& parents, const Array<SPECTRUM_TABLE>& tables,
                             const CONNECTION_TABLE& connections, int n_residues, int n_tables, RandomStream& random,
                             std::array<ASSIGNMENT, 2>& children);

// The same with the parents given where they stand, without copying them first.
[[nodiscard]] bool CROSSOVER(const ASSIGNMENT& parent_1, const ASSIGNMENT& parent_2,
                             const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections, int n_residues,
                             int n_tables, RandomStream& random, std::array<ASSIGNMENT, 2>& children);

// How many residues hold `peak` in column `table` of `peaks`.
int count_uses(const Matrix<int>& peaks, int n_residues, int table, int peak);

}  // namespace orvelle
