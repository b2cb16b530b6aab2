#pragma once
// PARETO and PARETO_RSTR: non-dominated sorting of objective rows (every column maximised).
// Front 1 lists its members in ascending order; later fronts in order of discovery while the
// fronts before them are peeled.

#include "common/array.hpp"
#include "common/matrix.hpp"

namespace orvelle {

// The fronts of n individuals: `members` lists the individuals front by front, front f holding
// size(f) of them, for f = 1..count.
struct Fronts {
  Array<int> size;
  Array<int> members;
  int count = 0;
};

Fronts PARETO(const Matrix<float>& objectives, int n_objectives, int n_individuals);

// As PARETO, with `restriction` above every objective: a smaller value dominates a larger one.
Fronts PARETO_RSTR(const Matrix<float>& objectives, const Array<int>& restriction, int n_objectives,
                   int n_individuals);

// Pareto order of each individual from the ordering's result (individual i gets the number of
// the front that lists it).
void ORDER_OF_FRONTS(const Fronts& fronts, Array<int>& order_of_individual);

}  // namespace orvelle
