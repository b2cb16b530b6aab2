#include "selection/pareto.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/console_line.hpp"
#include "common/stop.hpp"

namespace orvelle {

namespace {

// Objective rows of a set of individuals, one contiguous column per objective, with their
// restriction values when there are any. The dominance tests of one individual against a whole
// set are made column by column, which the compiler turns into vector instructions.
class RowSet {
 public:
  RowSet(int n_objectives, bool restricted) : width_(n_objectives < 1 ? 0 : n_objectives), restricted_(restricted) {}

  void assign(const Matrix<float>& objectives, const Array<int>* restriction, const std::vector<int>& members) {
    size_ = members.size();
    values_.resize(size_ * static_cast<std::size_t>(width_));
    for (int k = 0; k < width_; ++k) {
      float* column = &values_[static_cast<std::size_t>(k) * size_];
      for (std::size_t i = 0; i < size_; ++i) column[i] = objectives(members[i], k + 1);
    }
    restriction_.resize(restricted_ ? size_ : 0);
    for (std::size_t i = 0; i < restriction_.size(); ++i) restriction_[i] = (*restriction)(members[i]);
  }

  // For the individual with objective row `row` (and restriction `level`) against members
  // [first, size): dominated_by[i] = 1 when member i dominates it, dominates[i] = 1 when it
  // dominates member i. Differences are formed member minus individual in single precision.
  void compare(const float* row, int level, std::size_t first, std::vector<std::uint8_t>& dominated_by,
               std::vector<std::uint8_t>& dominates) const {
    dominated_by.resize(size_);
    dominates.resize(size_);
    if (restricted_) {
      compare_width<true>(row, level, first, dominated_by.data(), dominates.data());
    } else {
      compare_width<false>(row, level, first, dominated_by.data(), dominates.data());
    }
  }

  const float* row_of(std::size_t i, std::vector<float>& buffer) const {
    buffer.resize(static_cast<std::size_t>(width_));
    for (int k = 0; k < width_; ++k) buffer[static_cast<std::size_t>(k)] = values_[static_cast<std::size_t>(k) * size_ + i];
    return buffer.data();
  }
  int level_of(std::size_t i) const { return restricted_ ? restriction_[i] : 0; }

 private:
  template <bool RESTRICTED>
  void compare_width(const float* row, int level, std::size_t first, std::uint8_t* by, std::uint8_t* over) const {
    switch (width_) {
      case 0: compare_rows<RESTRICTED, 0>(row, level, first, by, over); break;
      case 1: compare_rows<RESTRICTED, 1>(row, level, first, by, over); break;
      case 2: compare_rows<RESTRICTED, 2>(row, level, first, by, over); break;
      case 3: compare_rows<RESTRICTED, 3>(row, level, first, by, over); break;
      case 4: compare_rows<RESTRICTED, 4>(row, level, first, by, over); break;
      default: compare_rows<RESTRICTED, -1>(row, level, first, by, over); break;
    }
  }

  // WIDTH is the number of objectives when it is small, -1 for any other number. The flags are
  // formed with bitwise operations so that the loop runs on vector registers.
  template <bool RESTRICTED, int WIDTH>
  void compare_rows(const float* row, int level, std::size_t first, std::uint8_t* __restrict by_out,
                    std::uint8_t* __restrict over_out) const {
    const int width = WIDTH >= 0 ? WIDTH : width_;
    const float* __restrict values = values_.data();
    const int* __restrict levels = restriction_.data();
    const std::size_t stride = size_;
    for (std::size_t i = first; i < size_; ++i) {
      int not_equal = 0, non_negative = 1, non_positive = 1;
      for (int k = 0; k < width; ++k) {
        const float d = values[static_cast<std::size_t>(k) * stride + i] - row[k];
        not_equal |= static_cast<int>(d != 0.0f);
        non_negative &= static_cast<int>(d >= 0.0f);
        non_positive &= static_cast<int>(d <= 0.0f);
      }
      // With nothing to compare (no objective) the objective test records nothing.
      int by = not_equal & non_negative;
      int over = not_equal & non_positive & (by ^ 1);
      if constexpr (RESTRICTED) {
        const int other = levels[i];
        const int same = static_cast<int>(other == level);
        by = static_cast<int>(other < level) | (same & by);
        over = static_cast<int>(other > level) | (same & over);
      }
      by_out[i] = static_cast<std::uint8_t>(by);
      over_out[i] = static_cast<std::uint8_t>(over);
    }
  }

