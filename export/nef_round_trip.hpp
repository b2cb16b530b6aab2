#pragma once
// A NEF file written back with the assignment filled in: the `_nef_peak` loops of the assigned
// spectra are rewritten, the new shift list and confidence frames added, and every other byte of
// the file (frames, tags, comments, layout) kept as it was.

#include <string>
#include <vector>

#include "export/assigned_atoms.hpp"
#include "export/star_text.hpp"

namespace orvelle::exporting {

// The atoms of every peak of one spectrum frame, peaks in the order of their first row in the
// frame's `_nef_peak` loop (the order the NEF reader gives them).
struct SpectrumAtoms {
  std::string frame;  // frame name without `save_`, e.g. `nef_nmr_spectrum_hncacb`
  std::vector<PeakAtoms> atoms;
};

// The text of `text` (the file `file_name`) with the peaks the assignment labels written as one
// row each with its labels, peaks it leaves unlabelled keeping their rows as they were, and
// `added` appended (replacing frames of the same names). Throws std::runtime_error naming the
// file and the line where the STAR text cannot be followed.
std::string nef_round_trip_text(const std::string& text, const std::string& file_name,
                                const std::vector<SpectrumAtoms>& spectra, const ExportSequence& sequence,
                                const std::vector<StarFrame>& added);

}  // namespace orvelle::exporting
