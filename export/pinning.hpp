#pragma once
// Pinning: a copy of the input set whose tables pre-assign the rows of the confident residues
// (the residue's number in the label, `K(1a)27`), ready for the next run.

#include <map>
#include <string>
#include <vector>

#include "consensus/consensus.hpp"
#include "export/input_set.hpp"

namespace orvelle::exporting {

// The label that pre-assigns a row to residue `index` (its position in the sequence file) of
// code `code`: the code with the notes that follow it in `label`, then the number. A label
// whose name already holds digits is kept as it is.
std::string pinned_label(const std::string& label, char code, int index);

// Per table (control-file order) the rows to pin and their residues: every row the consensus
// places at a residue of class `least` or better. A row placed at two residues is pinned at the
// first only.
std::vector<std::map<int, int>> rows_to_pin(const consensus::Consensus& consensus, consensus::Confidence least);

// The text of a table file with the rows of `pins` relabelled; every other value as read.
std::string pinned_table_text(const SPECTRUM_TABLE& table, const std::map<int, int>& pins, const std::string& sequence);

// The files of the pinned set, by name relative to the new folder: the control files of the
// set's folder, its sequence and connection table as they are, the tables anew. Throws
// std::runtime_error when a file cannot be read or a name leaves the set's folder.
std::map<std::string, std::string> pinned_set_files(const InputSet& set, const consensus::Consensus& consensus,
                                                    consensus::Confidence least);

}  // namespace orvelle::exporting
