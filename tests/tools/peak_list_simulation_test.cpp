/*
 * Checks simulate_peak_lists on a nine-residue stretch of a shift list: which peaks a spectrum
 * gets, their signs, positions and heights, and how the seed governs them. Most tests read the
 * fixture, switch noise and reference offsets off and compare the lists with counts or shifts
 * known beforehand. Those that leave noise on compare against set.true_shift with bounds derived
 * from the sigmas, or compare two sets made with the same seed. The atoms of a peak run parallel
 * to the axes of its list, nitrogen first and proton last, and the tests index them on that basis.
 */
#include "tools/peak_list_simulation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace orvelle::tools {
namespace {

// Uses EXPECT_TRUE because the fatal ASSERT macros need a function returning void. After a failed
// read the caller therefore still runs, with whatever residues were read.
std::vector<ResidueShifts> fixture_residues() {
  std::vector<ResidueShifts> residues;
  std::string error;
  EXPECT_TRUE(READ_SHIFT_LIST(std::string(ORVELLE_TEST_DATA_DIR) + "/tools/data/ubiquitin_33_41.csv", residues, error))
      << error;
  return residues;  // K E G I P P D Q Q, numbered 1 to 9
}

// The fields are the seed, the share of true peaks left out, the number of noise peaks and three
// position sigmas. With all but the seed at zero, no peak is missing or added and positions are
// exact, but heights still vary with the seed.
PeakNoise exact_noise(std::uint64_t seed = 1) { return {seed, 0.0, 0, 0.0, 0.0, 0.0}; }

// Both reference offsets must be zeroed here, because they shift whole lists independently of
// PeakNoise; with the defaults, positions would not equal the true shifts even under exact_noise.
PeakListOptions only(Experiment experiment) {
  PeakListOptions options;
  options.experiments = {experiment};
  options.reference_offset_h = options.reference_offset_n = 0.0;
  return options;
}

// Glutamine side-chain peaks start with NE2, so the name of the first atom separates the two
// groups. A peak needs at least one atom; the callers here pass lists simulated without noise
// peaks.
bool is_backbone(const ListPeak& peak) { return peak.atoms.front().atom == "N"; }

// Counted by hand on K E G I P P D Q Q: amides at K1 E2 G3 I4 D7 Q8 Q9 (prolines have none, K1 has
// no residue before it, G3 no CB) and the NH2 of Q8 and Q9 (two protons each).
struct CountCase {
  Experiment experiment;
  int backbone;
  int side_chain;
};

class PeakCounts : public ::testing::TestWithParam<CountCase> {};

// Splits the list by first atom and checks both parts. For hncacb the backbone part is K1 2, E2 4,
// G3 3, I4 3 and D7, Q8, Q9 4 each, together 24; the side chains give 2 glutamines x 2 protons x 2
// carbons = 8.
TEST_P(PeakCounts, OnePeakPerAtomTheSpectrumShows) {
  const CountCase c = GetParam();
  const PeakListSet set = simulate_peak_lists(fixture_residues(), only(c.experiment), exact_noise());
  ASSERT_EQ(set.lists.size(), 1u);
  const SimulatedPeakList& list = set.lists.front();
  int backbone = 0;
  for (const ListPeak& peak : list.peaks) backbone += is_backbone(peak) ? 1 : 0;
  EXPECT_EQ(backbone, c.backbone);
  EXPECT_EQ(static_cast<int>(list.peaks.size()) - backbone, c.side_chain);
  EXPECT_EQ(list.n_true, c.backbone + c.side_chain);
  EXPECT_EQ(list.axes.size(), c.experiment == Experiment::hsqc ? 2u : 3u);
}

INSTANTIATE_TEST_SUITE_P(Experiments, PeakCounts,
                         ::testing::Values(CountCase{Experiment::hsqc, 7, 4},       // H/N; NH2 pairs
                                           CountCase{Experiment::hncacb, 24, 8},    // CA, CB of i and i-1; CG, CB of Gln
                                           CountCase{Experiment::cbcaconh, 11, 8},  // CA, CB of i-1; CG, CB
                                           CountCase{Experiment::hnca, 13, 4},      // CA of i and i-1; CG
                                           CountCase{Experiment::hncoca, 6, 4},     // CA of i-1; CG
                                           CountCase{Experiment::hnco, 6, 4},       // C of i-1; CD
                                           CountCase{Experiment::hncaco, 13, 0}));  // C of i and i-1

// What each spectrum shows at the backbone amide of residue i: the carbon, its residue relative to
// i, and the sign of its height.
using Shown = std::set<std::tuple<std::string, int, int>>;

// Collects the distinct carbon, relative residue and sign over all backbone amides and compares
// the whole set, so an unexpected carbon fails as surely as a lacking one. Being a set, it says
// nothing about how often an entry occurs; PeakCounts covers that.
TEST(PeakListSimulation, EverySpectrumShowsItsCarbonsWithTheirSigns) {
  const std::vector<std::pair<Experiment, Shown>> cases = {
      {Experiment::hsqc, {{"", 0, 1}}},
      {Experiment::hncacb, {{"CA", 0, 1}, {"CB", 0, -1}, {"CA", -1, 1}, {"CB", -1, -1}}},
      {Experiment::cbcaconh, {{"CA", -1, 1}, {"CB", -1, 1}}},
      {Experiment::hnca, {{"CA", 0, 1}, {"CA", -1, 1}}},
      {Experiment::hncoca, {{"CA", -1, 1}}},
      {Experiment::hnco, {{"C", -1, 1}}},
      {Experiment::hncaco, {{"C", 0, 1}, {"C", -1, 1}}},
  };
  for (const auto& [experiment, expected] : cases) {
    const PeakListSet set = simulate_peak_lists(fixture_residues(), only(experiment), exact_noise());
    const SimulatedPeakList& list = set.lists.front();
    Shown shown;
    for (const ListPeak& peak : list.peaks) {
      if (!is_backbone(peak)) continue;
      EXPECT_EQ(peak.atoms.back().atom, "H");
      EXPECT_EQ(peak.atoms.back().residue, peak.atoms.front().residue);
      const int sign = peak.height > 0 ? 1 : -1;
      // A two-dimensional peak has no carbon: its atoms[1] is already the proton, so a placeholder
      // with an empty name stands for it.
      if (list.axes.size() == 2) {
        shown.insert({"", 0, sign});
      } else {
        shown.insert({peak.atoms[1].atom, peak.atoms[1].residue - peak.atoms[0].residue, sign});
      }
    }
    EXPECT_EQ(shown, expected) << experiment_name(experiment);
  }
}

TEST(PeakListSimulation, EveryTruePeakLiesWithinItsNoiseOfTheTrueShifts) {
  PeakListOptions options;
  options.experiments = {Experiment::hsqc, Experiment::hncacb, Experiment::cbcaconh, Experiment::hnca,
                         Experiment::hncoca, Experiment::hnco, Experiment::hncaco};
  // The seed of 0 is a placeholder, replaced in each round of the loop.
  const PeakNoise noise{0, 0.05, 3, 0.01, 0.1, 0.1};
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    PeakNoise seeded = noise;
    seeded.seed = seed;
    const PeakListSet set = simulate_peak_lists(fixture_residues(), options, seeded);
    for (const SimulatedPeakList& list : set.lists) {
      // The offset is drawn per list, so it is bounded by five times the option rather than
      // compared with a fixed value.
      EXPECT_LE(std::abs(list.offset_h), 5 * options.reference_offset_h);
      EXPECT_LE(std::abs(list.offset_n), 5 * options.reference_offset_n);
      int n_noise = 0;
      for (const ListPeak& peak : list.peaks) {
        ASSERT_EQ(peak.position.size(), list.axes.size());
        // A noise peak belongs to no atoms, so there is no true shift to compare it with; it is
        // counted and skipped.
        if (peak.is_noise()) {
          ++n_noise;
          continue;
        }
        for (std::size_t d = 0; d < list.axes.size(); ++d) {
          const Axis axis = list.axes[d];
          // The list's offset applies to the proton and nitrogen axes; carbon positions are
          // expected to carry none.
          const double offset = axis == Axis::H ? list.offset_h : axis == Axis::N ? list.offset_n : 0.0;
          const double sigma = axis == Axis::H ? noise.sigma_h : axis == Axis::N ? noise.sigma_n : noise.sigma_c;
          // For protons the bound is 5 x 0.01 + 0.0005 = 0.0505, for nitrogen and carbon 0.5005,
          // measured from the true shift after adding the offset of the list.
          EXPECT_NEAR(peak.position[d], set.true_shift(peak.atoms[d]) + offset, 5 * sigma + 0.0005)
              << experiment_name(list.experiment) << " seed " << seed << " residue " << peak.atoms[d].residue << " "
              << peak.atoms[d].atom;
        }
      }
      EXPECT_EQ(n_noise, 3);
      EXPECT_EQ(list.n_noise, 3);
      // The share is rounded to whole peaks. The 32 true hncacb peaks give 1.6, so 2 are left out
      // and the list holds 32 - 2 + 3 = 33.
      EXPECT_EQ(list.n_missing, static_cast<int>(std::lround(0.05 * list.n_true)));
      EXPECT_EQ(static_cast<int>(list.peaks.size()), list.n_true - list.n_missing + 3);
    }
  }
}

