#pragma once
// Sampling of assignments at a fixed temperature after the cooling: a Metropolis chain whose
// proposals are symmetric (each move is proposed as often as the one that undoes it), so that at
// temperature T it visits each assignment in proportion to exp(objective / T). With the
// likelihood at T = 1 that is the posterior, and the share of sweeps in which a peak stands at a
// residue is the posterior probability of that placement.

#include <cstdint>
#include <vector>

#include "anneal/anneal_state.hpp"
#include "anneal/confidence_file.hpp"

namespace orvelle::anneal {

struct SamplingSettings {
  long long n_sweeps = 0;  // a sweep is one proposal per residue and table
  double temperature = 1.0;
  std::uint32_t seed = 1;
};

// How often each peak (or none) stood at each residue and table, one count per sweep.
class PlacementCounts {
 public:
  PlacementCounts() = default;
  PlacementCounts(const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables);

  void add(const Matrix<int>& peaks);
  long long count(int residue, int table, int peak) const;
  long long n_samples() const { return n_samples_; }
  int n_residues() const { return n_residues_; }
  int n_tables() const { return n_tables_; }
  int n_peaks(int table) const { return n_peaks_[static_cast<std::size_t>(table - 1)]; }

 private:
  std::size_t index(int residue, int table, int peak) const;

  int n_residues_ = 0;
  int n_tables_ = 0;
  std::vector<int> n_peaks_;         // per table
  std::vector<std::size_t> offset_;  // per table, into counts_
  std::vector<long long> counts_;
  long long n_samples_ = 0;
};

// Runs the chain from `start` and counts the placements after every sweep. The chain draws only
// from its own stream, seeded with settings.seed.
PlacementCounts sample_placements(const ANNEAL_CONTEXT& context, const Matrix<int>& start,
                                  const SamplingSettings& settings);

// The confidence of the best assignment `best`: per residue and table its peak's share and the
// most frequent other placements.
Confidence make_confidence(const PlacementCounts& counts, const Matrix<int>& best, const SamplingSettings& settings,
                           bool calibrated);

}  // namespace orvelle::anneal
