#pragma once
// Readers of XEASY / CYANA peak lists (`.peaks`) and their atom lists (`.prot`). The `.seq`
// sequence reader is with the other sequence readers (sequence_readers.hpp).

#include <optional>
#include <string>
#include <vector>

#include "formats/peak_list.hpp"

namespace orvelle::formats {

struct ProtAtom {
  int number = 0;               // the atom number peak lists refer to
  std::optional<double> shift;  // ppm; nothing for XEASY's 999.000 (no shift)
  double deviation = 0.0;
  std::string atom_name;
  std::string chain_code;     // letters before the residue number (`A` of `A12`), often empty
  std::string sequence_code;  // the residue number as written
};

// The atoms of a `.prot` file: number, shift, deviation, atom name, residue number per line.
std::vector<ProtAtom> read_xeasy_prot(const std::string& path);

// The peaks of a `.peaks` file. Its header gives the dimensions (`# Number of dimensions N`), each
// one's name and nucleus (`#INAME k NAME`) and the experiment (`#SPECTRUM TYPE ...`). Rows with
// one peak number are alternatives of one peak. Assignments are atom numbers resolved through
// `prot_path` (required when the list uses them; 0 is none), or `ATOM.RESIDUE` names; `-` is none.
PeakList read_xeasy_peaks(const std::string& path, const std::string& prot_path = "");

}  // namespace orvelle::formats
