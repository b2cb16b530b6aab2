#include "selection/pareto.hpp"

#include <vector>

#include "common/console_line.hpp"
#include "common/stop.hpp"

namespace orvelle {

namespace {

enum class Dominance { none, q_dominates_p, p_dominates_q };

// The objective rows copied row by row, so that one row's values lie side by side.
class ObjectiveRows {
 public:
  ObjectiveRows(const Matrix<float>& objectives, int n_objectives, int n_individuals)
      : width_(n_objectives < 1 ? 0 : n_objectives),
        values_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(n_individuals)) {
    for (int i = 1; i <= n_individuals; ++i) {
      for (int k = 1; k <= width_; ++k) values_[index(i, k)] = objectives(i, k);
    }
  }

  // The comparison of the ordered pair (p, q) on the differences q - p formed in single
  // precision. The pair (q, p) gives the mirror result, since q - p and p - q differ in sign only.
  Dominance compare(int p, int q) const {
    if (width_ == 0) return Dominance::none;
    const float* a = &values_[index(p, 1)];
    const float* b = &values_[index(q, 1)];
    bool all_zero = true, all_non_negative = true, all_non_positive = true;
    for (int k = 0; k < width_; ++k) {
      const float d = b[k] - a[k];
      all_zero = all_zero && d == 0.0f;
      all_non_negative = all_non_negative && d >= 0.0f;
      all_non_positive = all_non_positive && d <= 0.0f;
    }
    if (all_zero) return Dominance::none;
    if (all_non_negative) return Dominance::q_dominates_p;
    if (all_non_positive) return Dominance::p_dominates_q;
    return Dominance::none;
  }

 private:
  std::size_t index(int i, int k) const {
    return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(k - 1);
  }
  int width_;
  std::vector<float> values_;
};

// Sorts into fronts without keeping the dominance lists: a member's dominated individuals are
// found again when its front is peeled, by testing the unplaced individuals in ascending order
// (the order the lists would hold). Memory stays linear in the number of individuals.
template <typename Compare>
void sort_into_fronts(int n, Compare compare, Array<int>& front_size, Array<int>& front_members, int& n_fronts) {
  if (n < 1) {
    n_fronts = 1;
    return;
  }
  for (int f = 1; f <= n; ++f) front_size(f) = 0, front_members(f) = 0;
  std::vector<int> dominated_count(static_cast<std::size_t>(n) + 1, 0);
  for (int p = 1; p <= n; ++p) {
    for (int q = p + 1; q <= n; ++q) {
      const Dominance relation = compare(p, q);
      if (relation == Dominance::q_dominates_p) {
        ++dominated_count[static_cast<std::size_t>(p)];
      } else if (relation == Dominance::p_dominates_q) {
        ++dominated_count[static_cast<std::size_t>(q)];
      }
    }
  }
  int placed = 0;
  std::vector<int> unplaced;
  for (int p = 1; p <= n; ++p) {
    if (dominated_count[static_cast<std::size_t>(p)] == 0) {
      front_members(++placed) = p;
      ++front_size(1);
    } else {
      unplaced.push_back(p);
    }
  }
  n_fronts = 1;
  int offset = 0;
  std::vector<int> still_unplaced;
  for (int r = 1; placed < n; ++r) {
    if (r > n) stop_program(ConsoleLine().text("error pareto"));
    int joined = 0;
    for (int position = offset + 1; position <= offset + front_size(r); ++position) {
      const int p = front_members(position);
      for (const int q : unplaced) {
        if (compare(p, q) == Dominance::p_dominates_q && --dominated_count[static_cast<std::size_t>(q)] == 0) {
          front_members(++placed) = q;
          ++joined;
        }
      }
    }
    if (r < n) front_size(r + 1) = joined;
    ++n_fronts;
    offset += front_size(r);
    still_unplaced.clear();
    for (const int q : unplaced) {
      if (dominated_count[static_cast<std::size_t>(q)] != 0) still_unplaced.push_back(q);
    }
    unplaced.swap(still_unplaced);
  }
}

}  // namespace

void PARETO(const Matrix<float>& objectives, int n_objectives, int n_individuals, Array<int>& front_size,
            Array<int>& front_members, int& n_fronts) {
  const ObjectiveRows rows(objectives, n_objectives, n_individuals);
  sort_into_fronts(
      n_individuals, [&rows](int p, int q) { return rows.compare(p, q); }, front_size, front_members, n_fronts);
}

void PARETO_RSTR(const Matrix<float>& objectives, const Array<int>& restriction, int n_objectives, int n_individuals,
                 Array<int>& front_size, Array<int>& front_members, int& n_fronts) {
  const ObjectiveRows rows(objectives, n_objectives, n_individuals);
  sort_into_fronts(
      n_individuals,
      [&](int p, int q) {
        if (restriction(q) < restriction(p)) return Dominance::q_dominates_p;
        if (restriction(p) < restriction(q)) return Dominance::p_dominates_q;
        return rows.compare(p, q);
      },
      front_size, front_members, n_fronts);
}

void ORDER_OF_FRONTS(const Array<int>& front_size, const Array<int>& front_members, int n_fronts,
                     Array<int>& order_of_individual) {
  int position = 0;
  for (int f = 1; f <= n_fronts; ++f) {
    for (int k = 1; k <= front_size(f); ++k) order_of_individual(front_members(++position)) = f;
  }
}

}  // namespace orvelle
