#pragma once
// BUILD_CANDIDATE_TABLES and the pre-assigned peaks: which peaks may stand at which residue, and
// the peaks whose label names their residue.

#include <iosfwd>
#include <string>
#include <vector>

#include "common/array.hpp"
#include "common/stop.hpp"
#include "input/spectrum_table.hpp"

namespace orvelle {

// Peak p is a candidate of residue i when the residue's code is one of the characters of the
// peak's name (up to its last non-blank character).
void BUILD_CANDIDATE_TABLES(const std::string& sequence, int n_residues, Array<SPECTRUM_TABLE>& tables);

// The residue a peak name assigns: the value of the first four of its digits, or 0 when the name
// holds no digit.
int preassigned_residue(const std::string& peak_name);

// Every two peaks of one table pre-assigned to the same residue, as "peaks P and Q of table K are
// both pre-assigned to residue R" (P the earlier, which the later replaces).
std::vector<std::string> DOUBLE_PREASSIGNMENTS(int n_residues, const Array<SPECTRUM_TABLE>& tables);
// False (with a stop naming both peaks) at the first of them; the anneal refuses such tables.
bool CHECK_SINGLE_PREASSIGNMENTS(int n_residues, const Array<SPECTRUM_TABLE>& tables, Stop& stop);
// One warning line for each of them; the other two programs go on with the later peak.
void REPORT_DOUBLE_PREASSIGNMENTS(int n_residues, const Array<SPECTRUM_TABLE>& tables, std::ostream& out);

// After the pre-assigned peaks: false (with a stop) when no residue of any table has a candidate
// or a pre-assigned peak, since a run could then place nothing.
bool CHECK_SOME_CANDIDATE(int n_residues, const Array<SPECTRUM_TABLE>& tables, Stop& stop);

}  // namespace orvelle
