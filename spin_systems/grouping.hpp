#pragma once
// Grouping of the peaks of HSQC and triple-resonance lists into spin systems: roots from the
// HSQC (or from the H/N clusters of the 3D lists), 3D peaks attached to their root after a
// per-list H/N referencing offset, carbons sorted into CA/CB of residue i and i-1 (or C'),
// glycines and Asn/Gln side-chain NH2 pairs recognised, and the scatter of each nucleus measured.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "formats/peak_list.hpp"
#include "spin_systems/experiment.hpp"

namespace orvelle::spin_systems {

// Dimension indices (0-based, in the file's order) of a list's H, N and carbon; carbon -1 for an HSQC.
struct Axes {
  int h = 0, n = 1, c = -1;
};

struct SpectrumInput {
  Experiment experiment = Experiment::hsqc;
  formats::PeakList list;
  Axes axes;
};

// The carbons a spin system can hold: CA, CB, C' of residue i and of residue i-1.
enum Slot { CA = 0, CB, C, CA_PREVIOUS, CB_PREVIOUS, C_PREVIOUS, N_SLOTS };

struct PeakRef {
  int list = 0, peak = 0;  // 0-based
  bool operator==(const PeakRef&) const = default;
};

enum class Role { root, attached, sidechain, unattached, ambiguous };
std::string role_name(Role role);

struct SpinSystem {
  double h = 0.0, n = 0.0;        // root position (HSQC peak, or mean of its cluster)
  std::vector<PeakRef> roots;     // the peaks that define the root
  std::array<std::vector<PeakRef>, N_SLOTS> carbons;  // the peaks named for every slot
  std::array<std::optional<double>, N_SLOTS> shift;   // mean of those peaks' carbon shifts
  bool glycine = false;
  bool ambiguous = false;  // its 3D peaks could not all be told apart
  bool complete = false;   // every slot the spectra can show is filled
  std::string status() const { return ambiguous ? "ambiguous" : complete ? "complete" : "partial"; }
};

// Standard deviation of one shift as measured in one spectrum, from the differences of the
// same nucleus seen in several spectra at one root.
struct Spread {
  double sd = 0.0;
  int differences = 0;  // how many differences it was measured from
  bool measured = false;  // false: too few differences, `sd` is the default
};

struct Tolerances {
  double h = 0.0, n = 0.0, c = 0.0;
};

struct GroupingOptions {
  std::optional<double> tolerance_h, tolerance_n, tolerance_c;  // user's tolerances (2 sd)
};

struct Grouping {
  std::vector<SpinSystem> systems;
  std::vector<std::vector<Role>> roles;         // (list, peak)
  std::vector<std::vector<int>> system_of_peak;  // (list, peak): 0-based system, -1 for none
  std::vector<std::array<double, 2>> offsets;    // (list): H and N referencing offset removed
  std::array<Spread, 3> spread;                  // H, N, C
  Tolerances tolerance;                          // 2 sd, or the user's value
  int sidechain_pairs = 0;
  int glycines = 0;
};

// Groups the peaks. The lists must hold at least one spectrum of residue i and one of i-1
// (an HNCACB alone serves as both); throws std::runtime_error with a message the user can act
// on when they do not, when a list is empty, or when no 3D peak lies near any root.
Grouping group_spin_systems(const std::vector<SpectrumInput>& spectra, const GroupingOptions& options);

// The axes of a list: from the nuclei the file names, else from the ranges of the columns
// (H below 15 ppm, N 95-140 ppm, the carbon the other one). Throws when they cannot be told.
Axes detect_axes(const formats::PeakList& list, Experiment experiment);

}  // namespace orvelle::spin_systems
