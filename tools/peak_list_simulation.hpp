#pragma once
// Simulated per-peak lists of the common triple-resonance experiments from an assigned shift list:
// one peak per line as a peak pick gives them, with the true atom of every dimension beside it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/shift_list.hpp"

namespace orvelle::tools {

enum class Experiment { hsqc, hncacb, cbcaconh, hnca, hncoca, hnco, hncaco };

// The experiment's name on the command line and in file names (hsqc, hncacb, ...).
std::string_view experiment_name(Experiment experiment);
std::optional<Experiment> experiment_from_name(std::string_view name);

// Nucleus of one dimension of a peak list.
enum class Axis { H, N, C };

// The dimensions in the usual order of a Sparky list: N, C, H for a 3D, N, H for the HSQC.
std::vector<Axis> experiment_axes(Experiment experiment);

struct PeakListOptions {
  std::vector<Experiment> experiments{Experiment::hsqc, Experiment::hncacb, Experiment::cbcaconh};
  bool sparky = false;
  bool nef = false;
  bool label_peaks = false;        // write the true assignment instead of an unassigned label
  bool only = false;               // write the peak lists without the spectrum tables
  double reference_offset_h = 0.01;  // scale of the per-spectrum referencing offsets, ppm
  double reference_offset_n = 0.05;
  bool wanted() const { return sparky || nef; }
};

// An atom of the sequence: the residue number of the shift list and the atom name (H, N, CA, CB,
// C, or a side-chain name such as ND2, HD21, CG).
struct AtomRef {
  int residue = 0;
  std::string atom;
  friend bool operator<(const AtomRef& a, const AtomRef& b) {
    return std::pair(a.residue, a.atom) < std::pair(b.residue, b.atom);
  }
};

struct ListPeak {
  std::vector<double> position;  // ppm per dimension, rounded to 0.001
  std::vector<AtomRef> atoms;    // the true atom per dimension; empty for a noise peak
  double height = 0.0;           // signed, as the spectrum shows it
  bool is_noise() const { return atoms.empty(); }
};

struct SimulatedPeakList {
  Experiment experiment = Experiment::hsqc;
  std::vector<Axis> axes;
  double offset_h = 0.0;  // referencing offsets of this spectrum, ppm
  double offset_n = 0.0;
  int n_true = 0;  // true peaks before the missing ones were left out
  int n_missing = 0;
  int n_noise = 0;
  std::vector<ListPeak> peaks;  // in list order
};

struct PeakListSet {
  std::vector<ResidueShifts> residues;       // the sequence, numbered as in the shift list
  std::map<AtomRef, double> side_chain_shifts;  // Asn/Gln NH2 and carbons the list does not give
  std::vector<SimulatedPeakList> lists;      // in the order of the options' experiments
  // The true shift of an atom, ABSENT_SHIFT where it has none.
  double true_shift(const AtomRef& atom) const;
};

// The residues of the list that --first and --last select (the range must be valid).
std::vector<ResidueShifts> selected_residues(int first_residue, int last_residue,
                                             const std::vector<ResidueShifts>& all_residues);

struct PeakNoise {
  std::uint64_t seed = 1;
  double missing_fraction = 0.05;
  int noise_peaks = 2;  // per list
  double sigma_h = 0.01, sigma_n = 0.1, sigma_c = 0.1;
};

// Simulates every experiment of the options. Every experiment draws from a stream of its own,
// so a list does not change when other experiments are added.
PeakListSet simulate_peak_lists(const std::vector<ResidueShifts>& residues, const PeakListOptions& options,
                                const PeakNoise& noise);

}  // namespace orvelle::tools
