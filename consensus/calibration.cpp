#include "consensus/calibration.hpp"

#include <algorithm>

namespace orvelle::consensus {

namespace {

// Fitted by bench/confidence/fit_calibration.py (isotonic: the fraction right per band of the
// share, adjacent bands pooled until it rises with the share) on the consensus of the
// calibration benchmark, simulation seeds 1 and 2; see the export chapter of the manual.
// clang-format off
// CURVES BEGIN
constexpr CalibrationKnot kOneRunSettled[] = {{0.241, 0.000}, {0.389, 0.267}, {0.546, 0.421}, {0.636, 0.571}, {0.760, 0.632}, {0.892, 0.717}, {0.969, 0.889}, {0.987, 0.971}, {1.000, 0.982}};  // 1616 residues
constexpr CalibrationKnot kOneRunUnsettled[] = {{0.172, 0.000}, {0.332, 0.103}, {0.459, 0.306}, {0.538, 0.338}, {0.652, 0.391}, {0.744, 0.472}, {0.885, 0.529}, {0.977, 0.713}, {1.000, 0.852}};  // 1361 residues
constexpr CalibrationKnot kTwoRunsSettled[] = {{0.263, 0.250}, {0.441, 0.412}, {0.521, 0.680}, {0.840, 0.713}, {0.969, 0.914}, {0.988, 0.983}, {1.000, 0.986}};  // 1595 residues
constexpr CalibrationKnot kTwoRunsUnsettled[] = {{0.252, 0.143}, {0.357, 0.167}, {0.461, 0.292}, {0.515, 0.418}, {0.655, 0.458}, {0.750, 0.647}, {0.886, 0.740}, {0.964, 0.831}, {0.988, 0.870}, {1.000, 0.957}};  // 1393 residues
constexpr CalibrationKnot kThreeRunsSettled[] = {{0.325, 0.250}, {0.500, 0.368}, {0.704, 0.636}, {0.905, 0.776}, {0.969, 0.882}, {0.989, 0.975}, {1.000, 0.987}};  // 1574 residues
constexpr CalibrationKnot kThreeRunsUnsettled[] = {{0.177, 0.000}, {0.262, 0.113}, {0.342, 0.222}, {0.452, 0.269}, {0.547, 0.416}, {0.655, 0.577}, {0.746, 0.637}, {0.854, 0.795}, {0.927, 0.823}, {0.966, 0.836}, {0.988, 0.936}, {1.000, 0.979}};  // 1421 residues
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
