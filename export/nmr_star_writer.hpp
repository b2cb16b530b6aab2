#pragma once
// The NMR-STAR 3.1 text of an assigned chemical shift list with its entity's sequence, in the
// form a deposition takes.

#include <string>
#include <vector>

#include "export/assigned_atoms.hpp"
#include "export/star_text.hpp"

namespace orvelle::exporting {

// `merit` gives, per residue index (1 first, index 0 unused), the figure of merit written with
// each of its shifts (the consensus share); empty for none.
std::string nmr_star_text(const std::string& title, const ExportSequence& sequence,
                          const std::vector<AtomShift>& shifts, const std::vector<double>& merit);

}  // namespace orvelle::exporting
