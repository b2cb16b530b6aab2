#include "consensus/calibration.hpp"

#include <algorithm>

namespace orvelle::consensus {

namespace {

// Fitted by bench/confidence/fit_calibration.py (isotonic: the fraction right per band of the
// share, adjacent bands pooled until it rises with the share) on the consensus of the
// calibration benchmark, simulation seeds 1 and 2; see the export chapter of the manual.
// clang-format off
// CURVES BEGIN
constexpr CalibrationKnot kOneRunSettled[] = {{0.275, 0.000}, {0.484, 0.360}, {0.694, 0.562}, {0.866, 0.739}, {0.934, 0.875}, {0.965, 0.906}, {0.987, 0.943}, {1.000, 0.990}};  // 1524 residues
constexpr CalibrationKnot kOneRunUnsettled[] = {{0.178, 0.000}, {0.256, 0.034}, {0.353, 0.147}, {0.455, 0.253}, {0.551, 0.298}, {0.647, 0.419}, {0.756, 0.479}, {0.856, 0.547}, {0.928, 0.595}, {0.967, 0.677}, {0.988, 0.806}, {1.000, 0.844}};  // 1411 residues
constexpr CalibrationKnot kTwoRunsSettled[] = {{0.183, 0.000}, {0.239, 0.167}, {0.429, 0.417}, {0.540, 0.640}, {0.707, 0.657}, {0.857, 0.800}, {0.928, 0.818}, {0.979, 0.963}, {1.000, 0.993}};  // 1346 residues
constexpr CalibrationKnot kTwoRunsUnsettled[] = {{0.172, 0.062}, {0.250, 0.111}, {0.349, 0.195}, {0.457, 0.226}, {0.563, 0.436}, {0.752, 0.655}, {0.854, 0.761}, {0.941, 0.850}, {0.988, 0.887}, {1.000, 0.971}};  // 1614 residues
constexpr CalibrationKnot kThreeRunsSettled[] = {{0.189, 0.000}, {0.249, 0.167}, {0.344, 0.333}, {0.525, 0.357}, {0.749, 0.839}, {0.947, 0.865}, {0.988, 0.989}, {1.000, 0.994}};  // 1281 residues
constexpr CalibrationKnot kThreeRunsUnsettled[] = {{0.243, 0.125}, {0.341, 0.181}, {0.450, 0.374}, {0.548, 0.480}, {0.653, 0.717}, {0.743, 0.728}, {0.852, 0.790}, {0.945, 0.868}, {0.989, 0.924}, {1.000, 0.980}};  // 1667 residues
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
