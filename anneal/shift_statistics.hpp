#pragma once
// Mean and standard deviation of the CA and CB shifts of each of the 20 standard residue types,
// the evidence behind the residue-type term of the likelihood objective.

#include <array>

namespace orvelle {

struct RESIDUE_SHIFT_STATISTICS {
  char code = ' ';  // one-letter code
  float ca_mean = 0.0f, ca_sd = 0.0f;
  float cb_mean = 0.0f, cb_sd = 0.0f;
  bool has_cb = true;  // glycine has none
};

inline constexpr int N_RESIDUE_TYPES = 20;

const std::array<RESIDUE_SHIFT_STATISTICS, N_RESIDUE_TYPES>& residue_shift_statistics();

// The index (0-based) of a one-letter code in the statistics, -1 for any other character.
int residue_type_index(char code);

}  // namespace orvelle
