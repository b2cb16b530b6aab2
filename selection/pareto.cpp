#include "selection/pareto.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include <cstring>

#include "common/console_line.hpp"
#include "common/stop.hpp"

namespace orvelle {

namespace {

// Objective rows of a set of individuals, one contiguous column per objective. The dominance
// tests of one individual against the whole set are made column by column, in loops the
// compiler turns into vector instructions.
class RowSet {
 public:
  explicit RowSet(int n_objectives) : width_(n_objectives < 1 ? 0 : n_objectives) {}

  void assign(const Matrix<float>& objectives, const std::vector<int>& members) {
    size_ = members.size();
    values_.resize(size_ * static_cast<std::size_t>(width_));
    for (int k = 0; k < width_; ++k) {
      float* column = &values_[static_cast<std::size_t>(k) * size_];
      for (std::size_t i = 0; i < size_; ++i) column[i] = objectives(members[i], k + 1);
    }
  }

  const float* row_of(std::size_t i, std::vector<float>& buffer) const {
    buffer.resize(static_cast<std::size_t>(width_));
    for (int k = 0; k < width_; ++k) buffer[static_cast<std::size_t>(k)] = values_[static_cast<std::size_t>(k) * size_ + i];
    return buffer.data();
  }

  // The individual with objective row `row` against members [first, size): dominated_by[i] = 1
  // when member i dominates it, dominates[i] = 1 when it dominates member i.
  void compare(const float* row, std::size_t first, std::vector<std::uint8_t>& dominated_by,
               std::vector<std::uint8_t>& dominates) const {
    dominated_by.resize(size_);
    dominates.resize(size_);
    std::uint8_t* __restrict by = dominated_by.data();
    std::uint8_t* __restrict over = dominates.data();
    for_each_width([&](auto width) {
      for (std::size_t i = first; i < size_; ++i) {
        const Relation relation = relate(row, i, width);
        by[i] = static_cast<std::uint8_t>(relation.by);
        over[i] = static_cast<std::uint8_t>(relation.over);
      }
    });
  }

  // Peels the individual with objective row `row` off the members: every member it dominates
  // loses one from its count, and newly_free[i] = 1 where that count reaches 0.
  void peel(const float* row, std::vector<int>& count, std::vector<std::uint8_t>& newly_free) const {
    newly_free.resize(size_);
    int* __restrict remaining = count.data();
    std::uint8_t* __restrict freed = newly_free.data();
    for_each_width([&](auto width) {
      for (std::size_t i = 0; i < size_; ++i) {
        const int over = relate(row, i, width).over;
        const int left = remaining[i] - over;
        remaining[i] = left;
        freed[i] = static_cast<std::uint8_t>(over & static_cast<int>(left == 0));
      }
    });
  }

 private:
  struct Relation {
    int by;    // the member dominates the individual
    int over;  // the individual dominates the member
  };

  // Differences are formed member minus individual in single precision; with no objective the
  // test records nothing.
  template <typename Width>
  Relation relate(const float* row, std::size_t i, Width width_constant) const {
    const int width = Width::value >= 0 ? Width::value : width_;
    (void)width_constant;
    int not_equal = 0, non_negative = 1, non_positive = 1;
    for (int k = 0; k < width; ++k) {
      const float d = values_[static_cast<std::size_t>(k) * size_ + i] - row[k];
      not_equal |= static_cast<int>(d != 0.0f);
      non_negative &= static_cast<int>(d >= 0.0f);
      non_positive &= static_cast<int>(d <= 0.0f);
    }
    const int by = not_equal & non_negative;
    return {by, not_equal & non_positive & (by ^ 1)};
  }

  // Calls `work` with the number of objectives as a constant when it is small (-1 otherwise).
  template <typename Work>
  void for_each_width(Work work) const {
    switch (width_) {
      case 0: work(std::integral_constant<int, 0>{}); break;
      case 1: work(std::integral_constant<int, 1>{}); break;
      case 2: work(std::integral_constant<int, 2>{}); break;
      case 3: work(std::integral_constant<int, 3>{}); break;
      case 4: work(std::integral_constant<int, 4>{}); break;
      default: work(std::integral_constant<int, -1>{}); break;
    }
  }

