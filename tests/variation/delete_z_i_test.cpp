/*
 * Tests when a candidate is refused: when it is all zero, or when its peaks equal those of a group
 * member or offspring that the given counts bring into the comparison. The parameterized cases
 * share the same stored individuals and vary just the candidate and the two counts, so a different
 * verdict comes from those alone.
 */
#include "variation/delete_z_i.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/random_model.hpp"

namespace orvelle {
namespace {

using test::Placed;

// Two residues, two tables. Group A holds a and b, the offspring B hold c, d and a stale e.
const std::vector<Placed> kA = {{1, 1, 1}, {2, 2, 3}};
const std::vector<Placed> kB = {{1, 1, 2}};
const std::vector<Placed> kC = {{2, 1, 1}};
const std::vector<Placed> kD = {{2, 2, 2}};
const std::vector<Placed> kE = {{1, 2, 4}};
const std::vector<Placed> kMoved = {{2, 1, 1}, {1, 2, 3}};  // a's peaks at the other residues

struct DeleteCase {
  const char* name;
  std::vector<Placed> candidate;
  int n_A, n_B;
  int rejected;  // 1 when the candidate is refused
  friend void PrintTo(const DeleteCase& c, std::ostream* out) { *out << c.name; }
};

class DeleteZI : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteZI, Decides) {
  const DeleteCase& c = GetParam();
  // Both arrays are filled completely in each case. Entries past n_A or n_B are there to show that
  // they are not compared.
  Array<ASSIGNMENT> A(2), B(3);
  A(1) = test::make_individual(2, 2, kA);
  A(2) = test::make_individual(2, 2, kB);
  B(1) = test::make_individual(2, 2, kC);
  B(2) = test::make_individual(2, 2, kD);
  B(3) = test::make_individual(2, 2, kE);
  const bool rejected = DELETE_Z_I(test::make_individual(2, 2, c.candidate), A, B, c.n_B, 2, 2, c.n_A);
  EXPECT_EQ(rejected, c.rejected == 1);
}

// kC is accepted with n_B = 1 but refused with n_B = 2, so a single offspring is not compared. kE
// is accepted with n_B = 2 because it sits in slot 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteZI,
    ::testing::Values(DeleteCase{"all_zero", {}, 0, 0, 1},
                      DeleteCase{"equal_to_a_group_member", kB, 2, 0, 1},
                      DeleteCase{"group_member_past_n_A", kB, 1, 0, 0},
                      DeleteCase{"differs_from_every_member", kE, 2, 0, 0},
                      DeleteCase{"same_peaks_at_other_residues", kMoved, 2, 0, 0},
                      DeleteCase{"equal_to_the_only_offspring", kC, 2, 1, 0},
                      DeleteCase{"equal_to_first_of_two_offspring", kC, 2, 2, 1},
                      DeleteCase{"equal_to_second_of_two_offspring", kD, 2, 2, 1},
                      DeleteCase{"equal_to_a_stale_offspring", kE, 2, 2, 0}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

// Without residues there is no nonzero entry, so the matrix counts as all zero and is refused
// although there is nothing to compare it with.
TEST(DeleteZIEmpty, MatrixWithoutEntriesIsRejected) {
  const Array<ASSIGNMENT> none;
  ASSIGNMENT empty;
  empty.peaks = Matrix<int>(0, 3);
  const bool rejected = DELETE_Z_I(empty, none, none, 0, 0, 3, 0);
  EXPECT_TRUE(rejected);
}

}  // namespace
}  // namespace orvelle
