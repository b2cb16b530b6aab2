#pragma once
// READ_SEQUENCE: the residues' one-letter codes, at most MAX_RESIDUES of them.

#include <iosfwd>
#include <string>

#include "common/stop.hpp"

namespace orvelle {

inline constexpr int MAX_RESIDUES = 500;

// `sequence` holds one code per residue, residue 1 first (sequence[0]).
bool READ_SEQUENCE(const std::string& sequence_file_name, std::ostream& out, std::string& sequence, int& n_residues,
                   Stop& stop);

}  // namespace orvelle