  int width_;
  std::size_t size_ = 0;
  std::vector<float> values_;
};

// Non-dominated sorting without dominance lists: when a front is peeled, the individuals each of
// its members dominates are found again by testing the unplaced ones in ascending order (the
// order the lists would hold). Memory stays linear in the number of individuals.
void sort_into_fronts(const Matrix<float>& objectives, int n_objectives, int n, Array<int>& front_size,
                      Array<int>& front_members, int& n_fronts) {
  if (n < 1) {
    n_fronts = 1;
    return;
  }
  for (int f = 1; f <= n; ++f) front_size(f) = 0, front_members(f) = 0;
  std::vector<int> everyone(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) everyone[static_cast<std::size_t>(i)] = i + 1;
  RowSet all(n_objectives);
  all.assign(objectives, everyone);

  // dominated_count(p): the individuals that dominate p, from one test per unordered pair.
  std::vector<int> dominated_count(static_cast<std::size_t>(n) + 1, 0);
  std::vector<std::uint8_t> dominated_by, dominates;
  std::vector<float> row;
  for (int p = 1; p < n; ++p) {
    const std::size_t self = static_cast<std::size_t>(p - 1);
    all.compare(all.row_of(self, row), self + 1, dominated_by, dominates);
    int count = 0;
    for (std::size_t i = self + 1; i < static_cast<std::size_t>(n); ++i) {
      count += dominated_by[i];
      dominated_count[i + 1] += dominates[i];
    }
    dominated_count[static_cast<std::size_t>(p)] += count;
  }

  int placed = 0;
  std::vector<int> unplaced, count_left;
  for (int p = 1; p <= n; ++p) {
    if (dominated_count[static_cast<std::size_t>(p)] == 0) {
      front_members(++placed) = p;
      ++front_size(1);
    } else {
      unplaced.push_back(p);
      count_left.push_back(dominated_count[static_cast<std::size_t>(p)]);
    }
  }
  n_fronts = 1;
  int offset = 0;
  RowSet rest(n_objectives);
  std::vector<std::uint8_t> newly_free;
  for (int r = 1; placed < n; ++r) {
    if (r > n) stop_program(ConsoleLine().text("error pareto"));
    rest.assign(objectives, unplaced);
    int joined = 0;
    for (int position = offset + 1; position <= offset + front_size(r); ++position) {
      rest.peel(all.row_of(static_cast<std::size_t>(front_members(position) - 1), row), count_left, newly_free);
      for (std::size_t i = 0; i < unplaced.size(); ++i) {
        if (newly_free[i]) {
          front_members(++placed) = unplaced[i];
          ++joined;
        }
      }
    }
    if (r < n) front_size(r + 1) = joined;
    ++n_fronts;
    offset += front_size(r);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < unplaced.size(); ++i) {
      if (count_left[i] != 0) {
        unplaced[kept] = unplaced[i];
        count_left[kept] = count_left[i];
        ++kept;
      }
    }
    unplaced.resize(kept);
    count_left.resize(kept);
  }
}

// Whether every objective value is finite. For finite values the sign of a difference formed in
// single precision is that of the exact difference, so dominance may be decided by comparing.
bool all_finite(const Matrix<float>& objectives, int n_objectives, int n) {
  for (int k = 1; k <= n_objectives; ++k) {
    for (int i = 1; i <= n; ++i) {
      if (!std::isfinite(objectives(i, k))) return false;
    }
  }
  return true;
}

// Objective rows one after another, `Width` values each (-1: the width is only known at run time).
template <int Width>
class PackedRows {
 public:
  PackedRows(const Matrix<float>& objectives, int n_objectives, int n)
      : width_(Width >= 0 ? Width : n_objectives),
        values_(static_cast<std::size_t>(n) * static_cast<std::size_t>(width_)) {
    for (int i = 1; i <= n; ++i) {
      for (int k = 1; k <= width_; ++k) values_[index(i, k)] = objectives(i, k);
    }
  }

