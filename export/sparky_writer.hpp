#pragma once
// A Sparky peak list (`.list`) of one input spectrum: every peak in the input's order with its
// positions on the input's axes and its assignment as a Sparky label (`Q4N-Y3CA-Q4H`, `?` for
// an unassigned dimension), so that the list loads straight back into Sparky.

#include <string>
#include <vector>

#include "export/assigned_atoms.hpp"
#include "export/star_text.hpp"

namespace orvelle::exporting {

// The label of one peak: a component per dimension; a component whose residue is the previous
// component's names only the atom, as Sparky writes it.
std::string sparky_label(const PeakAtoms& atoms, const ExportSequence& sequence);

std::string sparky_list_text(const formats::PeakList& list, const std::vector<PeakAtoms>& atoms,
                             const ExportSequence& sequence);

}  // namespace orvelle::exporting
