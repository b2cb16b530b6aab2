#pragma once
// What the assignment report shows, filled by the export from the consensus and the spin systems,
// and drawn by the HTML report. Kept apart from both so that either can change alone.

#include <limits>
#include <string>
#include <vector>

namespace orvelle::exporting {

enum class ConfidenceClass { high, medium, low, none };

struct Alternative {
  std::string what;  // a spin system (`S12`), a peak (`T1 P7`) or `empty`
  double share = 0.0;
};

// The shifts one residue's strip shows: its own CA/CB (from the intra-residue table) and the CA/CB
// of i-1 that its sequential peak claims; absent values are NaN.
inline constexpr double kNoShift = std::numeric_limits<double>::quiet_NaN();

struct StripShifts {
  double h = kNoShift, n = kNoShift;
  double ca = kNoShift, cb = kNoShift;
  double ca_prev = kNoShift, cb_prev = kNoShift;
};

struct ReportResidue {
  int number = 0;  // the residue number the user's files use
  char code = 'X';
  int spin_system = 0;  // 0: no spin system placed here
  double share = 0.0;   // consensus share of the placement (0..1)
  double probability = 0.0;  // the share calibrated (0..1)
  int stretch = 0;           // residues of its stretch of good sequential links (0: not worked out)
  ConfidenceClass confidence = ConfidenceClass::none;
  StripShifts shifts;
  bool link_to_previous_ok = false;  // this residue's i-1 shifts match the previous residue's own
  bool link_to_previous_known = false;
  std::vector<Alternative> alternatives;  // best first, the placement itself excluded
};

struct UnassignedItem {
  std::string what;    // spin system or peak, e.g. `S40` or `hncacb peak 17 (line 19)`
  std::string detail;  // its shifts or why it is unassigned
};

struct ReportData {
  std::string title;
  std::vector<std::string> sources;  // result data files and confidence files the consensus was formed from
  std::vector<ReportResidue> residues;
  std::vector<UnassignedItem> unassigned;
  double high_threshold = 0.0, medium_threshold = 0.0;
};

}  // namespace orvelle::exporting
