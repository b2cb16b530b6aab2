#include "spin_systems/grouping.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "tests/spin_systems/grouping_fixture.hpp"

namespace orvelle::spin_systems {
namespace {

using test_lists::Residue;
using test_lists::Simulated;

// The system whose root lies nearest to the residue's H and N.
const SpinSystem& system_at(const Grouping& grouping, const Residue& r) {
  const SpinSystem* best = &grouping.systems.at(0);
  for (const SpinSystem& s : grouping.systems)
    if (std::hypot(s.h - r.h, (s.n - r.n) / 10) < std::hypot(best->h - r.h, (best->n - r.n) / 10)) best = &s;
  return *best;
}

void expect_shift(const SpinSystem& system, Slot slot, double expected, double tolerance, const std::string& where) {
  if (expected <= 0) {
    EXPECT_FALSE(system.shift[slot]) << where << " slot " << slot;
  } else {
    ASSERT_TRUE(system.shift[slot]) << where << " slot " << slot;
    EXPECT_NEAR(*system.shift[slot], expected, tolerance) << where << " slot " << slot;
  }
}

struct GroupingCase {
  const char* name;
  bool with_hsqc, with_cbcaconh, signed_heights;
  double offset_h, offset_n;
};

class GroupsResidues : public ::testing::TestWithParam<GroupingCase> {};

TEST_P(GroupsResidues, EveryCarbonInItsSlot) {
  const GroupingCase& c = GetParam();
  Simulated s;
  s.residues = test_lists::twelve_residues();
  s.signed_heights = c.signed_heights;
  s.offset_h = c.offset_h, s.offset_n = c.offset_n;
  const Grouping grouping = group_spin_systems(test_lists::hncacb_set(s, c.with_hsqc, c.with_cbcaconh), {});
  ASSERT_EQ(grouping.systems.size(), s.residues.size());
  for (std::size_t i = 0; i < s.residues.size(); ++i) {
    const Residue& r = s.residues[i];
    const SpinSystem& system = system_at(grouping, r);
    const std::string where = "residue " + std::to_string(i);
    expect_shift(system, CA, r.ca, 1e-9, where);
    expect_shift(system, CB, r.cb, 1e-9, where);
    expect_shift(system, CA_PREVIOUS, i > 0 ? s.residues[i - 1].ca : 0.0, 1e-9, where);
    expect_shift(system, CB_PREVIOUS, i > 0 ? s.residues[i - 1].cb : 0.0, 1e-9, where);
    EXPECT_EQ(system.glycine, r.cb == 0.0) << where;
    EXPECT_EQ(system.status(), i > 0 ? "complete" : "partial") << where;
  }
  EXPECT_EQ(grouping.glycines, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, GroupsResidues,
    ::testing::Values(GroupingCase{"AllListsSigned", true, true, true, 0.0, 0.0},
                      GroupingCase{"AllListsUnsigned", true, true, false, 0.0, 0.0},
                      GroupingCase{"ReferencingOffset", true, true, true, 0.035, -0.3},
                      GroupingCase{"WithoutHsqc", false, true, true, 0.0, 0.0},
                      GroupingCase{"HncacbAloneSigned", true, false, true, 0.0, 0.0},
                      GroupingCase{"HncacbAloneNoHsqc", false, false, true, 0.0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Grouping, RemovesTheReferencingOffsetOfEach3DList) {
  Simulated s;
  s.residues = test_lists::twelve_residues();
  s.offset_h = 0.035, s.offset_n = -0.3;
  const Grouping grouping = group_spin_systems(test_lists::hncacb_set(s), {});
  EXPECT_DOUBLE_EQ(grouping.offsets[0][0], 0.0);
  for (int list : {1, 2}) {
    EXPECT_NEAR(grouping.offsets[list][0], 0.035, 1e-9);
    EXPECT_NEAR(grouping.offsets[list][1], -0.3, 1e-9);
  }
}

TEST(Grouping, SidechainPairLeftOutAndStrayPeaksListed) {
  Simulated s;
  s.residues = test_lists::twelve_residues();
  std::vector<SpectrumInput> set = test_lists::hncacb_set(s);
  test_lists::ListMaker maker(s);
  // An Asn NH2 pair in the HSQC and its CB peaks in the HNCACB.
  for (const double h : {6.85, 7.55}) {
    maker.add(set[0].list, {h, 112.4, 0, 0}, 0.0, 50.0, false);
    maker.add(set[1].list, {h, 112.4, 0, 0}, 38.6, -2.0, true);
  }
  // Two roots 0.04 ppm apart with a peak between them, and a peak far from every root.
  maker.add(set[0].list, {10.50, 130.0, 0, 0}, 0.0, 80.0, false);
  maker.add(set[0].list, {10.54, 130.0, 0, 0}, 0.0, 80.0, false);
  maker.add(set[2].list, {10.52, 130.0, 0, 0}, 50.0, 3.0, true);
  maker.add(set[2].list, {5.0, 95.0, 0, 0}, 50.0, 3.0, true);
  const Grouping grouping = group_spin_systems(set, {});

  EXPECT_EQ(grouping.sidechain_pairs, 1);
  EXPECT_EQ(grouping.systems.size(), s.residues.size() + 2);
  const auto n_hsqc = set[0].list.peaks.size(), n_hncacb = set[1].list.peaks.size(), n_cbcaconh = set[2].list.peaks.size();
  for (const std::size_t p : {n_hsqc - 4, n_hsqc - 3}) {
    EXPECT_EQ(grouping.roles[0][p], Role::sidechain);
    EXPECT_EQ(grouping.system_of_peak[0][p], -1);
  }
  EXPECT_EQ(grouping.roles[1][n_hncacb - 1], Role::sidechain);
  EXPECT_EQ(grouping.roles[2][n_cbcaconh - 2], Role::ambiguous);
  EXPECT_EQ(grouping.system_of_peak[2][n_cbcaconh - 2], -1);
  EXPECT_EQ(grouping.roles[2][n_cbcaconh - 1], Role::unattached);
  EXPECT_EQ(grouping.roles[0][0], Role::root);
  EXPECT_EQ(grouping.roles[1][0], Role::attached);
}

// Two HSQC peaks placed as an Asn NH2 (6.85 and 7.55 ppm H at 112.4 ppm N) and the 3D peaks at
// each: an NH2 shows one residue's carbons at both protons, two backbone amides show their own.
struct NearNh2Case {
  const char* name;
  std::array<std::array<double, 4>, 2> hncacb;  // CA, CB, CA(i-1), CB(i-1) per root; 0 for none
  bool sidechain;
};

class NearNh2Pairs : public ::testing::TestWithParam<NearNh2Case> {};

TEST_P(NearNh2Pairs, AreSideChainsUnlessTheirCarbonsDiffer) {
  const NearNh2Case& c = GetParam();
  Simulated s;
  s.residues = test_lists::twelve_residues();
  std::vector<SpectrumInput> set = test_lists::hncacb_set(s);
  test_lists::ListMaker maker(s);
  const std::array<double, 2> protons = {6.85, 7.55};
  for (int r = 0; r < 2; ++r) {
    const Residue root{protons[r], 112.4, 0, 0};
    maker.add(set[0].list, root, 0.0, 80.0, false);
    const std::array<double, 4> heights = {10.0, -9.0, 4.0, -3.5};
    for (int k = 0; k < 4; ++k) {
      if (c.hncacb[r][k] <= 0) continue;
      maker.add(set[1].list, root, c.hncacb[r][k], heights[k], true);
      if (k >= 2 || c.sidechain) maker.add(set[2].list, root, c.hncacb[r][k], 6.0, true);
    }
  }
  const Grouping grouping = group_spin_systems(set, {});
  EXPECT_EQ(grouping.sidechain_pairs, c.sidechain ? 1 : 0) << c.name;
  EXPECT_EQ(grouping.systems.size(), s.residues.size() + (c.sidechain ? 0 : 2)) << c.name;
  const std::size_t n_hsqc = set[0].list.peaks.size();
  for (const std::size_t p : {n_hsqc - 2, n_hsqc - 1})
    EXPECT_EQ(grouping.roles[0][p], c.sidechain ? Role::sidechain : Role::root) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NearNh2Pairs,
    ::testing::Values(NearNh2Case{"Nh2WithItsCarbons", {{{53.1, 38.9, 0, 0}, {53.1, 38.9, 0, 0}}}, true},
                      NearNh2Case{"Nh2WithoutPeaks", {{{0, 0, 0, 0}, {0, 0, 0, 0}}}, true},
                      NearNh2Case{"TwoBackboneAmides", {{{56.2, 30.4, 61.8, 69.5}, {58.7, 41.3, 52.9, 18.2}}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Grouping, HncacbWithoutItsCaOfResidueBeforeKeepsItsOwnCa) {
  Simulated s;
  s.residues = test_lists::twelve_residues();
  s.residues[8].ca = s.residues[7].ca + 0.5;  // within the wide carbon window of the CA before it
  std::vector<SpectrumInput> set = test_lists::hncacb_set(s);
  auto& peaks = set[1].list.peaks;
  const auto ca_before = std::find_if(peaks.begin(), peaks.end(), [&](const formats::Peak& p) {
    return p.position[0] == s.residues[8].h && p.position[2] == s.residues[7].ca;
  });
  ASSERT_NE(ca_before, peaks.end());
  peaks.erase(ca_before);
  const Grouping grouping = group_spin_systems(set, {});
  const SpinSystem& system = system_at(grouping, s.residues[8]);
  expect_shift(system, CA, s.residues[8].ca, 1e-9, "residue 8");
  expect_shift(system, CA_PREVIOUS, s.residues[7].ca, 1e-9, "residue 8");
}

// Residue 8's CA (or CB) lies `apart` ppm from residue 7's, so that its HNCACB shows two peaks of
// one sign at nearly one shift: the weaker one is residue 7's, matched by the CBCA(CO)NH peak
// (moved by `sequential_moved`); with `drop_own` the HNCACB lacks residue 8's own peak of that
// atom and residue 7's one has `previous_height` (CB(i) has 9, CA(i) 10).
struct NearCarbonCase {
  const char* name;
  bool cb;
  double apart, sequential_moved;
  bool drop_own;
  double previous_height;
};

class NearCarbonsOfIAndIMinusOne : public ::testing::TestWithParam<NearCarbonCase> {};

TEST_P(NearCarbonsOfIAndIMinusOne, GoToTheirOwnSlots) {
  const NearCarbonCase& c = GetParam();
  Simulated s;
  s.residues = test_lists::twelve_residues();
  Residue& own = s.residues[8];
  const Residue& before = s.residues[7];
  (c.cb ? own.cb : own.ca) = (c.cb ? before.cb : before.ca) + c.apart;
  std::vector<SpectrumInput> set = test_lists::hncacb_set(s);
  const double own_shift = c.cb ? own.cb : own.ca, previous_shift = c.cb ? before.cb : before.ca;
  auto& hncacb = set[1].list.peaks;
  const auto at = [&](std::vector<formats::Peak>& peaks, double shift) {
    return std::find_if(peaks.begin(), peaks.end(), [&](const formats::Peak& p) { return p.position[0] == own.h && p.position[2] == shift; });
  };
  ASSERT_NE(at(hncacb, previous_shift), hncacb.end());
  if (c.previous_height != 0) *at(hncacb, previous_shift)->height = c.previous_height;
  if (c.drop_own) hncacb.erase(at(hncacb, own_shift));
  auto& cbcaconh = set[2].list.peaks;
  ASSERT_NE(at(cbcaconh, previous_shift), cbcaconh.end());
  at(cbcaconh, previous_shift)->position[2] += c.sequential_moved;
  const Grouping grouping = group_spin_systems(set, {});
  const SpinSystem& system = system_at(grouping, own);
  expect_shift(system, c.cb ? CB : CA, c.drop_own ? 0.0 : own_shift, 1e-9, c.name);
  expect_shift(system, c.cb ? CB_PREVIOUS : CA_PREVIOUS, previous_shift + c.sequential_moved / 2, 1e-9, c.name);
  expect_shift(system, c.cb ? CA : CB, c.cb ? own.ca : own.cb, 1e-9, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NearCarbonsOfIAndIMinusOne,
    ::testing::Values(NearCarbonCase{"CaWithinASecondPick", false, 0.05, 0.04, false, 0.0},
                      NearCarbonCase{"CbWithinASecondPick", true, -0.06, -0.045, false, 0.0},
                      NearCarbonCase{"SequentialCaNearerTheOwnCa", false, 0.2, 0.15, false, 0.0},
                      NearCarbonCase{"OwnCaMissingStrongCaBefore", false, 1.5, 0.0, true, 7.7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Grouping, ResidueMissingFromTheHsqcIsRootedOnIts3DPeaks) {
  Simulated s;
  s.residues = test_lists::twelve_residues();
  std::vector<SpectrumInput> set = test_lists::hncacb_set(s);
  set[0].list.peaks.erase(set[0].list.peaks.begin() + 5);
  const Grouping grouping = group_spin_systems(set, {});
  ASSERT_EQ(grouping.systems.size(), 12u);
  const SpinSystem& system = system_at(grouping, s.residues[5]);
  EXPECT_TRUE(system.roots.empty());
  EXPECT_NEAR(system.h, s.residues[5].h, 1e-9);
  expect_shift(system, CB, s.residues[5].cb, 1e-9, "residue 5");
  expect_shift(system, CA_PREVIOUS, s.residues[4].ca, 1e-9, "residue 5");
  EXPECT_EQ(system.status(), "complete");
}

TEST(Grouping, HncacbAloneTellsIFromIMinusOneByTheRootsTheyMatch) {
  Simulated s;
  s.residues = test_lists::twelve_residues();
  std::vector<SpectrumInput> set = test_lists::hncacb_set(s, true, false);
  // At residue 8 the i-1 peaks came out stronger than the i peaks.
  for (formats::Peak& peak : set[1].list.peaks)
    if (peak.position[0] == s.residues[8].h) *peak.height = std::abs(*peak.height) > 5 ? *peak.height / 4 : *peak.height * 4;
  const Grouping grouping = group_spin_systems(set, {});
  const SpinSystem& system = system_at(grouping, s.residues[8]);
  expect_shift(system, CA, s.residues[8].ca, 1e-9, "residue 8");
  expect_shift(system, CB, s.residues[8].cb, 1e-9, "residue 8");
  expect_shift(system, CA_PREVIOUS, s.residues[7].ca, 1e-9, "residue 8");
  expect_shift(system, CB_PREVIOUS, s.residues[7].cb, 1e-9, "residue 8");
}

TEST(Grouping, HncacbPairsOfIAndIMinusOneToldApartByTheNeighbourRoots) {
  Simulated s;
  s.residues = test_lists::twelve_residues();
  std::vector<SpectrumInput> set = test_lists::hncacb_set(s);
  // At residue 8 the CBCA(CO)NH shows nothing and the HNCACB i-1 peaks came out stronger than
  // the i peaks: residue 9's i-1 pair and residue 7's i pair tell them apart.
  const double h = s.residues[8].h;
  for (formats::Peak& peak : set[1].list.peaks)
    if (peak.position[0] == h) *peak.height = std::abs(*peak.height) > 5 ? *peak.height / 2 : *peak.height * 2;
  auto& cbcaconh = set[2].list.peaks;
  cbcaconh.erase(std::remove_if(cbcaconh.begin(), cbcaconh.end(), [&](const formats::Peak& p) { return p.position[0] == h; }),
                 cbcaconh.end());
  const Grouping grouping = group_spin_systems(set, {});
  const SpinSystem& system = system_at(grouping, s.residues[8]);
  expect_shift(system, CA, s.residues[8].ca, 1e-9, "residue 8");
  expect_shift(system, CB, s.residues[8].cb, 1e-9, "residue 8");
  expect_shift(system, CA_PREVIOUS, s.residues[7].ca, 1e-9, "residue 8");
  expect_shift(system, CB_PREVIOUS, s.residues[7].cb, 1e-9, "residue 8");
}

TEST(Grouping, ExtraCarbonOfOneSlotMarksTheSystemAmbiguous) {
  Simulated s;
  s.residues = test_lists::twelve_residues();
  std::vector<SpectrumInput> set = test_lists::hncacb_set(s);
  test_lists::ListMaker maker(s);
  maker.add(set[2].list, s.residues[5], 33.3, 5.0, true);  // a third carbon of residue 4 in the CBCA(CO)NH
  const Grouping grouping = group_spin_systems(set, {});
  EXPECT_EQ(system_at(grouping, s.residues[5]).status(), "ambiguous");
  EXPECT_EQ(grouping.roles[2].back(), Role::ambiguous);
  EXPECT_EQ(system_at(grouping, s.residues[6]).status(), "complete");
}

// A second pick near a carbon of residue 5 (CA of i, or CA of i-1 in both the HNCACB and the
// CBCA(CO)NH) at a share of that peak's height: a pick of the same signal joins its slot, a
// weaker or further peak is left out.
struct SecondPickCase {
  const char* name;
  bool previous;   // beside the CA of residue 4 rather than residue 5's own CA
  double apart;    // ppm from the peak it doubles
  double share;    // of that peak's height
  bool joins, ambiguous;
};

class SecondPicks : public ::testing::TestWithParam<SecondPickCase> {};

TEST_P(SecondPicks, JoinTheSlotOfTheirSignal) {
  const SecondPickCase& c = GetParam();
  Simulated s;
  s.residues = test_lists::twelve_residues();
  std::vector<SpectrumInput> set = test_lists::hncacb_set(s);
  test_lists::ListMaker maker(s);
  const Residue& root = s.residues[5];
  const double ca = (c.previous ? s.residues[4].ca : root.ca) + c.apart;
  maker.add(set[1].list, root, ca, (c.previous ? 4.0 : 10.0) * c.share, true);
  if (c.previous) maker.add(set[2].list, root, ca, 6.0 * c.share, true);
  const Grouping grouping = group_spin_systems(set, {});
  const SpinSystem& system = system_at(grouping, root);
  const Slot slot = c.previous ? CA_PREVIOUS : CA;
  const double truth = c.previous ? s.residues[4].ca : root.ca;
  expect_shift(system, slot, c.joins ? truth + c.apart / 2 : truth, 1e-9, c.name);
  expect_shift(system, c.previous ? CA : CA_PREVIOUS, c.previous ? root.ca : s.residues[4].ca, 1e-9, c.name);
  EXPECT_EQ(system.ambiguous, c.ambiguous);
  EXPECT_EQ(grouping.roles[1].back(), c.joins ? Role::attached : Role::ambiguous);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondPicks,
    ::testing::Values(SecondPickCase{"CloseAnyHeight", false, 0.08, 0.6, true, false},
                      SecondPickCase{"ApartEquallyStrong", false, 0.3, 0.95, true, false},
                      SecondPickCase{"ApartEquallyStrongBefore", true, 0.3, 0.95, true, false},
                      SecondPickCase{"ApartMuchWeaker", false, 0.3, 0.3, false, false},
                      SecondPickCase{"ApartWeaker", false, 0.3, 0.7, false, true},
                      SecondPickCase{"TooFarApart", false, 0.5, 1.0, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Two roots 0.04 ppm H (or 0.4 ppm N) apart; the HSQC peak of the first lies off its 3D peaks by
// 0.021 ppm H (or 0.21 ppm N), so that its HNCACB peaks fit both roots until the roots move to
// the mean of the peaks they hold.
struct OffRootCase {
  const char* name;
  double along_h, along_n;  // direction in which the neighbour and the error lie
};

class OffRoots : public ::testing::TestWithParam<OffRootCase> {};

TEST_P(OffRoots, TakeTheir3DPeaksOnceMovedToThem) {
  const OffRootCase& c = GetParam();
  Simulated s;
  s.residues = test_lists::twelve_residues();
  std::vector<SpectrumInput> set = test_lists::hncacb_set(s);
  test_lists::ListMaker maker(s);
  const auto at = [&](double share) { return Residue{10.3 + 0.05 * share * c.along_h, 128.0 + 0.5 * share * c.along_n, 0, 0}; };
  const Residue off = at(0.0), neighbour = at(0.8);
  maker.add(set[0].list, at(0.42), 0.0, 100.0, false);
  for (const auto& [carbon, height] : {std::pair{55.0, 10.0}, {30.0, -9.0}, {57.0, 4.0}, {35.0, -3.5}}) maker.add(set[1].list, off, carbon, height, true);
  for (const double carbon : {57.0, 35.0}) maker.add(set[2].list, at(0.126), carbon, 6.0, true);
  maker.add(set[0].list, neighbour, 0.0, 100.0, false);
  for (const auto& [carbon, height] : {std::pair{60.0, 10.0}, {40.0, -9.0}, {50.0, 4.0}, {20.0, -3.5}}) maker.add(set[1].list, neighbour, carbon, height, true);
  for (const double carbon : {50.0, 20.0}) maker.add(set[2].list, neighbour, carbon, 6.0, true);
  const Grouping grouping = group_spin_systems(set, {});
  const SpinSystem& system = system_at(grouping, off);
  expect_shift(system, CA, 55.0, 1e-9, c.name);
  expect_shift(system, CB, 30.0, 1e-9, c.name);
  expect_shift(system, CA_PREVIOUS, 57.0, 1e-9, c.name);
  expect_shift(system, CB_PREVIOUS, 35.0, 1e-9, c.name);
  expect_shift(system_at(grouping, neighbour), CA, 60.0, 1e-9, c.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, OffRoots,
                         ::testing::Values(OffRootCase{"InH", 1.0, 0.0}, OffRootCase{"InN", 0.0, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two roots 0.04 ppm apart in H (root 0 at 10.3 ppm, root 1 at 10.34), and one i-1 peak of one
// of them placed where neither root is twice as near as the other: it goes to the root whose
// other list shows its carbon, even the further one, and to neither when no list does.
struct NearTwoRootsCase {
  const char* name;
  int list;        // 1 HNCACB, 2 CBCA(CO)NH
  int owner;       // the root whose peak it is
  double carbon;   // its carbon, or one no root shows
  double share;    // its H as a share of 0.05 ppm from root 0
  int expected;    // the root it goes to, -1 for none
};

class PeaksNearTwoRoots : public ::testing::TestWithParam<NearTwoRootsCase> {};

TEST_P(PeaksNearTwoRoots, GoToTheRootWhoseOtherListShowsTheirCarbon) {
  const NearTwoRootsCase& c = GetParam();
  Simulated s;
  s.residues = test_lists::twelve_residues();
  std::vector<SpectrumInput> set = test_lists::hncacb_set(s);
  test_lists::ListMaker maker(s);
  const auto at = [](double share) { return Residue{10.3 + 0.05 * share, 128.0, 0, 0}; };
  const std::array<Residue, 2> roots = {at(0.0), at(0.8)};
  const std::array<std::array<double, 4>, 2> carbons = {{{55.0, 30.0, 57.0, 35.0}, {60.0, 40.0, 50.0, 20.0}}};
  for (int r = 0; r < 2; ++r) {
    maker.add(set[0].list, roots[r], 0.0, 100.0, false);
    const auto& k = carbons[r];
    for (const auto& [carbon, height] : {std::pair{k[0], 10.0}, {k[1], -9.0}, {k[2], 4.0}, {k[3], -3.5}})
      if (!(c.list == 1 && r == c.owner && carbon == k[3])) maker.add(set[1].list, roots[r], carbon, height, true);
    for (const double carbon : {k[2], k[3]})
      if (!(c.list == 2 && r == c.owner && carbon == k[3])) maker.add(set[2].list, roots[r], carbon, 6.0, true);
  }
  maker.add(set[c.list].list, at(c.share), c.carbon, c.list == 1 ? -3.5 : 6.0, true);
  const int peak = static_cast<int>(set[c.list].list.peaks.size()) - 1;
  const Grouping grouping = group_spin_systems(set, {});
  const int system = grouping.system_of_peak[c.list][peak];
  if (c.expected < 0) {
    EXPECT_EQ(system, -1) << c.name;
    EXPECT_EQ(grouping.roles[c.list][peak], Role::ambiguous) << c.name;
    return;
  }
  ASSERT_GE(system, 0) << c.name;
  const SpinSystem& expected = system_at(grouping, roots[c.expected]);
  EXPECT_EQ(&grouping.systems[system], &expected) << c.name;
  const auto& slot = expected.carbons[CB_PREVIOUS];
  EXPECT_NE(std::find(slot.begin(), slot.end(), PeakRef{c.list, peak}), slot.end()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PeaksNearTwoRoots,
    ::testing::Values(NearTwoRootsCase{"SequentialPeakNearerTheOtherRoot", 2, 0, 35.0, 0.44, 0},
                      NearTwoRootsCase{"SequentialPeakOfTheSecondRoot", 2, 1, 20.0, 0.36, 1},
                      NearTwoRootsCase{"HncacbPeakNearerTheOtherRoot", 1, 0, 35.0, 0.44, 0},
                      NearTwoRootsCase{"CarbonNoListShows", 2, 0, 45.0, 0.44, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Two roots 0.03 ppm apart in H (10.30 and 10.33) whose HNCACB and CBCA(CO)NH peaks all lie
// between them, at `share` of the way from root 0 to root 1 for root 0's peaks and at 1 - share
// for root 1's: no peak is twice as near one root as the other. The roots are labelled together,
// each peak going to the root whose H/N and carbons explain it; peaks halfway go to neither.
struct CrowdedCase {
  const char* name;
  double share;
  bool named;  // every root gets its own carbons; else none
};

class CrowdedRoots : public ::testing::TestWithParam<CrowdedCase> {};

TEST_P(CrowdedRoots, TakeThePeaksThatFitThemBest) {
  const CrowdedCase& c = GetParam();
  Simulated s;
  s.residues = test_lists::twelve_residues();
  std::vector<SpectrumInput> set = test_lists::hncacb_set(s);
  test_lists::ListMaker maker(s);
  const auto at = [](double share) { return Residue{10.30 + 0.03 * share, 128.0, 0, 0}; };
  const std::array<std::array<double, 4>, 2> carbons = {{{55.0, 30.0, 57.0, 35.0}, {60.0, 40.0, 50.0, 20.0}}};
  for (int r = 0; r < 2; ++r) {
    maker.add(set[0].list, at(r), 0.0, 100.0, false);
    const Residue peaks_at = at(r == 0 ? c.share : 1.0 - c.share);
    const auto& k = carbons[r];
    for (const auto& [carbon, height] : {std::pair{k[0], 10.0}, {k[1], -9.0}, {k[2], 4.0}, {k[3], -3.5}})
      maker.add(set[1].list, peaks_at, carbon, height, true);
    for (const double carbon : {k[2], k[3]}) maker.add(set[2].list, peaks_at, carbon, 6.0, true);
  }
  const Grouping grouping = group_spin_systems(set, {});
  for (int r = 0; r < 2; ++r) {
    const std::string where = std::string(c.name) + " root " + std::to_string(r);
    const SpinSystem& system = system_at(grouping, at(r));
    int slot = 0;
    for (const Slot named : {CA, CB, CA_PREVIOUS, CB_PREVIOUS}) expect_shift(system, named, c.named ? carbons[r][slot++] : 0.0, 1e-9, where);
    EXPECT_EQ(system.carbons[CB_PREVIOUS].size(), c.named ? 2u : 0u) << where;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CrowdedRoots,
                         ::testing::Values(CrowdedCase{"PeaksNearerTheirRoot", 0.35, true},
                                           CrowdedCase{"PeaksHalfway", 0.5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An HSQC peak far weaker than the list's median (100): noise far from every residue, or the
// HSQC peak of residue 5 itself, whose 3D peaks then root it.
struct FaintCase {
  const char* name;
  bool noise;     // a peak at no residue, else residue 5's own peak made weak
  double height;
  bool root;      // the peak is taken for a root
};

class FaintHsqcPeaks : public ::testing::TestWithParam<FaintCase> {};

TEST_P(FaintHsqcPeaks, AreNoRootsBelowATenthOfTheMedian) {
  const FaintCase& c = GetParam();
  Simulated s;
  s.residues = test_lists::twelve_residues();
  std::vector<SpectrumInput> set = test_lists::hncacb_set(s);
  auto& hsqc = set[0].list.peaks;
  if (c.noise) test_lists::ListMaker(s).add(set[0].list, {10.6, 131.0, 0, 0}, 0.0, c.height, false);
  else hsqc[5].height = c.height;
  const std::size_t peak = c.noise ? hsqc.size() - 1 : 5;
  const Grouping grouping = group_spin_systems(set, {});
  EXPECT_EQ(grouping.roles[0][peak], c.root ? Role::root : Role::unattached);
  EXPECT_EQ(grouping.systems.size(), s.residues.size() + (c.noise && c.root ? 1 : 0));
  const SpinSystem& system = system_at(grouping, s.residues[5]);
  EXPECT_EQ(system.roots.size(), !c.noise && !c.root ? 0u : 1u);
  expect_shift(system, CA, s.residues[5].ca, 1e-9, c.name);
  expect_shift(system, CA_PREVIOUS, s.residues[4].ca, 1e-9, c.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, FaintHsqcPeaks,
                         ::testing::Values(FaintCase{"FaintNoise", true, 5.0, false},
                                           FaintCase{"WeakNoiseKept", true, 15.0, true},
                                           FaintCase{"FaintResidue", false, 5.0, false},
                                           FaintCase{"WeakResidueKept", false, 15.0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Grouping, MeasuresTheScatterOfEveryNucleus) {
  Simulated s;
  for (int i = 0; i < 80; ++i) s.residues.push_back({6.5 + 0.3 * (i % 10), 104.0 + 3.0 * (i / 10), 50.0 + (i % 13), 20.0 + (i % 17)});
  s.noise_h = 0.01, s.noise_n = 0.1, s.noise_c = 0.08;
  const Grouping grouping = group_spin_systems(test_lists::hncacb_set(s), {});
  const double truth[] = {0.01, 0.1, 0.08};
  for (int nucleus = 0; nucleus < 3; ++nucleus) {
    EXPECT_TRUE(grouping.spread[nucleus].measured) << nucleus;
    EXPECT_NEAR(grouping.spread[nucleus].sd, truth[nucleus], 0.25 * truth[nucleus]) << nucleus;
  }
  EXPECT_NEAR(grouping.tolerance.h, 2 * grouping.spread[0].sd, 1e-12);
  const Grouping overridden = group_spin_systems(test_lists::hncacb_set(s), {0.05, std::nullopt, std::nullopt});
  EXPECT_EQ(overridden.tolerance.h, 0.05);
  EXPECT_NEAR(overridden.tolerance.n, 2 * truth[1], 0.5 * truth[1]);
}

struct ErrorCase {
  const char* name;
  std::vector<Experiment> experiments;  // kept from the full set, in this order
  double shift_n_of_3d;
  const char* expected;
};

class GroupingErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(GroupingErrors, RefusesWithAMessageToActOn) {
  Simulated s;
  s.residues = test_lists::twelve_residues();
  s.offset_n = GetParam().shift_n_of_3d;
  std::vector<SpectrumInput> set;
  for (SpectrumInput& spectrum : test_lists::hncacb_set(s))
    for (const Experiment e : GetParam().experiments)
      if (spectrum.experiment == e) set.push_back(spectrum);
  if (set.size() == 1 && set[0].experiment == Experiment::hncacb) set.push_back(test_lists::spectrum(Experiment::hnco, test_lists::empty_list("hnco", 3)));
  try {
    group_spin_systems(set, {});
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().expected), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupingErrors,
    ::testing::Values(ErrorCase{"OnlySequential", {Experiment::hsqc, Experiment::cbcaconh}, 0.0, "residue i and of residue i-1"},
                      ErrorCase{"EmptyList", {Experiment::hncacb}, 0.0, "hnco.list: the hnco list holds no peaks"},
                      ErrorCase{"NothingNearARoot", {Experiment::hsqc, Experiment::hncacb}, 8.0, "hncacb.list: no peak of the hncacb list lies near any root"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Axes, FromTheFileOrFromTheShiftRanges) {
  Simulated s;
  s.residues = test_lists::twelve_residues();
  formats::PeakList list = test_lists::hncacb_set(s)[1].list;
  list.dimensions = {{formats::Nucleus::C, "w1"}, {formats::Nucleus::H, "w2"}, {formats::Nucleus::N, "w3"}};
  const Axes named = detect_axes(list, Experiment::hncacb);
  EXPECT_EQ(named.h, 1);
  EXPECT_EQ(named.n, 2);
  EXPECT_EQ(named.c, 0);
  for (auto& d : list.dimensions) d.nucleus = formats::Nucleus::unknown;
  const Axes ranged = detect_axes(list, Experiment::hncacb);  // positions are H, N, C in that order
  EXPECT_EQ(ranged.h, 0);
  EXPECT_EQ(ranged.n, 1);
  EXPECT_EQ(ranged.c, 2);
  EXPECT_THROW(detect_axes(list, Experiment::hsqc), std::runtime_error);
}

struct NameCase {
  const char* name;
  std::optional<Experiment> expected;
};

class ExperimentNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ExperimentNames, CanonicalAliasesAndNefClassifications) {
  EXPECT_EQ(experiment_from_name(GetParam().name), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, ExperimentNames,
    ::testing::Values(NameCase{"hncacb", Experiment::hncacb}, NameCase{"CBCANH", Experiment::hncacb},
                      NameCase{"HNCA/CB", Experiment::hncacb}, NameCase{"CBCA(CO)NH", Experiment::cbcaconh},
                      NameCase{"HN(CO)CACB", Experiment::cbcaconh}, NameCase{"HN(CO)CA", Experiment::hncoca},
                      NameCase{"HN(CA)CO", Experiment::hncaco}, NameCase{"15N HSQC/HMQC", Experiment::hsqc},
                      NameCase{"H[N]", Experiment::hsqc}, NameCase{"H[N[CA]]", Experiment::hnca},
                      NameCase{"H[N[co[CA]]]", Experiment::hncoca},
                      NameCase{"H[N[{CA|ca[Cali]}]]", Experiment::hncacb},
                      NameCase{"H[N[co[{CA|ca[C]}]]]", Experiment::cbcaconh}, NameCase{"H[N[CO]]", Experiment::hnco},
                      NameCase{"hnco", Experiment::hnco}, NameCase{"HNCOCACB2", std::nullopt},
                      NameCase{"noesy", std::nullopt}, NameCase{"", std::nullopt}));

}  // namespace
}  // namespace orvelle::spin_systems
