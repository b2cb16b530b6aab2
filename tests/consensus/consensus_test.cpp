#include "consensus/consensus.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace orvelle::consensus {
namespace {

// One residue, one table: each run gives its best peak and, optionally, its sampled shares.
struct RunCase {
  int best = 0;
  std::map<int, double> shares;  // empty: the run has no confidence file
};

RunResult one_cell_run(const RunCase& run_case) {
  RunResult run{"run", {{run_case.best}}, std::nullopt};
  if (!run_case.shares.empty()) run.confidence = RunConfidence{"conf", {{run_case.shares}}};
  return run;
}

struct CellCase {
  const char* name;
  std::vector<RunCase> runs;
  int peak;
  double share;
  std::vector<PeakShare> alternatives;
};

class ConsensusCell : public ::testing::TestWithParam<CellCase> {};

TEST_P(ConsensusCell, PicksThePeakOfHighestMeanSupport) {
  const CellCase& c = GetParam();
  std::vector<RunResult> runs;
  for (const RunCase& run_case : c.runs) runs.push_back(one_cell_run(run_case));
  const Consensus consensus = form_consensus(runs, "K", 1, Thresholds{});
  ASSERT_EQ(consensus.residues.size(), 1u);
  const TableChoice& choice = consensus.residues[0].tables.at(0);
  EXPECT_EQ(choice.peak, c.peak);
  EXPECT_NEAR(choice.share, c.share, 1e-12);
  ASSERT_EQ(choice.alternatives.size(), c.alternatives.size());
  for (std::size_t i = 0; i < c.alternatives.size(); ++i) {
    EXPECT_EQ(choice.alternatives[i].peak, c.alternatives[i].peak);
    EXPECT_NEAR(choice.alternatives[i].share, c.alternatives[i].share, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsensusCell,
    ::testing::Values(
        CellCase{"unanimous", {{4, {}}, {4, {}}, {4, {}}}, 4, 1.0, {}},
        CellCase{"majority", {{4, {}}, {7, {}}, {4, {}}}, 4, 2.0 / 3.0, {{7, 1.0 / 3.0}}},
        CellCase{"tie_keeps_first_run", {{7, {}}, {4, {}}}, 7, 0.5, {{4, 0.5}}},
        CellCase{"empty_place_wins", {{0, {}}, {0, {}}, {3, {}}}, 0, 2.0 / 3.0, {{3, 1.0 / 3.0}}},
        // Sampled shares replace the 0/1 agreement of the runs that have them.
        CellCase{"sampled_shares", {{4, {{4, 0.8}, {7, 0.2}}}, {4, {}}}, 4, 0.9, {{7, 0.1}}},
        // A run's best choice may be weaker in its samples than an alternative.
        CellCase{"samples_outvote_best", {{4, {{4, 0.3}, {7, 0.7}}}, {7, {{7, 0.9}, {4, 0.1}}}}, 7, 0.8, {{4, 0.2}}},
        CellCase{"best_absent_from_samples", {{4, {{5, 1.0}}}, {4, {}}}, 4, 0.5, {{5, 0.5}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ClassCase {
  double share;
  Confidence expected;
};

class ConfidenceClasses : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ConfidenceClasses, FollowThresholdsInclusively) {
  EXPECT_EQ(classify(GetParam().share, Thresholds{0.9, 0.6}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfidenceClasses,
                         ::testing::Values(ClassCase{1.0, Confidence::high}, ClassCase{0.9, Confidence::high},
                                           ClassCase{0.89, Confidence::medium}, ClassCase{0.6, Confidence::medium},
                                           ClassCase{0.59, Confidence::low}, ClassCase{0.0, Confidence::low}));

// Two tables: each residue's consensus peak in table 1 (0: none, so no class) with its share and
// its stretch of good links (0: not worked out); table 2 holds peak 1 at share 1 unless the case
// leaves it empty. Rated with high 0.9, medium 0.6, stretch 3, a run of 2 residues of at least 0.8
// and at least half of the residues within 2 positions at the high share.
struct RatedResidue {
  int peak;
  double share;
  int fragment;
  Confidence expected;
  bool second_table = true;
  char code = 'A';
  constexpr RatedResidue with_expected(Confidence confidence) const {
    RatedResidue copy = *this;
    copy.expected = confidence;
    return copy;
  }
};

struct RatingCase {
  const char* name;
  std::vector<RatedResidue> residues;
  double settled;  // the fraction of the whole set at the high share
};

class ResidueRating : public ::testing::TestWithParam<RatingCase> {};

TEST_P(ResidueRating, HighNeedsShareStretchRunAndASettledRegion) {
  Consensus consensus;
  consensus.thresholds = Thresholds{0.9, 0.6, 3, 0.5, 2, 2, true, 0.8};
  for (const RatedResidue& r : GetParam().residues) {
    ResidueConsensus residue;
    residue.tables.push_back({r.peak, r.share, {}});
    residue.tables.push_back({r.peak != 0 && r.second_table ? 1 : 0, 1.0, {}});
    residue.fragment = r.fragment;
    residue.index = static_cast<int>(consensus.residues.size()) + 1;
    residue.code = r.code;
    consensus.residues.push_back(residue);
  }
  rate_residues(consensus);
  EXPECT_DOUBLE_EQ(consensus.settled, GetParam().settled);
  for (std::size_t i = 0; i < consensus.residues.size(); ++i) {
    EXPECT_EQ(consensus.residues[i].confidence, GetParam().residues[i].expected) << "residue " << i + 1;
  }
}

constexpr Confidence high = Confidence::high, medium = Confidence::medium, low = Confidence::low,
                     none = Confidence::none;
constexpr RatedResidue kHigh{1, 1.0, 5, high}, kLow{2, 0.5, 5, low};

INSTANTIATE_TEST_SUITE_P(
    Cases, ResidueRating,
    ::testing::Values(
        RatingCase{"short_stretch_is_medium", {{1, 1.0, 3, high}, {2, 1.0, 4, high}, {3, 1.0, 2, medium}, {4, 0.5, 9, low}}, 0.75},
        // A high share between residues below the run share: no run of two.
        RatingCase{"lone_high_share_is_medium", {kHigh, kHigh, kLow, {4, 1.0, 5, medium}, kLow}, 0.6},
        // Residues of a share between the run share and the high share carry a run.
        RatingCase{"run_through_a_lower_share_is_high", {kHigh, {2, 0.85, 5, medium}, kHigh}, 2.0 / 3.0},
        // Most of the set is settled, but around residues 9 and 10 only 2 of 5 are.
        RatingCase{"unsettled_region_is_medium",
                   {kHigh, kHigh, kHigh, kHigh, kHigh, kHigh, kLow, kLow, {9, 1.0, 5, medium}, {10, 1.0, 5, medium}, kLow, kLow},
                   8.0 / 12.0},
        // A settled region of a set most of which is not: 3 of 5 around each of its residues.
        RatingCase{"settled_region_of_an_unsettled_set_is_high",
                   {kLow, kLow, kLow, kLow, kLow, kHigh, kHigh, kHigh, kLow, kLow, kLow, kLow, kLow},
                   3.0 / 13.0},
        RatingCase{"empty_cell_is_medium", {kHigh, {2, 1.0, 5, medium, false}, kHigh}, 1.0},
        RatingCase{"stretch_not_worked_out", {{1, 0.95, 0, high}, {2, 1.0, 0, high}}, 1.0},
        // A residue without a peak has no class and ends a run at the high share. Unplaced, it
        // counts as unsettled; the first residue and prolines, which hold no peaks, do not count.
        RatingCase{"residue_without_peak_ends_a_run", {{1, 1.0, 5, medium}, {0, 1.0, 0, none}, {3, 1.0, 5, medium}}, 1.0},
        RatingCase{"unplaced_residues_leave_a_region_unsettled",
                   {{0, 1.0, 0, none}, {0, 1.0, 0, none}, {0, 1.0, 0, none}, kHigh.with_expected(medium),
                    kHigh.with_expected(medium), {0, 1.0, 0, none}, {0, 1.0, 0, none}},
                   1.0},
        RatingCase{"first_residue_and_prolines_do_not_count",
                   {{0, 1.0, 0, none}, {0, 1.0, 0, none, true, 'P'}, {0, 1.0, 0, none, true, 'P'}, kHigh, kHigh,
                    {0, 1.0, 0, none, true, 'P'}, {0, 1.0, 0, none, true, 'P'}},
                   1.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Two tables over three residues: the residue's share is the least over the tables holding a
// peak; a residue with no peak in any table has no class.
TEST(Consensus, ResidueShareIsTheLeastOverTablesWithAPeak) {
  std::vector<RunResult> runs{{"a", {{0, 3, 5}, {0, 0, 2}}, std::nullopt},
                              {"b", {{0, 3, 6}, {0, 1, 2}}, std::nullopt}};
  const Consensus consensus = form_consensus(runs, "MGK", 10, share_only_thresholds(0.9, 0.4));
  ASSERT_EQ(consensus.residues.size(), 3u);
  EXPECT_EQ(consensus.residues[0].number, 10);
  EXPECT_EQ(consensus.residues[0].confidence, Confidence::none);
  // Residue 2: table 1 agrees (peak 3, 1.0); table 2 is split 0 / 1, the first run's 0 kept.
  EXPECT_EQ(consensus.residues[1].tables[1].peak, 0);
  EXPECT_DOUBLE_EQ(consensus.residues[1].share, 1.0);
  EXPECT_EQ(consensus.residues[1].confidence, Confidence::high);
  // Residue 3: table 1 split (0.5), table 2 agrees: 0.5, medium at 0.4.
  EXPECT_DOUBLE_EQ(consensus.residues[2].share, 0.5);
  EXPECT_EQ(consensus.residues[2].confidence, Confidence::medium);
  EXPECT_EQ(consensus.sources, (std::vector<std::string>{"a", "b"}));
}

TEST(Consensus, TextHoldsEveryResidueAndTable) {
  std::vector<RunResult> runs{{"a", {{2}, {0}}, std::nullopt}, {"b", {{1}, {0}}, std::nullopt}};
  const Consensus consensus = form_consensus(runs, "A", 5, Thresholds{});
  const std::string text = consensus_text(consensus);
  char probability[16];
  std::snprintf(probability, sizeof probability, "%.3f", consensus.residues.at(0).probability);
  EXPECT_NE(text.find("\n5\tA\t0.500\t" + std::string(probability) + "\tlow\t0\t0\t0.000\t2 0.500 1:0.500\t0 1.000 -\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nsettled 0.000\n"), std::string::npos) << text;
  EXPECT_EQ(text.rfind("ORVELLE_CONSENSUS 1\n", 0), 0u);
}

}  // namespace
}  // namespace orvelle::consensus
