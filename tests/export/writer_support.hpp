#pragma once
// What the writer tests share: the fixture's set assigned, and a STAR loop of a parsed frame as rows.

#include <gemmi/cif.hpp>

#include <string>
#include <vector>

#include "tests/export/export_fixture.hpp"

namespace orvelle::exporting::test_fixture {

struct Assigned {
  std::vector<formats::PeakList> lists = test_fixture::lists();
  consensus::Consensus consensus = test_fixture::consensus();
  std::vector<std::vector<PeakAtoms>> atoms = assign_peaks(consensus, test_fixture::spin_system_file(), lists);
  std::vector<AtomShift> shifts = shift_list(peak_observations(lists, atoms));
};

// The loop of `category` in the frame `frame` of a parsed STAR text, as a table of its columns.
inline std::vector<std::vector<std::string>> loop_rows(gemmi::cif::Block& frame, const std::string& category,
                                                const std::vector<std::string>& tags) {
  gemmi::cif::Table table = frame.find(category + ".", tags);
  std::vector<std::vector<std::string>> rows;
  for (auto row : table) {
    std::vector<std::string> values;
    for (std::size_t i = 0; i < tags.size(); ++i) values.push_back(gemmi::cif::as_string(row[static_cast<int>(i)]));
    rows.push_back(values);
  }
  return rows;
}

}  // namespace orvelle::exporting::test_fixture
