#pragma once
// A small assigned set for the export tests: residues G10 K11 A12, an intra-residue and a
// sequential table, an HSQC and an HNCACB list, and a consensus placing two spin systems.

#include <vector>

#include "consensus/consensus.hpp"
#include "export/assigned_atoms.hpp"
#include "export/star_text.hpp"
#include "formats/peak_list.hpp"
#include "spin_systems/spin_system_file.hpp"

namespace orvelle::exporting::test_fixture {

inline ExportSequence sequence() { return ExportSequence{"GKA", 10, "A"}; }

inline formats::PeakList peak_list(const std::string& name, std::vector<formats::Nucleus> nuclei,
                                   std::vector<std::vector<double>> positions) {
  formats::PeakList list;
  list.format = "sparky";
  list.name = name;
  for (formats::Nucleus n : nuclei) list.dimensions.push_back({n, ""});
  int line = 3;
  for (auto& p : positions) {
    formats::Peak peak;
    peak.position = p;
    peak.line = line++;
    list.peaks.push_back(peak);
  }
  return list;
}

using formats::Nucleus;

inline std::vector<formats::PeakList> lists() {
  return {peak_list("hsqc", {Nucleus::H, Nucleus::N}, {{8.10, 120.00}, {8.30, 121.00}, {7.00, 110.00}}),
          peak_list("hncacb", {Nucleus::H, Nucleus::N, Nucleus::C},
                    {{8.11, 120.02, 56.00},    // CA of S1
                     {8.09, 119.98, 33.00},    // CB of S1
                     {8.31, 121.01, 52.50},    // CA of S2
                     {8.30, 121.00, 19.00},    // CB of S2
                     {8.30, 121.00, 56.10},    // CA(i-1) of S2
                     {9.00, 125.00, 40.00}})};  // noise
}

inline spin_systems::SpinSystemFile spin_system_file() {
  spin_systems::SpinSystemFile file;
  file.first_residue_number = 10;
  file.sequence = "GKA";
  file.lists = {{1, "sparky", "hsqc", "hsqc", {"H", "N"}, "hsqc.list"},
                {2, "sparky", "hncacb", "hncacb", {"H", "N", "C"}, "hncacb.list"}};
  file.tables = {{1, "intra.txt", {"H", "N", "CA", "CB"}}, {2, "sequential.txt", {"H", "N", "CA-1", "CB-1"}}};
  file.systems = {{1, 8.1, 120.0, "complete"}, {2, 8.3, 121.0, "complete"}};
  file.rows = {{1, 1, 1}, {1, 2, 2}, {2, 1, 1}, {2, 2, 2}};
  file.shifts = {{1, 1, 1, 1, 1}, {1, 1, 2, 1, 1}, {1, 1, 3, 2, 1}, {1, 1, 4, 2, 2},
                 {1, 2, 3, 2, 3}, {1, 2, 4, 2, 4}, {2, 2, 3, 2, 5}};
  file.peaks = {{1, 1, 3, ".", "root", 1}, {1, 2, 4, ".", "root", 2}, {1, 3, 5, ".", "unattached", 0},
                {2, 1, 3, ".", "attached", 1}, {2, 2, 4, ".", "attached", 1}, {2, 3, 5, ".", "attached", 2},
                {2, 4, 6, ".", "attached", 2}, {2, 5, 7, ".", "attached", 2}, {2, 6, 8, ".", "unattached", 0}};
  return file;
}

// Rows 1 and 2 of both tables at K11 and A12, G10 empty; every run agrees except at A12's
// sequential row, where one of two runs leaves it out.
inline consensus::Consensus consensus() {
  std::vector<consensus::RunResult> runs{{"run1/result.txt", {{0, 1, 2}, {0, 1, 2}}, std::nullopt},
                                         {"run2/result.txt", {{0, 1, 2}, {0, 1, 0}}, std::nullopt}};
  return consensus::form_consensus(runs, "GKA", 10, consensus::share_only_thresholds(0.9, 0.4));
}

}  // namespace orvelle::exporting::test_fixture
