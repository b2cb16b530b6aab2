#include "consensus/calibration.hpp"

#include <algorithm>

namespace orvelle::consensus {

namespace {

// Fitted by bench/confidence/fit_calibration.py (isotonic: the fraction right per band of the
// share, adjacent bands pooled until it rises with the share) on the consensus of the
// calibration benchmark, simulation seeds 1 and 2; see the export chapter of the manual.
// clang-format off
// CURVES BEGIN
constexpr CalibrationKnot kOneRunSettled[] = {{0.0, 0.0}, {1.0, 1.0}};
constexpr CalibrationKnot kOneRunUnsettled[] = {{0.0, 0.0}, {1.0, 1.0}};
constexpr CalibrationKnot kTwoRunsSettled[] = {{0.0, 0.0}, {1.0, 1.0}};
constexpr CalibrationKnot kTwoRunsUnsettled[] = {{0.0, 0.0}, {1.0, 1.0}};
constexpr CalibrationKnot kThreeRunsSettled[] = {{0.0, 0.0}, {1.0, 1.0}};
constexpr CalibrationKnot kThreeRunsUnsettled[] = {{0.0, 0.0}, {1.0, 1.0}};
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
