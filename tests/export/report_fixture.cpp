// Writes the report of a fixed 82-residue assignment with every confidence class, matching,
// mismatched and missing sequential links, unassigned items and alternatives, for the browser check.
// Prints the number of residues it holds.

#include <cmath>
#include <cstddef>
#include <iostream>
#include <string>
#include <string_view>

#include "common/output_file.hpp"
#include "export/report_html.hpp"

namespace {

using orvelle::exporting::ConfidenceClass;
using orvelle::exporting::kNoShift;
using orvelle::exporting::ReportData;
using orvelle::exporting::ReportResidue;

constexpr std::string_view kSequence =
    "MSKGEELFTGVVPILVELDGDVNGHKFSVSGEGEGDATYGKLTLKFICTTGKLPVPWPTLVTTLTYGVQCFSRYPDHMKQHD";
constexpr int kFirstNumber = 3;  // the sequence file's numbering starts here

struct MeanShifts {
  char code;
  double ca, cb;
};

// Average backbone carbon shifts per residue type (ppm); glycine has no CB.
constexpr MeanShifts kMeans[] = {
    {'A', 53.1, 19.0}, {'R', 56.8, 30.7}, {'N', 53.5, 38.7}, {'D', 54.7, 40.9}, {'C', 58.0, 33.0},
    {'Q', 56.6, 29.2}, {'E', 57.4, 30.0}, {'G', 45.4, kNoShift}, {'H', 56.5, 30.2}, {'I', 61.6, 38.6},
    {'L', 55.7, 42.3}, {'K', 57.0, 32.8}, {'M', 56.2, 33.0}, {'F', 58.1, 39.9}, {'P', 63.3, 31.8},
    {'S', 58.7, 63.8}, {'T', 62.2, 69.7}, {'W', 57.7, 30.1}, {'Y', 58.1, 39.3}, {'V', 62.5, 32.7},
};

MeanShifts mean_of(char code) {
  for (const MeanShifts& m : kMeans)
    if (m.code == code) return m;
  return {code, 56.0, 35.0};
}

// Confidence by position: a long well-determined stretch, a weaker loop, a poorly defined end.
ConfidenceClass confidence_at(std::size_t i, char code) {
  // Tested first so that a proline inside a range stays unplaced: index 74 lies in the tail yet
  // gets none, between medium at 73 and low at 75.
  if (code == 'P') return ConfidenceClass::none;  // no amide proton, no strip
  if (i >= 22 && i < 30) return ConfidenceClass::medium;
  if (i >= 46 && i < 52) return ConfidenceClass::low;
  if (i >= 72) return i % 3 == 0 ? ConfidenceClass::low : ConfidenceClass::medium;
  return ConfidenceClass::high;
}

// Stays on the right side of the report's 0.9 and 0.5 thresholds: the wobble is 0, 0.04 or 0.08,
// giving 0.92 to 1.00 for high, 0.62 to 0.70 for medium and 0.34 to 0.42 for low.
double share_of(ConfidenceClass confidence, std::size_t i) {
  const double wobble = 0.04 * static_cast<double>(i % 3);
  switch (confidence) {
    case ConfidenceClass::high: return 0.92 + wobble;
    case ConfidenceClass::medium: return 0.62 + wobble;
    case ConfidenceClass::low: return 0.34 + wobble;
    case ConfidenceClass::none: break;
  }
  return 0.0;
}

// Computes a residue from its index alone, apart from the link, which needs the residue before it;
// `previous` is null for the first. No randomness enters, so repeated runs give the same report.
ReportResidue residue_at(std::size_t i, const ReportResidue* previous) {
  ReportResidue r;
  r.number = kFirstNumber + static_cast<int>(i);
  r.code = kSequence[i];
  r.confidence = confidence_at(i, r.code);
  const bool placed = r.confidence != ConfidenceClass::none;
  r.spin_system = placed ? static_cast<int>(i) + 1 : 0;
  r.share = share_of(r.confidence, i);
  const MeanShifts mean = mean_of(r.code);
  const double offset = 1.6 * std::sin(0.7 * static_cast<double>(i));
  r.shifts.h = placed ? 8.2 + 0.45 * std::cos(1.3 * static_cast<double>(i)) : kNoShift;
  r.shifts.n = placed ? 120.5 + 4.5 * std::sin(1.1 * static_cast<double>(i)) : kNoShift;
  r.shifts.ca = placed ? mean.ca + offset : kNoShift;
  r.shifts.cb = placed ? mean.cb - 0.8 * offset : kNoShift;
  // The first residue has nothing to claim, and an unplaced one has no peaks to claim with; both
  // keep the default link fields.
  if (previous == nullptr || !placed) return r;
  // The sequential peak sees the previous residue's shifts, a few of them wrongly.
  const MeanShifts before = mean_of(previous->code);
  // Must repeat the offset formula used for the previous residue's own shifts, or matching links
  // would drift apart. A non-null `previous` means i is at least 1, so i - 1 cannot wrap.
  const double previous_offset = 1.6 * std::sin(0.7 * static_cast<double>(i - 1));
  // True for indices 9, 26, 43, 60 and 77, and for the even low-confidence ones such as 46 and 72.
  const bool mismatch = i % 17 == 9 || (r.confidence == ConfidenceClass::low && i % 2 == 0);
  r.shifts.ca_prev = before.ca + previous_offset + (mismatch ? 2.6 : 0.05);
  r.shifts.cb_prev = before.cb - 0.8 * previous_offset + (mismatch ? -3.1 : -0.05);
  // A residue after a proline has claims but no placed partner, so its link is unknown and cannot
  // be ok, as at index 13.
  r.link_to_previous_known = previous->spin_system > 0;
  r.link_to_previous_ok = r.link_to_previous_known && !mismatch;
  return r;
}

ReportData fixture_report() {
  ReportData report;
  report.title = "GFP fragment <test> & \"alternatives\"";
  report.sources = {"runs/seed-1/result.dat", "runs/seed-2/result.dat", "runs/seed-3/result.dat",
                    "runs/seed-4/result.dat"};
  report.high_threshold = 0.9;
  report.medium_threshold = 0.5;
  // The pointer to the last element is used up before push_back can move the vector's storage,
  // since residue_at returns its result by value first.
  for (std::size_t i = 0; i < kSequence.size(); ++i)
    report.residues.push_back(residue_at(i, i == 0 ? nullptr : &report.residues.back()));
  for (ReportResidue& r : report.residues) {
    // The shares of a residue add up to 1: medium leaves 1 - share to one rival, low gives 0.4 to
    // one and 0.6 - share, at least 0.18, to the empty placement.
    if (r.confidence == ConfidenceClass::medium)
      r.alternatives = {{"S" + std::to_string(r.spin_system + 40), 1.0 - r.share}};
    if (r.confidence == ConfidenceClass::low)
      r.alternatives = {{"S" + std::to_string(r.spin_system + 3), 0.4}, {"empty", 0.6 - r.share}};
  }
  report.unassigned = {{"S91", "H 8.12, N 119.4, CA 56.31, CB 30.12; no residue fits both neighbours"},
                       {"S92", "H 7.65, N 110.2, CA 45.02; glycine-like, claimed by no strip"},
                       {"hncacb peak 217 (line 219)", "CA 61.88 at H 8.90, N 126.1: noise or side chain"}};
  return report;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 means wrong usage and 1 a failed write; messages go to stderr, which leaves the
  // residue count alone on stdout.
  if (argc != 2) {
    std::cerr << "usage: orvelle_report_fixture REPORT.html\n";
    return 2;
  }
  const ReportData report = fixture_report();
  std::string error;
  if (!orvelle::write_file_whole(argv[1], orvelle::exporting::render_report_html(report), error, false)) {
    std::cerr << error << "\n";
    return 1;
  }
  std::cout << report.residues.size() << "\n";
  return 0;
}
