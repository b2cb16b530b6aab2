#pragma once
// Assigned chemical shifts as NEF and NMR-STAR files give them: one entry per atom.

#include <optional>
#include <string>
#include <vector>

namespace orvelle::formats {

struct ShiftEntry {
  std::string chain_code;
  std::string sequence_code;  // a string: NEF allows `127B` and spin-system codes like `@13`
  std::string residue_name;   // three-letter, as written
  std::string atom_name;      // IUPAC: H, N, CA, CB, C, ...
  double value = 0.0;         // ppm
  std::optional<double> uncertainty;
};

struct ShiftList {
  std::string name;  // NEF frame name or NMR-STAR list name
  std::vector<ShiftEntry> entries;
};

}  // namespace orvelle::formats
