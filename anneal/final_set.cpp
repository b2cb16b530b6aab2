#include "anneal/final_set.hpp"

#include <algorithm>

namespace orvelle {

namespace {

bool holds(const FINAL_SET& set, std::uint64_t hash, const Matrix<int>& peaks) {
  for (const FINAL_ENTRY& entry : set.entries) {
    if (entry.hash == hash && entry.peaks == peaks) return true;
  }
  return false;
}

// The entry to give up next: the lowest figure, the latest of equal ones (so that of equal
// assignments the ones met first stay).
void find_worst(FINAL_SET& set) {
  set.worst = 0;
  for (std::size_t k = 1; k < set.entries.size(); ++k) {
    if (set.entries[k].figure <= set.entries[static_cast<std::size_t>(set.worst)].figure) {
      set.worst = static_cast<int>(k);
    }
  }
}

template <typename Fill>
void insert(FINAL_SET& set, double figure, std::uint64_t hash, const Matrix<int>& peaks, Fill fill) {
  if (set.capacity < 1 || !would_enter(set, figure) || holds(set, hash, peaks)) return;
  if (static_cast<int>(set.entries.size()) < set.capacity) {
    set.entries.emplace_back();
    fill(set.entries.back());
  } else {
    // The new entry takes the worst one's storage, moved to the end so that the entries keep
    // the order in which they entered.
    std::rotate(set.entries.begin() + set.worst, set.entries.begin() + set.worst + 1, set.entries.end());
    fill(set.entries.back());
  }
  if (static_cast<int>(set.entries.size()) == set.capacity) find_worst(set);
}

}  // namespace

void START_FINAL_SET(int capacity, FINAL_SET& set) {
  set.capacity = capacity;
  set.entries.clear();
  set.entries.reserve(static_cast<std::size_t>(std::max(capacity, 0)));
  set.worst = -1;
}

void OFFER_STATE(FINAL_SET& set, double figure, const ANNEAL_STATE& state) {
  insert(set, figure, state.hash, state.peaks, [&](FINAL_ENTRY& entry) {
    entry.figure = figure;
    entry.hash = state.hash;
    entry.peaks = state.peaks;
    entry.value = state.value;
  });
}

void OFFER_ENTRY(FINAL_SET& set, const FINAL_ENTRY& offered) {
  insert(set, offered.figure, offered.hash, offered.peaks, [&](FINAL_ENTRY& entry) { entry = offered; });
}

std::vector<const FINAL_ENTRY*> ranked_entries(const FINAL_SET& set) {
  std::vector<const FINAL_ENTRY*> ranked;
  for (const FINAL_ENTRY& entry : set.entries) ranked.push_back(&entry);
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const FINAL_ENTRY* x, const FINAL_ENTRY* y) { return x->figure > y->figure; });
  return ranked;
}

const FINAL_ENTRY* best_entry(const FINAL_SET& set) {
  const FINAL_ENTRY* best = nullptr;
  for (const FINAL_ENTRY& entry : set.entries) {
    if (best == nullptr || entry.figure > best->figure) best = &entry;
  }
  return best;
}

}  // namespace orvelle
