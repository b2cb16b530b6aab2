#include "selection/pareto.hpp"

#include <vector>

#include "common/console_line.hpp"
#include "common/stop.hpp"

namespace orvelle {

namespace {

enum class Dominance { none, q_dominates_p, p_dominates_q };

// The objective comparison of the ordered pair (p, q), on differences formed in single precision.
Dominance compare_objectives(const Matrix<float>& objectives, int n_objectives, int p, int q) {
  if (n_objectives < 1) return Dominance::none;
  bool all_zero = true, all_non_negative = true, all_non_positive = true;
  for (int k = 1; k <= n_objectives; ++k) {
    const float d = objectives(q, k) - objectives(p, k);
    if (!(d == 0.0f)) all_zero = false;
    if (!(d >= 0.0f)) all_non_negative = false;
    if (!(d <= 0.0f)) all_non_positive = false;
  }
  if (all_zero) return Dominance::none;
  // Both tests are made independently; with ordered numbers at most one of them holds.
  if (all_non_negative) return Dominance::q_dominates_p;
  if (all_non_positive) return Dominance::p_dominates_q;
  return Dominance::none;
}

template <typename Compare>
void sort_into_fronts(int n_individuals, Compare compare, Array<int>& front_size, Array<int>& front_members,
                      int& n_fronts) {
  if (n_individuals < 1) {
    n_fronts = 1;
    return;
  }
  std::vector<int> dominated_count(static_cast<std::size_t>(n_individuals) + 1, 0);
  std::vector<std::vector<int>> dominated_list(static_cast<std::size_t>(n_individuals) + 1);
  for (int f = 1; f <= n_individuals; ++f) front_size(f) = 0, front_members(f) = 0;
  int placed = 0;
  for (int p = 1; p <= n_individuals; ++p) {
    for (int q = 1; q <= n_individuals; ++q) {
      if (q == p) continue;
      const Dominance relation = compare(p, q);
      if (relation == Dominance::q_dominates_p) {
        ++dominated_count[static_cast<std::size_t>(p)];
      } else if (relation == Dominance::p_dominates_q) {
        dominated_list[static_cast<std::size_t>(p)].push_back(q);
      }
    }
    if (dominated_count[static_cast<std::size_t>(p)] == 0) {
      front_members(++placed) = p;
      ++front_size(1);
    }
  }
  n_fronts = 1;
  int offset = 0;
  for (int r = 1; placed < n_individuals; ++r) {
    if (r > n_individuals) stop_program(ConsoleLine().text("error pareto"));
    int joined = 0;
    for (int position = offset + 1; position <= offset + front_size(r); ++position) {
      for (const int q : dominated_list[static_cast<std::size_t>(front_members(position))]) {
        if (--dominated_count[static_cast<std::size_t>(q)] == 0) {
          front_members(++placed) = q;
          ++joined;
        }
      }
    }
    if (r < n_individuals) front_size(r + 1) = joined;
    ++n_fronts;
    offset += front_size(r);
  }
}

}  // namespace

void PARETO(const Matrix<float>& objectives, int n_objectives, int n_individuals, Array<int>& front_size,
            Array<int>& front_members, int& n_fronts) {
  sort_into_fronts(
      n_individuals, [&](int p, int q) { return compare_objectives(objectives, n_objectives, p, q); }, front_size,
      front_members, n_fronts);
}

void PARETO_RSTR(const Matrix<float>& objectives, const Array<int>& restriction, int n_objectives, int n_individuals,
                 Array<int>& front_size, Array<int>& front_members, int& n_fronts) {
  sort_into_fronts(
      n_individuals,
      [&](int p, int q) {
        if (restriction(q) < restriction(p)) return Dominance::q_dominates_p;
        if (restriction(p) < restriction(q)) return Dominance::p_dominates_q;
        return compare_objectives(objectives, n_objectives, p, q);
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
