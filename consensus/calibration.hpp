#pragma once
// The probability that a consensus residue is right, read off its share: curves measured on
// simulated sets with a known truth, per number of runs and per state of the residue's region
// (settled or not), because the same share is right more often where more runs agree and the
// residues around it have settled.

#include <span>

namespace orvelle::consensus {

// A point of a curve: residues of about this share were right in this fraction of the cases.
struct CalibrationKnot {
  double share = 0.0;
  double probability = 0.0;
};

// The curve for a consensus of `n_runs` runs (3 and more use the curve of 3) at a residue in a
// settled or an unsettled region (see kSettledShare in consensus.hpp).
std::span<const CalibrationKnot> calibration_curve(int n_runs, bool settled);

// The curve's value at `share`: linear between knots, the end knots' values beyond them.
double calibrated_probability(std::span<const CalibrationKnot> curve, double share);

}  // namespace orvelle::consensus
