#pragma once
// SPECTRUM_TABLE and READ_SPECTRUM_TABLE: one spectrum, a list of peaks with their shifts,
// tolerances, capacity and label, and the candidate lookups filled from the sequence.

#include <iosfwd>
#include <string>

#include "common/array.hpp"
#include "common/matrix.hpp"
#include "common/stop.hpp"

namespace orvelle {

// A shift above this value marks it as absent.
inline constexpr float ABSENT_SHIFT = 1000.0f;

struct SPECTRUM_TABLE {
  int n_peaks = 0;
  int n_columns = 0;
  Matrix<float> shift;       // (peak, column)
  Matrix<float> tolerance;   // (peak, column)
  Array<int> capacity;       // (peak)
  Array<std::string> peak_name;   // 20 characters: the label without its parenthesised parts
  Array<std::string> peak_label;  // 100 characters, as read
  Matrix<int> candidates;         // (j, residue): candidate peaks of each residue, ascending
  Array<int> n_candidates;        // (residue); -1 marks a pre-assigned residue
  Matrix<int> candidate_residues; // (j, peak): residues of which the peak is a candidate
  Array<int> n_candidate_residues;  // (peak)
};

// The label with every parenthesised part removed, cut or padded to 20 characters.
std::string derive_peak_name(const std::string& peak_label);

// Reads table k from the named file; prints "Finish reading spectrum" when done.
bool READ_SPECTRUM_TABLE(int k, const std::string& file_name, int n_residues, std::ostream& out,
                         SPECTRUM_TABLE& table, Stop& stop);

}  // namespace orvelle
