#pragma once
// Reader of NEF 1.1 projects: the molecular system's sequence, the chemical-shift lists and every
// spectrum's peak list.

#include <string>
#include <vector>

#include "formats/peak_list.hpp"
#include "formats/sequence.hpp"
#include "formats/shift_list.hpp"

namespace orvelle::formats {

struct NefProject {
  Sequence sequence;  // from `nef_molecular_system`; empty when the file has none
  std::vector<ShiftList> shift_lists;
  std::vector<PeakList> spectra;  // one per `nef_nmr_spectrum_*` frame, in the file's order
};

// The project in `path`. A spectrum's experiment is its `experiment_classification`, else its
// `experiment_type`; each dimension's nucleus comes from its axis_code (`1H`, `15N`, `13C`). Rows
// of `_nef_peak` with one peak_id are alternative assignments of one peak; gemmi keeps no line per
// row, so a peak's line is that of its loop and its id is the peak_id.
NefProject read_nef(const std::string& path);

}  // namespace orvelle::formats
