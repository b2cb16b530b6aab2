/*
 * Turns one spectrum's peaks and their atoms into the text of a Sparky list. sparky_list_text
 * builds all labels through sparky_label first, since the widest one sets the first column, then
 * writes one row per peak.
 */
#include "export/sparky_writer.hpp"

#include <algorithm>

namespace orvelle::exporting {

namespace {

// A position with three decimals at least and the input's finer digits kept.
std::string position_text(double value) {
  // Six decimals are cut back while zeros trail and more than three decimals remain: 8.25 goes
  // from 8.250000 to 8.250, while 118.12345 keeps its five.
  std::string text = fixed_decimals(value, 6);
  while (text.size() > 1 && text.back() == '0' && text[text.size() - 4] != '.') text.pop_back();
  return text;
}

std::string padded_left(const std::string& text, std::size_t width) {
  if (text.size() >= width) return text;
  std::string padded(width - text.size(), ' ');
  return padded.append(text);
}

}  // namespace

std::string sparky_label(const PeakAtoms& atoms, const ExportSequence& sequence) {
  std::string label;
  int previous_residue = 0;
  for (std::size_t d = 0; d < atoms.size(); ++d) {
    if (d > 0) label += "-";
    if (!atoms[d]) {
      label += "?";
      // Residue indices start at 1, so 0 matches none and the component after a gap names its
      // residue in full, as in Q4N-?-Q4H.
      previous_residue = 0;
      continue;
    }
    const int residue = atoms[d]->residue_index;
    if (residue != previous_residue) {
      label += sequence.codes[static_cast<std::size_t>(residue - 1)] + std::to_string(sequence.number_of(residue));
    }
    label += atoms[d]->atom;
    previous_residue = residue;
  }
  return label.empty() ? "?" : label;
}

std::string sparky_list_text(const formats::PeakList& list, const std::vector<PeakAtoms>& atoms,
                             const ExportSequence& sequence) {
  const std::size_t n_dimensions = list.dimensions.size();
  std::vector<std::string> labels;
  std::size_t width = std::string("Assignment").size();
  for (std::size_t p = 0; p < list.peaks.size(); ++p) {
    // Peaks beyond the end of atoms get an empty assignment, ?-?-? in three dimensions.
    labels.push_back(sparky_label(p < atoms.size() ? atoms[p] : PeakAtoms(n_dimensions), sequence));
    width = std::max(width, labels.back().size());
  }
  std::string text = padded_left("Assignment", width + 2);
  for (std::size_t d = 1; d <= n_dimensions; ++d) text += padded_left(std::string("w").append(std::to_string(d)), 11);
  text += "\n\n";
  for (std::size_t p = 0; p < list.peaks.size(); ++p) {
    text += padded_left(labels[p], width + 2);
    // The space stays outside the padding, so a position of ten or more characters still cannot
    // run into its neighbour.
    for (double position : list.peaks[p].position) (text += " ") += padded_left(position_text(position), 10);
    text += "\n";
  }
  return text;
}

}  // namespace orvelle::exporting
