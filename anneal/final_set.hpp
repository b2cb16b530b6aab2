#pragma once
// The best distinct assignments a replica has met, kept while it runs, and merged over the
// replicas at the end: at most `capacity` of them, best figure first.

#include <cstdint>
#include <vector>

#include "anneal/anneal_state.hpp"

namespace orvelle {

struct FINAL_ENTRY {
  double figure = 0.0;
  std::uint64_t hash = 0;
  Matrix<int> peaks;
  OBJECTIVE_VALUE value;
};

struct FINAL_SET {
  int capacity = 0;
  std::vector<FINAL_ENTRY> entries;  // unordered while the run goes on
  int worst = -1;                    // index of the lowest figure once the set is full
};

void START_FINAL_SET(int capacity, FINAL_SET& set);

// Whether a state with this figure would enter the set (a cheap test before OFFER_STATE).
inline bool would_enter(const FINAL_SET& set, double figure) {
  return static_cast<int>(set.entries.size()) < set.capacity ||
         figure > set.entries[static_cast<std::size_t>(set.worst)].figure;
}

// Keeps the state when it is among the best met so far and differs from every entry.
void OFFER_STATE(FINAL_SET& set, double figure, const ANNEAL_STATE& state);
void OFFER_ENTRY(FINAL_SET& set, const FINAL_ENTRY& entry);

// The entries best first; equal figures keep the order in which they entered.
std::vector<const FINAL_ENTRY*> ranked_entries(const FINAL_SET& set);

const FINAL_ENTRY* best_entry(const FINAL_SET& set);

}  // namespace orvelle