  const float* row(int i) const { return &values_[index(i, 1)]; }

  // Whether row a dominates row b: no value smaller, at least one larger.
  bool dominates(int a, int b) const {
    const float* x = &values_[index(a, 1)];
    const float* y = &values_[index(b, 1)];
    bool no_smaller = true, some_larger = false;
    for (int k = 0; k < width(); ++k) {
      no_smaller &= x[k] >= y[k];
      some_larger |= x[k] > y[k];
    }
    return no_smaller & some_larger;
  }

  // Whether row a comes before row b in descending lexicographic order (equal rows: by number).
  bool before(int a, int b) const {
    const float* x = &values_[index(a, 1)];
    const float* y = &values_[index(b, 1)];
    for (int k = 0; k < width(); ++k) {
      if (x[k] != y[k]) return x[k] > y[k];
    }
    return a < b;
  }

 private:
  int width() const { return Width >= 0 ? Width : width_; }
  std::size_t index(int i, int k) const {
    return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(width()) + static_cast<std::size_t>(k - 1);
  }

  int width_;
  std::vector<float> values_;
};

// Members per block of a front's rows.
constexpr std::size_t kBlock = 16;

// Whether one of the kBlock members of a block dominates the row: the block holds `width` runs
// of kBlock values, one run per objective. A member dominates when none of its values is below
// the row's and one is above it. Written with vectors of eight values; where the processor has
// 256-bit vectors a second version uses them, chosen once when the program is loaded.
using Floats8 = float __attribute__((vector_size(32)));
using Flags8 = int __attribute__((vector_size(32)));

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
bool block_has_dominator(const float* block, const float* row, int width) {
  static_assert(kBlock == 16, "two vectors of eight members to a block");
  Flags8 no_smaller[2] = {~Flags8{}, ~Flags8{}}, some_larger[2] = {Flags8{}, Flags8{}};
  for (int k = 0; k < width; ++k) {
    const float r = row[k];
    const Floats8 bound = {r, r, r, r, r, r, r, r};
    for (int half = 0; half < 2; ++half) {
      Floats8 values;
      std::memcpy(&values, block + static_cast<std::size_t>(k) * kBlock + static_cast<std::size_t>(half) * 8,
                  sizeof values);
      no_smaller[half] &= values >= bound;
      some_larger[half] |= values > bound;
    }
  }
  const Flags8 dominating = (no_smaller[0] & some_larger[0]) | (no_smaller[1] & some_larger[1]);
  std::uint64_t words[4];
  std::memcpy(words, &dominating, sizeof words);
  return ((words[0] | words[1]) | (words[2] | words[3])) != 0;
}

// The rows of one front's members in blocks of kBlock members, each block holding one run of
// kBlock values per objective, the last block padded with minus infinity (which dominates no
// finite row), so that the test against all members runs in vector instructions block by block.
template <int Width>
class FrontRows {
 public:
  explicit FrontRows(int width) : width_(width) {}

  void add(int member, const PackedRows<Width>& rows) {
    const std::size_t slot = members_.size() % kBlock;
    if (slot == 0) values_.resize(values_.size() + kBlock * static_cast<std::size_t>(width()), -INFINITY);
    float* block = &values_[values_.size() - kBlock * static_cast<std::size_t>(width())];
    const float* row = rows.row(member);
    for (int k = 0; k < width(); ++k) block[static_cast<std::size_t>(k) * kBlock + slot] = row[k];
    members_.push_back(member);
  }

  // Whether some member dominates the row.
  bool any_dominates(const float* row) const {
    const std::size_t block_size = kBlock * static_cast<std::size_t>(width());
    for (std::size_t first = 0; first < values_.size(); first += block_size) {
      if (block_has_dominator(&values_[first], row, width())) return true;
    }
    return false;
  }

