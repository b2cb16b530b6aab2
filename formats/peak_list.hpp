#pragma once
// The one peak model every peak-list reader fills and every writer reads: positions and nuclei
// per dimension, intensities where the file gives them, where each peak came from, and the
// assignment labels the file carries. Grouping and export never see a file format.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvelle::formats {

enum class Nucleus { unknown, H, N, C };

// One dimension's assignment as a file gives it. Empty fields are unknown; a peak with every
// dimension empty is unassigned. `sequence_code` is a string because NEF allows codes like
// `127B` and spin-system codes like `@13`.
struct AtomLabel {
  std::string chain_code;
  std::string sequence_code;
  std::string residue_name;  // as written: one letter (Sparky) or three (NEF, XEASY)
  std::string atom_name;     // H, N, CA, CB, C, ...
  bool empty() const { return sequence_code.empty() && atom_name.empty(); }
};

struct Peak {
  std::vector<double> position;  // ppm, one per dimension in the file's order
  std::optional<double> height;
  std::optional<double> volume;
  std::string id;  // the file's peak number or id; empty where the file has none
  int line = 0;    // line of the file the peak starts on (1-based)
  // Alternative assignments in the file's order; each holds one label per dimension.
  std::vector<std::vector<AtomLabel>> assignments;
};

struct Dimension {
  Nucleus nucleus = Nucleus::unknown;  // from the file where it says so
  std::string axis_name;               // the file's own name of the axis (w1, 1H, HN, X_PPM, ...)
};

struct PeakList {
  std::string file;        // path as given by the user
  std::string format;      // sparky, nef, xeasy, nmrpipe
  std::string name;        // spectrum name (NEF frame name, XEASY spectrum name, file stem)
  std::string experiment;  // as the file names it (NEF classification or type, XEASY #SPECTRUM); may be empty
  std::vector<Dimension> dimensions;
  std::vector<Peak> peaks;
  // Pairs of dimensions (0-based, in the file's order) joined by a one-bond transfer, such as the
  // H and the N of an amide; from NEF's `_nef_spectrum_dimension_transfer`, empty elsewhere.
  std::vector<std::pair<int, int>> onebond_transfers;
};

}  // namespace orvelle::formats
