/*
 * Checks the path from a consensus to averaged chemical shifts, mostly on one shared fixture.
 * assign_peaks labels each peak's dimensions with atoms, peak_observations turns the labelled
 * peaks into single values, and shift_list merges the values of one atom. table_observations is a
 * second source for shift_list that takes its values from table columns instead of peak lists.
 */
#include "export/assigned_atoms.hpp"

#include <gtest/gtest.h>

#include "tests/export/export_fixture.hpp"

namespace orvelle::exporting {
namespace {

namespace fx = test_fixture;

// `list` and `peak` count from 1, while the result of assign_peaks is indexed from 0.
struct PeakCase {
  int list, peak;
  PeakAtoms expected;
};

class AssignedPeak : public ::testing::TestWithParam<PeakCase> {};

TEST_P(AssignedPeak, MeasuresTheAtomsOfItsRowsResidue) {
  const auto lists = fx::lists();
  const auto atoms = assign_peaks(fx::consensus(), fx::spin_system_file(), lists);
  const PeakCase& c = GetParam();
  EXPECT_EQ(atoms.at(static_cast<std::size_t>(c.list - 1)).at(static_cast<std::size_t>(c.peak - 1)), c.expected);
}

// An empty entry stands for a dimension that no atom was assigned to.
const std::optional<AtomRef> kNone;

// Residues are positions in the sequence, not the numbers in their names: K11 is 2 and A12 is 3.
// Peaks of list 1 have two dimensions and those of list 2 three, and an unattached peak still gets
// one empty entry per dimension.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssignedPeak,
    ::testing::Values(PeakCase{1, 1, {AtomRef{2, "H"}, AtomRef{2, "N"}}},  // a root through its table row
                      PeakCase{1, 2, {AtomRef{3, "H"}, AtomRef{3, "N"}}},  // a root through its spin system
                      PeakCase{1, 3, {kNone, kNone}},                      // unattached
                      PeakCase{2, 1, {AtomRef{2, "H"}, AtomRef{2, "N"}, AtomRef{2, "CA"}}},
                      PeakCase{2, 4, {AtomRef{3, "H"}, AtomRef{3, "N"}, AtomRef{3, "CB"}}},
                      // The CA(i-1) of A12's strip is K11's CA, its H and N A12's own.
                      PeakCase{2, 5, {AtomRef{3, "H"}, AtomRef{3, "N"}, AtomRef{2, "CA"}}},
                      PeakCase{2, 6, {kNone, kNone, kNone}}));

TEST(AssignedPeaks, RowsTheConsensusLeavesOutLabelNothing) {
  auto consensus = fx::consensus();
  // Peak 0 means that no row is placed, so only the sequential rows can label anything below.
  for (auto& residue : consensus.residues) residue.tables[0].peak = 0;  // no intra row placed
  const auto lists = fx::lists();
  const auto atoms = assign_peaks(consensus, fx::spin_system_file(), lists);
  EXPECT_EQ(atoms[1][0], (PeakAtoms{kNone, kNone, kNone}));
  // The sequential row of A12 still places its CA(i-1) peak and, through system 2, the root.
  EXPECT_EQ(atoms[1][4], (PeakAtoms{AtomRef{3, "H"}, AtomRef{3, "N"}, AtomRef{2, "CA"}}));
  EXPECT_EQ(atoms[0][1], (PeakAtoms{AtomRef{3, "H"}, AtomRef{3, "N"}}));
}

TEST(ShiftList, MeanAndSampleDeviationPerAtomInResidueAndAtomOrder) {
  const auto lists = fx::lists();
  const auto shifts = shift_list(peak_observations(lists, assign_peaks(fx::consensus(), fx::spin_system_file(), lists)));
  ASSERT_EQ(shifts.size(), 8u);  // H N CA CB of K11 and of A12
  EXPECT_EQ(shifts[0].atom, (AtomRef{2, "H"}));
  EXPECT_NEAR(shifts[0].value, 8.10, 1e-9);  // 8.10, 8.11, 8.09
  ASSERT_TRUE(shifts[0].uncertainty);
  // The squared deviations 0, 0.0001 and 0.0001 sum to 0.0002; divided by n - 1 = 2 this gives
  // 0.0001, whose root is 0.01. Dividing by n would give about 0.008 and fail.
  EXPECT_NEAR(*shifts[0].uncertainty, 0.01, 1e-9);
  EXPECT_EQ(shifts[2].atom, (AtomRef{2, "CA"}));
  EXPECT_NEAR(shifts[2].value, 56.05, 1e-9);  // its own strip's 56.00 and A12's CA(i-1) 56.10
  EXPECT_EQ(shifts[3].atom, (AtomRef{2, "CB"}));
  EXPECT_EQ(shifts[3].n_values, 1);
  // One value has no sample deviation, since n - 1 is 0, so the field is empty rather than zero.
  EXPECT_FALSE(shifts[3].uncertainty);
}

TEST(TableObservations, PlaceEveryPresentColumnAtItsResidue) {
  const std::vector<std::vector<std::string>> columns{{"H", "N", "CA", "CB"}, {"H", "N", "CA-1", "CB-1"}};
  // Indexed by table, row and column, in the order of `columns`; 9999.0 marks an absent value.
  const std::vector<std::vector<std::vector<double>>> shifts{
      {{8.1, 120.0, 56.0, 33.0}, {8.3, 121.0, 52.5, 19.0}},
      {{8.1, 120.0, 45.0, 9999.0}, {8.3, 121.0, 56.2, 33.2}}};
  const auto list = shift_list(table_observations(fx::consensus(), columns, shifts));
  // K11's sequential row claims CA 45.0 of G10 (its CB is absent); A12's claims K11's CA and CB.
  ASSERT_FALSE(list.empty());
  // G10 comes first because the list is ordered by residue. It has no H or N entry, since those
  // columns of the sequential row belong to K11 itself.
  EXPECT_EQ(list.front().atom, (AtomRef{1, "CA"}));
  EXPECT_NEAR(list.front().value, 45.0, 1e-9);
  const auto k11_ca = std::find_if(list.begin(), list.end(), [](const AtomShift& s) { return s.atom == AtomRef{2, "CA"}; });
  ASSERT_NE(k11_ca, list.end());
  // The mean of 56.0 from K11's own row and 56.2 from the CA-1 column of A12's row.
  EXPECT_NEAR(k11_ca->value, 56.1, 1e-9);
  EXPECT_EQ(k11_ca->n_values, 2);
}

struct ColumnCase {
  const char* column;
  ColumnAtom expected;
};

class ColumnAtoms : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnAtoms, ReadAtomAndOffset) {
  const ColumnAtom atom = column_atom(GetParam().column);
  EXPECT_EQ(atom.atom, GetParam().expected.atom);
  EXPECT_EQ(atom.offset, GetParam().expected.offset);
  EXPECT_EQ(atom.nucleus, GetParam().expected.nucleus);
}

// The suffix -1 moves the atom to the preceding residue and is not part of the atom name.
INSTANTIATE_TEST_SUITE_P(Cases, ColumnAtoms,
                         ::testing::Values(ColumnCase{"H", {"H", 0, formats::Nucleus::H}},
                                           ColumnCase{"CB", {"CB", 0, formats::Nucleus::C}},
                                           ColumnCase{"CA-1", {"CA", -1, formats::Nucleus::C}},
                                           ColumnCase{"C-1", {"C", -1, formats::Nucleus::C}}));

}  // namespace
}  // namespace orvelle::exporting
