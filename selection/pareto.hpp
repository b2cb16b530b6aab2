#pragma once
// PARETO and PARETO_RSTR: non-dominated sorting of objective rows (every column maximised).
// Front 1 lists its members in ascending order; later fronts in order of discovery while the
// fronts before them are peeled.

#include "common/array.hpp"
#include "common/matrix.hpp"

namespace orvelle {

void PARETO(const Matrix<float>& objectives, int n_objectives, int n_individuals, Array<int>& front_size,
            Array<int>& front_members, int& n_fronts);

// As PARETO, with `restriction` above every objective: a smaller value dominates a larger one.
void PARETO_RSTR(const Matrix<float>& objectives, const Array<int>& restriction, int n_objectives, int n_individuals,
                 Array<int>& front_size, Array<int>& front_members, int& n_fronts);

// Pareto order of each individual from the ordering's result (individual i gets the number of
// the front that lists it).
void ORDER_OF_FRONTS(const Array<int>& front_size, const Array<int>& front_members, int n_fronts,
                     Array<int>& order_of_individual);

}  // namespace orvelle
