#pragma once
// What the consensus says every input peak measures: per peak and dimension the atom and residue,
// worked out from the spin-system file's rows, shifts and roots; and the shift list that follows
// (per atom the mean of its peaks, their spread as the uncertainty).

#include <optional>
#include <string>
#include <vector>

#include "consensus/consensus.hpp"
#include "formats/peak_list.hpp"
#include "spin_systems/spin_system_file.hpp"

namespace orvelle::exporting {

// One table column's atom: `CA-1` is the CA of the residue before the row's.
struct ColumnAtom {
  std::string atom;
  int offset = 0;
  formats::Nucleus nucleus = formats::Nucleus::unknown;
};
ColumnAtom column_atom(const std::string& column);

struct AtomRef {
  int residue_index = 0;  // position in the sequence, 1 first
  std::string atom;       // H, N, CA, CB, C
  friend bool operator==(const AtomRef&, const AtomRef&) = default;
};

// Per dimension the atom a peak measures; nullopt where the consensus leaves it unassigned.
using PeakAtoms = std::vector<std::optional<AtomRef>>;

// Per list (spin-system file order) and peak (index = peak number - 1): the atoms of every
// dimension. `lists` are the peak lists the file names, in its order.
std::vector<std::vector<PeakAtoms>> assign_peaks(const consensus::Consensus& consensus,
                                                 const spin_systems::SpinSystemFile& spin_systems,
                                                 const std::vector<formats::PeakList>& lists);

// One measured value of an atom.
struct Observation {
  AtomRef atom;
  double value = 0.0;
};

struct AtomShift {
  AtomRef atom;
  double value = 0.0;
  std::optional<double> uncertainty;  // the sample standard deviation; none from one value
  int n_values = 0;
};

// Per atom the mean and spread of its observations, by residue and then H, N, CA, CB, C.
std::vector<AtomShift> shift_list(const std::vector<Observation>& observations);

// Every assigned dimension of every peak as an observation.
std::vector<Observation> peak_observations(const std::vector<formats::PeakList>& lists,
                                           const std::vector<std::vector<PeakAtoms>>& atoms);

// The observations of the table rows the consensus places, column by column, for a set without
// peak lists. `columns` holds the atom of every column per table; `shifts` the rows' shifts
// ([table][row - 1][column - 1], absent shifts above 1000).
std::vector<Observation> table_observations(const consensus::Consensus& consensus,
                                            const std::vector<std::vector<std::string>>& columns,
                                            const std::vector<std::vector<std::vector<double>>>& shifts);

// The element of an atom name: its first letter (H, N, C).
std::string element_of(const std::string& atom);

}  // namespace orvelle::exporting
