#include "anneal/final_set.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace orvelle {
namespace {

// A state whose one-cell matrix holds `peak`, with Ng = figure so that the entries can be told apart.
ANNEAL_STATE state_with(int peak, int figure) {
  ANNEAL_STATE state;
  state.peaks = Matrix<int>(1, 1, peak);
  state.hash = matrix_hash(state.peaks);
  state.value.counts.Ng = figure;
  return state;
}

std::vector<int> ranked_peaks(const FINAL_SET& set) {
  std::vector<int> peaks;
  for (const FINAL_ENTRY* entry : ranked_entries(set)) peaks.push_back(entry->peaks(1, 1));
  return peaks;
}

TEST(FinalSet, KeepsTheBestDistinctStatesBestFirst) {
  FINAL_SET set;
  START_FINAL_SET(3, set);
  struct Offer {
    int peak, figure;
  };
  // 1 is offered twice (the second time with another figure: it is the same assignment); 4 and
  // 2 tie, 4 entered first; 6 falls out when 7 comes; 8 is below every kept figure.
  for (const Offer& offer : {Offer{1, 50}, Offer{6, 10}, Offer{1, 60}, Offer{4, 30}, Offer{2, 30}, Offer{7, 40},
                             Offer{8, 5}}) {
    OFFER_STATE(set, offer.figure, state_with(offer.peak, offer.figure));
  }
  EXPECT_EQ(ranked_peaks(set), (std::vector<int>{1, 7, 4}));
  ASSERT_NE(best_entry(set), nullptr);
  EXPECT_EQ(best_entry(set)->figure, 50.0);
  EXPECT_EQ(best_entry(set)->value.counts.Ng, 50);
  EXPECT_TRUE(would_enter(set, 31.0));
  EXPECT_FALSE(would_enter(set, 30.0));
}

TEST(FinalSet, MergingKeepsDistinctEntriesOnly) {
  FINAL_SET a, b, merged;
  START_FINAL_SET(2, a);
  START_FINAL_SET(2, b);
  OFFER_STATE(a, 10, state_with(1, 10));
  OFFER_STATE(a, 8, state_with(2, 8));
  OFFER_STATE(b, 10, state_with(1, 10));
  OFFER_STATE(b, 9, state_with(3, 9));
  START_FINAL_SET(3, merged);
  for (const FINAL_SET* set : {&a, &b}) {
    for (const FINAL_ENTRY* entry : ranked_entries(*set)) OFFER_ENTRY(merged, *entry);
  }
  EXPECT_EQ(ranked_peaks(merged), (std::vector<int>{1, 3, 2}));
}

}  // namespace
}  // namespace orvelle