// Pairs the two CA peaks of each amide and counts how often the residue's own is higher. Both
// bounds matter: the lower one demands a clear tendency, the upper one at least one exception, so
// heights cannot be a fixed order.
TEST(PeakListSimulation, PeaksOfResidueIAreStrongerThanThoseOfIMinusOneOnAverageNotAlways) {
  int pairs = 0, i_stronger = 0;
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    const PeakListSet set = simulate_peak_lists(fixture_residues(), only(Experiment::hnca), exact_noise(seed));
    for (const ListPeak& own : set.lists.front().peaks) {
      if (!is_backbone(own) || own.atoms[1].residue != own.atoms[0].residue) continue;
      for (const ListPeak& previous : set.lists.front().peaks) {
        if (!is_backbone(previous) || previous.atoms[0].residue != own.atoms[0].residue ||
            previous.atoms[1].residue != own.atoms[0].residue - 1) {
          continue;
        }
        ++pairs;
        i_stronger += own.height > previous.height ? 1 : 0;
      }
    }
  }
  // Six amides per seed have both peaks, E2, G3, I4, D7, Q8 and Q9; K1 lacks the previous one.
  // That makes 360 pairs, of which more than 288 must favour residue i.
  ASSERT_EQ(pairs, 60 * 6);
  EXPECT_GT(i_stronger, pairs * 8 / 10);
  EXPECT_LT(i_stronger, pairs);
}

