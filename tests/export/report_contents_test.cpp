/*
 * Writes a small input set to a scratch folder, reads it back and checks what report_contents
 * derives from it together with the shared consensus fixture. One value changes between the cases,
 * the CA that A12's sequential row claims for K11, so the link verdict is the outcome under test
 * and the other expectations hold for all three.
 */
#include "export/report_contents.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/scratch_folder.hpp"
#include "tests/export/export_fixture.hpp"

namespace orvelle::exporting {
namespace {

using test::lines_text;

// The fixture's tables as an input set; the sequential row of A12 claims K11's CA and CB with
// `ca_prev` and 33.0.
InputSet fixture_set(const test::ScratchFolder& folder, const std::string& ca_prev) {
  folder.write("control.txt", lines_text({"ORVELLE_HY_PLAN t", "files", "sequence.txt", "2", "intra.txt",
                                          "sequential.txt", "connections.txt", "NULL", "r.txt", "t_"}));
  folder.write("sequence.txt", "GKA\n");
  folder.write("intra.txt", lines_text({"3 4", "8.10 120.00 56.00 33.00 0.04 0.4 0.4 0.4 1 K(1)",
                                        "8.30 121.00 52.50 19.00 0.04 0.4 0.4 0.4 1 A(2)",
                                        "9.00 125.00 45.00 9999 0.04 0.4 0.4 0.4 1 G(3)"}));
  folder.write("sequential.txt", lines_text({"2 4", "8.10 120.00 45.00 9999 0.04 0.4 0.4 0.4 1 K(1)",
                                             "8.30 121.00 " + ca_prev + " 33.00 0.04 0.4 0.4 0.4 1 A(2)"}));
  // The leading 2 counts the lines below it; they tie columns 3 and 4 of table 1 to the same
  // columns of table 2 one residue back.
  folder.write("connections.txt", lines_text({"2", "1 2 3 3 0 -1", "1 2 4 4 0 -1"}));
  return read_input_set(folder.file("control.txt"));
}

// One list per table in control-file order, naming the four shift columns; the -1 suffix sends the
// second table's carbons to ca_prev and cb_prev.
const std::vector<std::vector<std::string>> kColumns{{"H", "N", "CA", "CB"}, {"H", "N", "CA-1", "CB-1"}};

struct LinkCase {
  const char* ca_prev;
  bool ok;
};

class ReportLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ReportLink, ComparesTheClaimedCarbonsWithThePreviousResiduesOwn) {
  test::ScratchFolder folder;
  const InputSet set = fixture_set(folder, GetParam().ca_prev);
  const auto spin_systems = test_fixture::spin_system_file();
  const ReportData report = report_contents("t", test_fixture::consensus(), set, kColumns, &spin_systems);
  ASSERT_EQ(report.residues.size(), 3u);
  const ReportResidue& a12 = report.residues[2];
  EXPECT_EQ(a12.number, 12);
  EXPECT_EQ(a12.spin_system, 2);
  EXPECT_EQ(a12.confidence, ConfidenceClass::medium);
  EXPECT_DOUBLE_EQ(a12.shifts.ca, 52.5);
  EXPECT_DOUBLE_EQ(a12.shifts.cb_prev, 33.0);
  EXPECT_TRUE(a12.link_to_previous_known);
  EXPECT_EQ(a12.link_to_previous_ok, GetParam().ok);
  // K11's CA(i-1) claim has no partner: G10 holds no row.
  EXPECT_FALSE(report.residues[1].link_to_previous_known);
  EXPECT_TRUE(std::isnan(report.residues[0].shifts.h));
  ASSERT_EQ(report.residues[2].alternatives.size(), 1u);
  EXPECT_EQ(report.residues[2].alternatives[0].what, "T2 empty");
  // Row 3 of table 1 is placed nowhere.
  ASSERT_EQ(report.unassigned.size(), 1u);
  EXPECT_EQ(report.unassigned[0].what, "table 1 row 3");
}

// Against K11's own CA of 56.00 the claims are off by 0.10, 0.35 and 0.50; the first two agree,
// the last does not, while CB matches at 33.00 throughout.
INSTANTIATE_TEST_SUITE_P(Cases, ReportLink,
                         ::testing::Values(LinkCase{"56.10", true}, LinkCase{"56.35", true},
                                           LinkCase{"56.50", false}));

}  // namespace
}  // namespace orvelle::exporting