  std::vector<int>& members() { return members_; }

 private:
  int width() const { return Width >= 0 ? Width : width_; }

  int width_;
  std::vector<float> values_;
  std::vector<int> members_;
};

// The same fronts, in the same member order, as peeling with dominance lists, for finite rows.
// In descending lexicographic order every individual comes after all that dominate it, so its
// front is the first one none of whose members dominates it (a member of a later front that
// dominated it would itself be dominated by a member of the earlier front), so the fronts with a
// dominating member come first and the front is found by a widening search. Peeling lists front
// 1 in ascending order; an individual of front r + 1 joins when the last member of front r that
// dominates it is peeled, those freed by one member in ascending order.
template <int Width>
void sort_into_fronts_in_order(const Matrix<float>& objectives, int n_objectives, int n, Array<int>& front_size,
                               Array<int>& front_members, int& n_fronts) {
  const PackedRows<Width> rows(objectives, n_objectives, n);
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i + 1;
  std::sort(order.begin(), order.end(), [&rows](int a, int b) { return rows.before(a, b); });

  std::vector<FrontRows<Width>> found;
  for (const int q : order) {
    // Fronts [0, low) hold a member that dominates q, fronts [high, size) none. Most individuals
    // belong to the first few fronts, so the probes grow from the first front on.
    std::size_t low = 0, high = found.size();
    for (std::size_t probe = 0, step = 1; probe < high; probe = low + step, step *= 2) {
      if (!found[probe].any_dominates(rows.row(q))) {
        high = probe;
        break;
      }
      low = probe + 1;
    }
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (found[middle].any_dominates(rows.row(q))) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    const std::size_t f = low;
    if (f == found.size()) found.emplace_back(n_objectives);
    found[f].add(q, rows);
  }
  std::vector<std::vector<int>> fronts(found.size());
  for (std::size_t f = 0; f < found.size(); ++f) fronts[f] = std::move(found[f].members());

  std::sort(fronts[0].begin(), fronts[0].end());
  std::vector<std::pair<int, int>> keyed;  // (position of the freeing member, individual)
  for (std::size_t f = 1; f < fronts.size(); ++f) {
    const std::vector<int>& peeled = fronts[f - 1];
    keyed.clear();
    for (const int q : fronts[f]) {
      int position = static_cast<int>(peeled.size()) - 1;
      while (!rows.dominates(peeled[static_cast<std::size_t>(position)], q)) --position;
      keyed.emplace_back(position, q);
    }
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t m = 0; m < keyed.size(); ++m) fronts[f][m] = keyed[m].second;
  }

  int placed = 0;
  for (std::size_t f = 0; f < fronts.size(); ++f) {
    front_size(static_cast<int>(f) + 1) = static_cast<int>(fronts[f].size());
    for (const int q : fronts[f]) front_members(++placed) = q;
  }
  n_fronts = static_cast<int>(fronts.size());
}

// At most this many rows are sorted with dominance lists as bit masks on the stack.
constexpr int kFewRows = 32;

