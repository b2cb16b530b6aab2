#pragma once
// A protein sequence as the sequence readers give it: one-letter codes with the residue numbers
// the file uses (real constructs rarely start at 1; every output names residues by these numbers).

#include <string>
#include <vector>

namespace orvelle::formats {

struct Residue {
  int number = 0;          // the file's residue number (sequence_code where it is an integer)
  char code = 'X';         // one-letter code
  std::string name;        // three-letter name where the file gives one, else derived from code
  std::string chain_code;  // NEF / NMR-STAR chain; empty elsewhere
  std::string sequence_code;  // NEF's code as written (`24B`); empty elsewhere
};

struct Sequence {
  std::string file;
  std::vector<Residue> residues;  // in chain order, numbers increasing by one
  int first_number() const { return residues.empty() ? 1 : residues.front().number; }
};

}  // namespace orvelle::formats
