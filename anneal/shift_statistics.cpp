#include "anneal/shift_statistics.hpp"

namespace orvelle {

// Copied once from backbone_shift_statistics.csv of the project's shared data: the BMRB's
// "filtered" shift statistics of the standard amino acids in diamagnetic samples (columns mean
// and sd of the atoms CA and CB), with
//   awk -F, '$2 == "CA" || $2 == "CB" { print $1, $2, $6, $7 }' backbone_shift_statistics.csv
// The program carries them so that it reads nothing beyond its own input files.
const std::array<RESIDUE_SHIFT_STATISTICS, N_RESIDUE_TYPES>& residue_shift_statistics() {
  static constexpr std::array<RESIDUE_SHIFT_STATISTICS, N_RESIDUE_TYPES> statistics = {{
      {'A', 53.125f, 1.915f, 18.959f, 1.739f, true},  // ALA
      {'R', 56.757f, 2.252f, 30.624f, 1.767f, true},  // ARG
      {'N', 53.506f, 1.835f, 38.676f, 1.632f, true},  // ASN
      {'D', 54.656f, 1.984f, 40.865f, 1.571f, true},  // ASP
      {'C', 58.007f, 3.449f, 33.439f, 6.564f, true},  // CYS
      {'Q', 56.514f, 2.060f, 29.150f, 1.744f, true},  // GLN
      {'E', 57.291f, 2.045f, 29.947f, 1.661f, true},  // GLU
      {'G', 45.345f, 1.273f, 0.0f, 0.0f, false},      // GLY
      {'H', 56.455f, 2.281f, 30.254f, 2.067f, true},  // HIS
      {'I', 61.665f, 2.670f, 38.535f, 1.974f, true},  // ILE
      {'L', 55.669f, 2.087f, 42.204f, 1.815f, true},  // LEU
      {'K', 56.942f, 2.142f, 32.738f, 1.736f, true},  // LYS
      {'M', 56.121f, 2.177f, 32.910f, 2.129f, true},  // MET
      {'F', 58.108f, 2.531f, 39.861f, 2.022f, true},  // PHE
      {'P', 63.329f, 1.477f, 31.835f, 1.139f, true},  // PRO
      {'S', 58.668f, 2.014f, 63.788f, 1.499f, true},  // SER
      {'T', 62.199f, 2.534f, 69.699f, 1.666f, true},  // THR
      {'W', 57.732f, 2.484f, 29.887f, 1.978f, true},  // TRP
      {'Y', 58.157f, 2.464f, 39.222f, 2.108f, true},  // TYR
      {'V', 62.519f, 2.809f, 32.671f, 1.753f, true},  // VAL
  }};
  return statistics;
}

int residue_type_index(char code) {
  const auto& statistics = residue_shift_statistics();
  for (int k = 0; k < N_RESIDUE_TYPES; ++k) {
    if (statistics[static_cast<std::size_t>(k)].code == code) return k;
  }
  return -1;
}

}  // namespace orvelle
