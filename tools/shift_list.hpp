#pragma once
// Assigned backbone shift lists: one CSV row per residue of the whole sequence, in order, with the
// header seq_id,residue,H,N,CA,CB,C and an empty field where no shift was assigned.

#include <array>
#include <string>
#include <vector>

namespace orvelle::tools {

enum Nucleus { NUCLEUS_H = 0, NUCLEUS_N, NUCLEUS_CA, NUCLEUS_CB, NUCLEUS_C, N_NUCLEI };

// The value that marks an absent shift, in memory and in the spectrum files the tools write.
inline constexpr double ABSENT_SHIFT = 9999.0;
inline bool is_present(double shift) { return shift < 1000.0; }

struct ResidueShifts {
  int number = 0;  // seq_id of the list
  char code = ' ';
  std::array<double, N_NUCLEI> shift{ABSENT_SHIFT, ABSENT_SHIFT, ABSENT_SHIFT, ABSENT_SHIFT, ABSENT_SHIFT};
};

// Reads a shift list. False, with `error` naming the file, the line and what was expected, when
// the file cannot be read or a row is malformed (the rows must be numbered 1, 2, ... in order).
bool READ_SHIFT_LIST(const std::string& path, std::vector<ResidueShifts>& residues, std::string& error);

}  // namespace orvelle::tools
