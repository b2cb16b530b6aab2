#include "consensus/calibration.hpp"

#include <algorithm>

namespace orvelle::consensus {

namespace {

// Fitted by bench/confidence/fit_calibration.py (isotonic: the fraction right per band of the
// share, adjacent bands pooled until it rises with the share) on the consensus of the
// calibration benchmark, simulation seeds 1 and 2; see the export chapter of the manual.
// clang-format off
// CURVES BEGIN
constexpr CalibrationKnot kOneRunSettled[] = {{0.294, 0.000}, {0.461, 0.308}, {0.583, 0.619}, {0.735, 0.667}, {0.858, 0.714}, {0.928, 0.828}, {0.964, 0.861}, {0.987, 0.978}, {1.000, 0.986}};  // 1244 residues
constexpr CalibrationKnot kOneRunUnsettled[] = {{0.236, 0.065}, {0.347, 0.101}, {0.453, 0.220}, {0.546, 0.293}, {0.695, 0.326}, {0.854, 0.490}, {0.928, 0.640}, {0.977, 0.759}, {1.000, 0.856}};  // 1782 residues
constexpr CalibrationKnot kTwoRunsSettled[] = {{0.387, 0.000}, {0.456, 0.429}, {0.566, 0.667}, {0.861, 0.783}, {0.970, 0.938}, {0.987, 0.963}, {1.000, 0.992}};  // 587 residues
constexpr CalibrationKnot kTwoRunsUnsettled[] = {{0.166, 0.027}, {0.257, 0.097}, {0.351, 0.144}, {0.460, 0.308}, {0.521, 0.423}, {0.645, 0.541}, {0.807, 0.628}, {0.950, 0.871}, {0.988, 0.904}, {1.000, 0.970}};  // 2460 residues
constexpr CalibrationKnot kThreeRunsSettled[] = {{0.116, 0.000}, {0.472, 0.250}, {0.652, 0.714}, {0.848, 0.775}, {0.965, 0.909}, {0.987, 0.980}, {1.000, 0.997}};  // 801 residues
constexpr CalibrationKnot kThreeRunsUnsettled[] = {{0.172, 0.000}, {0.256, 0.136}, {0.340, 0.228}, {0.503, 0.430}, {0.652, 0.576}, {0.810, 0.762}, {0.927, 0.840}, {0.969, 0.910}, {0.988, 0.929}, {1.000, 0.980}};  // 2239 residues
// CURVES END
// clang-format on

}  // namespace

std::span<const CalibrationKnot> calibration_curve(int n_runs, bool settled) {
  if (n_runs <= 1) return settled ? std::span<const CalibrationKnot>(kOneRunSettled) : kOneRunUnsettled;
  if (n_runs == 2) return settled ? std::span<const CalibrationKnot>(kTwoRunsSettled) : kTwoRunsUnsettled;
  return settled ? std::span<const CalibrationKnot>(kThreeRunsSettled) : kThreeRunsUnsettled;
}

double calibrated_probability(std::span<const CalibrationKnot> curve, double share) {
  if (curve.empty()) return share;
  if (share <= curve.front().share) return curve.front().probability;
  if (share >= curve.back().share) return curve.back().probability;
  const auto above = std::upper_bound(curve.begin(), curve.end(), share,
                                      [](double s, const CalibrationKnot& knot) { return s < knot.share; });
  const CalibrationKnot& a = *(above - 1);
  const CalibrationKnot& b = *above;
  const double t = (share - a.share) / (b.share - a.share);
  return a.probability + t * (b.probability - a.probability);
}

}  // namespace orvelle::consensus
