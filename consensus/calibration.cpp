#include "consensus/calibration.hpp"

#include <algorithm>

namespace orvelle::consensus {

namespace {

// Fitted by bench/confidence/fit_calibration.py (isotonic: the fraction right per band of the
// share, adjacent bands pooled until it rises with the share) on the consensus of the
// calibration benchmark, simulation seeds 1 and 2; see the export chapter of the manual.
// clang-format off
// CURVES BEGIN
constexpr CalibrationKnot kOneRunSettled[] = {{0.250, 0.000}, {0.396, 0.231}, {0.545, 0.471}, {0.652, 0.647}, {0.752, 0.700}, {0.858, 0.773}, {0.932, 0.842}, {0.965, 0.923}, {0.987, 0.925}, {1.000, 0.985}};  // 1485 residues
constexpr CalibrationKnot kOneRunUnsettled[] = {{0.178, 0.000}, {0.258, 0.036}, {0.353, 0.150}, {0.455, 0.266}, {0.550, 0.275}, {0.647, 0.419}, {0.754, 0.449}, {0.857, 0.543}, {0.929, 0.620}, {0.968, 0.667}, {0.988, 0.807}, {1.000, 0.863}};  // 1450 residues
constexpr CalibrationKnot kTwoRunsSettled[] = {{0.415, 0.000}, {0.554, 0.200}, {0.704, 0.692}, {0.891, 0.727}, {0.980, 0.961}, {1.000, 0.997}};  // 848 residues
constexpr CalibrationKnot kTwoRunsUnsettled[] = {{0.173, 0.056}, {0.249, 0.118}, {0.348, 0.207}, {0.457, 0.236}, {0.564, 0.472}, {0.752, 0.630}, {0.854, 0.770}, {0.943, 0.864}, {0.989, 0.903}, {1.000, 0.977}};  // 2112 residues
constexpr CalibrationKnot kThreeRunsSettled[] = {{0.370, 0.000}, {0.551, 0.250}, {0.763, 0.696}, {0.948, 0.844}, {0.987, 0.983}, {1.000, 0.999}};  // 849 residues
constexpr CalibrationKnot kThreeRunsUnsettled[] = {{0.242, 0.126}, {0.341, 0.188}, {0.450, 0.387}, {0.546, 0.468}, {0.653, 0.733}, {0.743, 0.752}, {0.853, 0.798}, {0.945, 0.872}, {0.989, 0.944}, {1.000, 0.982}};  // 2099 residues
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
