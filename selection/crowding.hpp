#pragma once
// CROWD_DIST: how far each member of one front lies from its neighbours in objective space.
// QSORTC / PARTITION: the system's one sort, ascending real keys carrying an integer companion;
// not stable, and its handling of equal keys is fixed (it decides boundary bonuses and ties).

#include "common/array.hpp"
#include "common/matrix.hpp"

namespace orvelle {

void CROWD_DIST(const Matrix<float>& objectives, int n_objectives, int n_individuals, Array<float>& crowding);

// Sorts keys[0..n) ascending, permuting companions[0..n) alike.
void QSORTC(float* keys, int* companions, int n);

// One partition step of the first n entries around the value of keys[0]; marker is the
// 1-based position where the upper section starts.
void PARTITION(float* keys, int* companions, int n, int& marker);

inline void QSORTC(Array<float>& keys, Array<int>& companions, int n) { QSORTC(keys.data(), companions.data(), n); }

}  // namespace orvelle
