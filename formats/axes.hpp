#pragma once
// The nucleus of each peak-list column: from the file where it says so, else from the user's
// `--axes` letters, else from the column's ppm range.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/peak_list.hpp"

namespace orvelle::formats {

// The nucleus an axis label names: `1H`, `HN`, `H`, `15N`, `N15`, `13C`, `CA`, `C` (the first of
// H, N or C after any isotope digits); unknown for anything else.
Nucleus nucleus_of_axis_label(std::string_view label);

// `H`, `N`, `C` or `?`.
char nucleus_letter(Nucleus nucleus);

// The nucleus a column's ppm range fits: H 4-12, else N 95-140, else C 10-185 (carbons of a 3D lie
// at 10-80 or 165-185); unknown when it fits none.
Nucleus nucleus_of_range(double lowest, double highest);

// Fills the unknown nuclei of `list`: from `axes` ("H,N,C", one per column in the file's order)
// when given, else from each column's ppm range. When `expected` is not empty (the experiment's
// nuclei, e.g. H, N, C for an HNCA), the columns must hold those nuclei, as many of each. Throws
// ReadError naming the file and asking for `--axes EXPERIMENT=H,N,C` when a column fits no nucleus
// or the nuclei do not match.
void resolve_nuclei(PeakList& list, const std::optional<std::string>& axes, const std::vector<Nucleus>& expected);

}  // namespace orvelle::formats
