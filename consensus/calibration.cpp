#include "consensus/calibration.hpp"

#include <algorithm>

namespace orvelle::consensus {

namespace {

// Fitted by bench/confidence/fit_calibration.py (isotonic: the fraction right per band of the
// share, adjacent bands pooled until it rises with the share) on the consensus of the
// calibration benchmark, simulation seeds 1 and 2; see the export chapter of the manual.
// clang-format off
// CURVES BEGIN
constexpr CalibrationKnot kOneRunSettled[] = {{0.250, 0.000}, {0.399, 0.353}, {0.545, 0.471}, {0.693, 0.571}, {0.860, 0.793}, {0.933, 0.862}, {0.964, 0.914}, {0.987, 0.925}, {1.000, 0.986}};  // 1620 residues
constexpr CalibrationKnot kOneRunUnsettled[] = {{0.178, 0.000}, {0.258, 0.036}, {0.354, 0.143}, {0.454, 0.247}, {0.550, 0.275}, {0.648, 0.400}, {0.756, 0.486}, {0.856, 0.527}, {0.928, 0.580}, {0.969, 0.650}, {0.988, 0.807}, {1.000, 0.837}};  // 1315 residues
constexpr CalibrationKnot kTwoRunsSettled[] = {{0.183, 0.000}, {0.246, 0.286}, {0.427, 0.300}, {0.528, 0.652}, {0.707, 0.681}, {0.856, 0.778}, {0.927, 0.875}, {0.968, 0.947}, {0.988, 0.957}, {1.000, 0.993}};  // 1597 residues
constexpr CalibrationKnot kTwoRunsUnsettled[] = {{0.172, 0.062}, {0.249, 0.097}, {0.349, 0.191}, {0.457, 0.233}, {0.566, 0.419}, {0.751, 0.625}, {0.854, 0.765}, {0.942, 0.846}, {0.988, 0.866}, {1.000, 0.961}};  // 1363 residues
constexpr CalibrationKnot kThreeRunsSettled[] = {{0.189, 0.000}, {0.253, 0.111}, {0.344, 0.300}, {0.525, 0.405}, {0.659, 0.812}, {0.804, 0.818}, {0.948, 0.866}, {0.988, 0.990}, {1.000, 0.994}};  // 1563 residues
constexpr CalibrationKnot kThreeRunsUnsettled[] = {{0.242, 0.129}, {0.341, 0.180}, {0.450, 0.373}, {0.546, 0.473}, {0.682, 0.714}, {0.852, 0.784}, {0.944, 0.868}, {0.989, 0.913}, {0.999, 0.974}};  // 1385 residues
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
