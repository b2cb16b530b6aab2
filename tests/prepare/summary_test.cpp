/*
 * Builds the report and the listing from simulated spectra with one stray peak added, and looks
 * for exact lines in both texts. The same spectra and grouping feed both, so the peak counted as
 * unattached in the report must be the one named in the listing.
 */
#include "prepare/summary.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/spin_systems/grouping_fixture.hpp"

namespace orvelle::prepare {
namespace {

TEST(Summary, CountsAndListsThePeaksLeftOut) {
  spin_systems::test_lists::Simulated s;
  s.residues = spin_systems::test_lists::twelve_residues();
  std::vector<spin_systems::SpectrumInput> spectra = spin_systems::test_lists::hncacb_set(s);
  spin_systems::test_lists::ListMaker maker(s);
  maker.add(spectra[2].list, {5.0, 95.0, 0, 0}, 50.0, 3.0, true);  // near no root
  // The stray peak was added last, so back() is that peak; it makes the count 0 + 21 + 0 + 1 = 22.
  spectra[2].list.peaks.back().id = "77";
  const spin_systems::Grouping grouping = spin_systems::group_spin_systems(spectra, {});
  formats::Sequence sequence;
  for (const char c : std::string("MKLGEVSKLEDA")) sequence.residues.push_back({0, c, "", "", ""});
  const InputSet set = make_input_set(sequence, spectra, grouping, {});

  const std::string report = report_text(spectra, grouping, set);
  EXPECT_NE(report.find("cbcaconh     22 peaks read from cbcaconh.list: 0 root, 21 attached, 0 side chain, 1 unattached"),
            std::string::npos) << report;
  EXPECT_NE(report.find("12 roots: 11 complete, 1 partial, 0 ambiguous; 1 glycines"), std::string::npos) << report;
  EXPECT_NE(report.find("intra.txt                  12 rows"), std::string::npos) << report;
  const std::string listing = listing_text(spectra, grouping);
  const std::size_t heading = listing.find("Peaks attached to no root");
  ASSERT_NE(heading, std::string::npos) << listing;
  // The search starts at the heading, so a match earlier in the listing doesn't count.
  EXPECT_NE(listing.find("cbcaconh.list line 23 id 77: 5.000 95.000 50.000", heading), std::string::npos) << listing;
}

}  // namespace
}  // namespace orvelle::prepare