// Peeling with dominance lists for a few rows, each list a bit mask of the individuals the row
// dominates (read in ascending order), the tests as the straightforward sort makes them.
void sort_few_into_fronts(const Matrix<float>& objectives, int n_objectives, int n, Array<int>& front_size,
                          Array<int>& front_members, int& n_fronts) {
  std::uint64_t dominated[kFewRows + 1] = {};
  int count[kFewRows + 1] = {};
  for (int p = 1; p <= n; ++p) {
    for (int q = p + 1; q <= n; ++q) {
      int not_equal = 0, non_negative = 1, non_positive = 1;
      for (int k = 1; k <= n_objectives; ++k) {
        const float d = objectives(q, k) - objectives(p, k);
        not_equal |= static_cast<int>(d != 0.0f);
        non_negative &= static_cast<int>(d >= 0.0f);
        non_positive &= static_cast<int>(d <= 0.0f);
      }
      if (n_objectives < 1 || !not_equal) continue;
      if (non_negative) ++count[p], dominated[q] |= std::uint64_t{1} << p;  // q dominates p
      if (non_positive) ++count[q], dominated[p] |= std::uint64_t{1} << q;  // p dominates q
    }
  }
  for (int f = 1; f <= n; ++f) front_size(f) = 0, front_members(f) = 0;
  int placed = 0;
  for (int p = 1; p <= n; ++p) {
    if (count[p] == 0) front_members(++placed) = p, ++front_size(1);
  }
  n_fronts = 1;
  for (int r = 1, offset = 0; placed < n; ++r) {
    if (r > n) stop_program(ConsoleLine().text("error pareto"));
    int joined = 0;
    for (int position = offset + 1; position <= offset + front_size(r); ++position) {
      for (std::uint64_t list = dominated[front_members(position)]; list != 0; list &= list - 1) {
        const int q = std::countr_zero(list);
        if (--count[q] == 0) front_members(++placed) = q, ++joined;
      }
    }
    if (r < n) front_size(r + 1) = joined;
    ++n_fronts;
    offset += front_size(r);
  }
}

void sort_into_fronts_fast(const Matrix<float>& objectives, int n_objectives, int n, Array<int>& front_size,
                           Array<int>& front_members, int& n_fronts) {
  if (n >= 1 && n <= kFewRows) {
    sort_few_into_fronts(objectives, n_objectives, n, front_size, front_members, n_fronts);
    return;
  }
  if (n < 1 || n_objectives < 1 || !all_finite(objectives, n_objectives, n)) {
    sort_into_fronts(objectives, n_objectives, n, front_size, front_members, n_fronts);
    return;
  }
  for (int f = 1; f <= n; ++f) front_size(f) = 0, front_members(f) = 0;
  switch (n_objectives) {
    case 3: sort_into_fronts_in_order<3>(objectives, n_objectives, n, front_size, front_members, n_fronts); break;
    case 4: sort_into_fronts_in_order<4>(objectives, n_objectives, n, front_size, front_members, n_fronts); break;
    default: sort_into_fronts_in_order<-1>(objectives, n_objectives, n, front_size, front_members, n_fronts); break;
  }
}

}  // namespace

Fronts PARETO(const Matrix<float>& objectives, int n_objectives, int n_individuals) {
  Fronts fronts{Array<int>(n_individuals), Array<int>(n_individuals), 0};
  sort_into_fronts_fast(objectives, n_objectives, n_individuals, fronts.size, fronts.members, fronts.count);
  return fronts;
}

// Every individual with a smaller restriction dominates every one with a larger, so the fronts
// are those of each restriction value's own individuals under the objectives alone, value by
// value in ascending order: the first front of a value becomes free, in ascending order of its
// members, when the last front of the smaller values is peeled, and within one value the peeling
// goes as for the objectives alone.
Fronts PARETO_RSTR(const Matrix<float>& objectives, const Array<int>& restriction, int n_objectives,
                   int n_individuals) {
  Fronts result{Array<int>(n_individuals), Array<int>(n_individuals), 0};
  Array<int>& front_size = result.size;
  Array<int>& front_members = result.members;
  int& n_fronts = result.count;
  if (n_individuals < 1) {
    n_fronts = 1;
    return result;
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
    sort_into_fronts_fast(rows, n_objectives, n, sizes, members, fronts);
    for (int i = 1; i <= n; ++i) front_members(placed + i) = order[first + static_cast<std::size_t>(members(i) - 1)];
    for (int f = 1; f <= fronts; ++f) front_size(n_fronts + f) = sizes(f);
    n_fronts += fronts;
    placed += n;
    first = last;
  }
  return result;
}

void ORDER_OF_FRONTS(const Fronts& fronts, Array<int>& order_of_individual) {
  int position = 0;
  for (int f = 1; f <= fronts.count; ++f) {
    for (int k = 1; k <= fronts.size(f); ++k) order_of_individual(fronts.members(++position)) = f;
  }
}

}  // namespace orvelle
