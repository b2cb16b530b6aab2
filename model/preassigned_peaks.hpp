#pragma once
// APPLY_PREASSIGNED_PEAKS: the peaks whose label names their residue, fixed there in the tables and
// in every individual of the group.

#include <iosfwd>

#include "common/stop.hpp"
#include "input/spectrum_table.hpp"
#include "model/assignment.hpp"

namespace orvelle {

// Marks every pre-assigned residue (n_candidates = -1), reports it and writes its peak into every
// individual of the group. Refuses a residue number outside the sequence; of two peaks of one
// table pre-assigned to the same residue the later one stands.
bool APPLY_PREASSIGNED_PEAKS(int n_residues, Array<SPECTRUM_TABLE>& tables, Array<ASSIGNMENT>& group,
                             int group_size, std::ostream& out, Stop& stop);

}  // namespace orvelle