TEST(PeakListSimulation, SideChainAmidesGiveTwoProtonsAtOneNitrogen) {
  const PeakListSet set = simulate_peak_lists(fixture_residues(), only(Experiment::hsqc), exact_noise());
  for (const int glutamine : {8, 9}) {
    const double n = set.true_shift({glutamine, "NE2"});
    const double h1 = set.true_shift({glutamine, "HE21"});
    const double h2 = set.true_shift({glutamine, "HE22"});
    EXPECT_GT(n, 107.0);
    EXPECT_LT(n, 118.0);
    EXPECT_GT(h1 - h2, 0.2);
    EXPECT_GT(h2, 6.3);
    EXPECT_LT(h1, 8.0);
    int peaks_at_nitrogen = 0;
    for (const ListPeak& peak : set.lists.front().peaks) {
      if (peak.atoms.front().residue == glutamine && peak.atoms.front().atom == "NE2") {
        ++peaks_at_nitrogen;
        // Exact equality holds because both sigma and reference offset are zero here.
        EXPECT_EQ(peak.position.front(), n);
      }
    }
    EXPECT_EQ(peaks_at_nitrogen, 2);
  }
  EXPECT_EQ(set.true_shift({3, "CB"}), ABSENT_SHIFT);  // glycine
  EXPECT_EQ(set.true_shift({8, "CG"}), set.side_chain_shifts.at({8, "CG"}));
  EXPECT_EQ(set.true_shift({10, "CA"}), ABSENT_SHIFT);  // beyond the sequence
}

// Puts the same two experiments at different places among different companions. Equal positions
// show that a list's random numbers do not come from a stream shared with the lists made before
// it.
TEST(PeakListSimulation, ListsDependOnTheSeedAndNotOnTheOtherExperiments) {
  const PeakNoise noise{7, 0.1, 2, 0.01, 0.1, 0.1};
  auto positions = [](const SimulatedPeakList& list) {
    std::vector<std::vector<double>> all;
    for (const ListPeak& peak : list.peaks) all.push_back(peak.position);
    return all;
  };
  PeakListOptions two;
  two.experiments = {Experiment::hsqc, Experiment::hncacb};
  PeakListOptions three;
  three.experiments = {Experiment::hnco, Experiment::hncacb, Experiment::hsqc};
  const PeakListSet a = simulate_peak_lists(fixture_residues(), two, noise);
  const PeakListSet b = simulate_peak_lists(fixture_residues(), three, noise);
  PeakNoise other = noise;
  other.seed = 8;
  const PeakListSet c = simulate_peak_lists(fixture_residues(), two, other);
  // Lists follow the order of options.experiments, so hsqc is at index 0 in one set and 2 in the
  // other.
  EXPECT_EQ(positions(a.lists[0]), positions(b.lists[2]));
  EXPECT_EQ(positions(a.lists[1]), positions(b.lists[1]));
  EXPECT_NE(positions(a.lists[1]), positions(c.lists[1]));
}

// Cuts residues 3 to 6, G I P P, out of the list. Numbers must survive the cut, while the
// neighbour before the first selected residue must not contribute peaks.
TEST(PeakListSimulation, SelectedResiduesKeepTheNumbersOfTheList) {
  const std::vector<ResidueShifts> residues = selected_residues(3, 6, fixture_residues());
  ASSERT_EQ(residues.size(), 4u);
  EXPECT_EQ(residues.front().number, 3);
  EXPECT_EQ(residues.front().code, 'G');
  const PeakListSet set = simulate_peak_lists(residues, only(Experiment::hncacb), exact_noise());
  // G3 has no residue before it in this sequence: CA only; I4: CA, CB and the glycine's CA.
  std::set<std::pair<int, std::string>> carbons;
  for (const ListPeak& peak : set.lists.front().peaks) carbons.insert({peak.atoms[1].residue, peak.atoms[1].atom});
  EXPECT_EQ(carbons, (std::set<std::pair<int, std::string>>{{3, "CA"}, {4, "CA"}, {4, "CB"}}));
  // Four peaks but three distinct carbons: the CA of G3 appears at its own amide and again at that
  // of I4.
  EXPECT_EQ(set.lists.front().peaks.size(), 4u);
}

}  // namespace
}  // namespace orvelle::tools
