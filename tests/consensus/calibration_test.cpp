/*
 * Checks the step from a share to a probability in two parts: the interpolation on a small made-up
 * curve, and the shape of the stored curves for several run counts, settled or not.
 */
#include "consensus/calibration.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace orvelle::consensus {
namespace {

struct CurveCase {
  double share;
  double probability;
};

class CalibratedProbability : public ::testing::TestWithParam<CurveCase> {};

// Knots (0.3, 0.1), (0.6, 0.4), (1.0, 0.9): linear between them, flat beyond the ends.
TEST_P(CalibratedProbability, InterpolatesBetweenKnots) {
  // A share of 0.45 lies halfway between 0.3 and 0.6, so it gives 0.1 + 0.5 * 0.3 = 0.25; a share
  // of 0.0 lies before the first knot and takes its 0.1.
  const std::vector<CalibrationKnot> curve{{0.3, 0.1}, {0.6, 0.4}, {1.0, 0.9}};
  EXPECT_NEAR(calibrated_probability(curve, GetParam().share), GetParam().probability, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, CalibratedProbability,
                         ::testing::Values(CurveCase{0.0, 0.1}, CurveCase{0.3, 0.1}, CurveCase{0.45, 0.25},
                                           CurveCase{0.6, 0.4}, CurveCase{0.8, 0.65}, CurveCase{1.0, 0.9}));

// Every stored curve rises with the share and stays within 0 to 1, as the isotonic fit makes it.
TEST(CalibrationCurves, RiseWithTheShare) {
  for (int n_runs : {1, 2, 3, 7}) {
    for (bool settled : {true, false}) {
      const auto curve = calibration_curve(n_runs, settled);
      // An empty curve would pass the loop below without a single check.
      ASSERT_FALSE(curve.empty());
      for (std::size_t i = 0; i < curve.size(); ++i) {
        EXPECT_GE(curve[i].probability, 0.0);
        EXPECT_LE(curve[i].probability, 1.0);
        if (i == 0) continue;
        // Shares must rise strictly, as two knots at one share would have no slope between them;
        // probabilities may stay level.
        EXPECT_GT(curve[i].share, curve[i - 1].share) << n_runs << " runs, knot " << i;
        EXPECT_GE(curve[i].probability, curve[i - 1].probability) << n_runs << " runs, knot " << i;
      }
    }
  }
}

}  // namespace
}  // namespace orvelle::consensus
