/*
 * Sorts real keys with integer companions by quicksort, and uses that sort to give each row of a
 * front its crowding distance. CROWD_DIST sorts one objective at a time, carrying row numbers
 * along so that each gap is credited to its own row.
 */
#include "selection/crowding.hpp"

#include <utility>

namespace orvelle {

void PARTITION(float* keys, int* companions, int n, int& marker) {
  // Positions are 1-based within the section.
  auto x = [keys](int position) -> float& { return keys[position - 1]; };
  auto c = [companions](int position) -> int& { return companions[position - 1]; };
  const float pivot = x(1);
  int i = 0;
  int j = n + 1;
  while (true) {
    --j;
    while (x(j) > pivot) --j;
    ++i;
    while (x(i) < pivot) ++i;
    if (i < j) {
      std::swap(x(i), x(j));
      std::swap(c(i), c(j));
    } else {
      break;
    }
  }
  // For n of at least 2 both sections are non-empty, so QSORTC's loop and recursion shrink. Keys
  // 2, 1, 3 become 1, 2, 3 with marker 2.
  marker = i == j ? i + 1 : i;
}

void QSORTC(float* keys, int* companions, int n) {
  // The second section is sorted by the loop instead of a second recursive call.
  while (n > 1) {
    int marker = 0;
    PARTITION(keys, companions, n, marker);
    QSORTC(keys, companions, marker - 1);
    keys += marker - 1;
    companions += marker - 1;
    n -= marker - 1;
  }
}

void CROWD_DIST(const Matrix<float>& objectives, int n_objectives, int n_individuals, Array<float>& crowding) {
  const int n = n_individuals;
  for (int i = 1; i <= n; ++i) crowding(i) = 0.0f;
  if (n < 1) return;
  Array<float> x(n);
  Array<int> idx(n);
  Array<float> contribution(n);
  for (int k = 1; k <= n_objectives; ++k) {
    for (int i = 1; i <= n; ++i) {
      x(i) = objectives(i, k);
      idx(i) = i;
      contribution(i) = 0.0f;
    }
    QSORTC(x, idx, n);
    contribution(idx(1)) = 1.0f;
    contribution(idx(n)) = 1.0f;
    if (n <= 2) {
      for (int i = 1; i <= n; ++i) crowding(i) = contribution(i);
      return;
    }
    const float range = x(n) - x(1);
    // An objective equal for all rows adds nothing, even to the ends, and the division by zero is
    // avoided.
    if (range == 0.0f) {
      contribution.fill(0.0f);
    } else {
      // Sorted values 0, 1, 2, 4 give the second (2 - 0) / 4 = 0.5.
      for (int j = 2; j <= n - 1; ++j) contribution(idx(j)) = contribution(idx(j)) + (x(j + 1) - x(j - 1)) / range;
    }
    for (int i = 1; i <= n; ++i) crowding(i) = crowding(i) + contribution(i);
  }
}

}  // namespace orvelle