  int width_;
  bool restricted_;
  std::size_t size_ = 0;
  std::vector<float> values_;
  std::vector<int> restriction_;
};

// Non-dominated sorting without dominance lists: when a front is peeled, the individuals each of
// its members dominates are found again by testing the unplaced ones in ascending order (the
// order the lists would hold). Memory stays linear in the number of individuals.
void sort_into_fronts(const Matrix<float>& objectives, const Array<int>* restriction, int n_objectives, int n,
                      Array<int>& front_size, Array<int>& front_members, int& n_fronts) {
  if (n < 1) {
    n_fronts = 1;
    return;
  }
  for (int f = 1; f <= n; ++f) front_size(f) = 0, front_members(f) = 0;
  std::vector<int> everyone(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) everyone[static_cast<std::size_t>(i)] = i + 1;
  RowSet all(n_objectives, restriction != nullptr);
  all.assign(objectives, restriction, everyone);

  // dominated_count(p): the individuals that dominate p, from one test per unordered pair.
  std::vector<int> dominated_count(static_cast<std::size_t>(n) + 1, 0);
  std::vector<std::uint8_t> dominated_by, dominates;
  std::vector<float> row;
  for (int p = 1; p < n; ++p) {
    const std::size_t self = static_cast<std::size_t>(p - 1);
    all.compare(all.row_of(self, row), all.level_of(self), self + 1, dominated_by, dominates);
    int count = 0;
    for (std::size_t i = self + 1; i < static_cast<std::size_t>(n); ++i) {
      count += dominated_by[i];
      dominated_count[i + 1] += dominates[i];
    }
    dominated_count[static_cast<std::size_t>(p)] += count;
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
  RowSet rest(n_objectives, restriction != nullptr);
  std::vector<int> still_unplaced;
  for (int r = 1; placed < n; ++r) {
    if (r > n) stop_program(ConsoleLine().text("error pareto"));
    rest.assign(objectives, restriction, unplaced);
    int joined = 0;
    for (int position = offset + 1; position <= offset + front_size(r); ++position) {
      const std::size_t p = static_cast<std::size_t>(front_members(position) - 1);
      rest.compare(all.row_of(p, row), all.level_of(p), 0, dominated_by, dominates);
      for (std::size_t i = 0; i < unplaced.size(); ++i) {
        if (dominates[i] && --dominated_count[static_cast<std::size_t>(unplaced[i])] == 0) {
          front_members(++placed) = unplaced[i];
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
  sort_into_fronts(objectives, nullptr, n_objectives, n_individuals, front_size, front_members, n_fronts);
}

// Every individual with a smaller restriction dominates every one with a larger, so the fronts
// are those of each restriction value's own individuals under the objectives alone, value by
// value in ascending order: the first front of a value becomes free, in ascending order of its
// members, when the last front of the smaller values is peeled, and within one value the peeling
// goes as for the objectives alone.
void PARETO_RSTR(const Matrix<float>& objectives, const Array<int>& restriction, int n_objectives, int n_individuals,
                 Array<int>& front_size, Array<int>& front_members, int& n_fronts) {
  if (n_individuals < 1) {
    n_fronts = 1;
    return;
  }
  for (int f = 1; f <= n_individuals; ++f) front_size(f) = 0, front_members(f) = 0;
  std::vector<int> order(static_cast<std::size_t>(n_individuals));
  for (int i = 0; i < n_individuals; ++i) order[static_cast<std::size_t>(i)] = i + 1;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return restriction(a) < restriction(b); });
  const int width = std::max(n_objectives, 0);
  n_fronts = 0;
  int placed = 0;
  for (std::size_t first = 0; first < order.size();) {
    std::size_t last = first;
    while (last < order.size() && restriction(order[last]) == restriction(order[first])) ++last;
    const int n = static_cast<int>(last - first);
    Matrix<float> rows(n, width);
    for (int k = 1; k <= width; ++k) {
      for (int i = 1; i <= n; ++i) rows(i, k) = objectives(order[first + static_cast<std::size_t>(i - 1)], k);
    }
    Array<int> sizes(n), members(n);
    int fronts = 0;
    sort_into_fronts(rows, nullptr, n_objectives, n, sizes, members, fronts);
    for (int i = 1; i <= n; ++i) front_members(placed + i) = order[first + static_cast<std::size_t>(members(i) - 1)];
    for (int f = 1; f <= fronts; ++f) front_size(n_fronts + f) = sizes(f);
    n_fronts += fronts;
    placed += n;
    first = last;
  }
}

void ORDER_OF_FRONTS(const Array<int>& front_size, const Array<int>& front_members, int n_fronts,
                     Array<int>& order_of_individual) {
  int position = 0;
  for (int f = 1; f <= n_fronts; ++f) {
    for (int k = 1; k <= front_size(f); ++k) order_of_individual(front_members(++position)) = f;
  }
}

}  // namespace orvelle
