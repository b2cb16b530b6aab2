/*
 * Turns the residues at which the consensus places table rows into atom labels on peaks, and
 * labelled values into one averaged shift per atom. With peak lists, assign_peaks labels peaks
 * through the spin-system file's shift records, then through its root peaks, and peak_observations
 * pairs each label with the peak's position in that dimension. Without them, table_observations
 * takes the values straight from the table rows. Both routes end in shift_list. Tables, rows,
 * columns, lists and peaks are numbered from 1.
 */
#include "export/assigned_atoms.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace orvelle::exporting {

namespace {

// Goes by the first letter alone, so CA and CB both count as C. label_peak also passes it the
// nucleus names of a list's dimensions, which must start with the element: 15N would come out as
// unknown.
formats::Nucleus nucleus_of_atom(const std::string& atom) {
  if (atom.empty()) return formats::Nucleus::unknown;
  switch (atom.front()) {
    case 'H': return formats::Nucleus::H;
    case 'N': return formats::Nucleus::N;
    case 'C': return formats::Nucleus::C;
    default: return formats::Nucleus::unknown;
  }
}

int atom_rank(const std::string& atom) {
  static const std::vector<std::string> order{"H", "N", "CA", "CB", "C"};
  const auto found = std::find(order.begin(), order.end(), atom);
  return static_cast<int>(found - order.begin());
}

// The residue the consensus places each row at: [table][row - 1], 0 for none.
std::vector<std::vector<int>> row_residues(const consensus::Consensus& consensus,
                                           const spin_systems::SpinSystemFile& spin_systems) {
  std::vector<std::vector<int>> residues(spin_systems.tables.size());
  for (const consensus::ResidueConsensus& residue : consensus.residues) {
    for (std::size_t t = 0; t < residue.tables.size() && t < residues.size(); ++t) {
      const int row = residue.tables[t].peak;
      if (row <= 0) continue;
      // Rows grow on demand: placing row 7 first makes seven entries, the six others 0, and a
      // table with no placed row stays empty.
      if (residues[t].size() < static_cast<std::size_t>(row)) residues[t].resize(static_cast<std::size_t>(row), 0);
      // When several residues hold the same row, the first one in consensus order keeps it.
      if (residues[t][static_cast<std::size_t>(row - 1)] == 0) residues[t][static_cast<std::size_t>(row - 1)] = residue.index;
    }
  }
  return residues;
}

// Gives 0 for a table or row out of range as well as for an unplaced row, so callers need only one
// test.
int residue_of_row(const std::vector<std::vector<int>>& residues, int table, int row) {
  if (table < 1 || static_cast<std::size_t>(table) > residues.size()) return 0;
  const auto& rows = residues[static_cast<std::size_t>(table - 1)];
  return row >= 1 && static_cast<std::size_t>(row) <= rows.size() ? rows[static_cast<std::size_t>(row - 1)] : 0;
}

// Labels the dimensions of one peak seen in a row at `residue`: the dimension of the column's
// nucleus gets the column's atom, the H and N dimensions the row's own amide.
void label_peak(PeakAtoms& peak, const std::vector<std::string>& nuclei, const ColumnAtom& column, int residue,
                int n_residues) {
  for (std::size_t d = 0; d < peak.size() && d < nuclei.size(); ++d) {
    // A label once set stays, so the earliest shift record to reach a dimension decides it and the
    // root pass fills gaps only.
    if (peak[d]) continue;
    const formats::Nucleus nucleus = nucleus_of_atom(nuclei[d]);
    // The column's nucleus is tested before the amide cases. A CA-1 column at residue 10 labels an
    // H, N, C peak as H 10, N 10, CA 9, whereas an N-1 column gives its N dimension N 9.
    if (nucleus == column.nucleus) {
      const int target = residue + column.offset;
      // CA-1 at residue 1 points to residue 0, so that dimension stays unassigned.
      if (target >= 1 && target <= n_residues) peak[d] = AtomRef{target, column.atom};
    } else if (nucleus == formats::Nucleus::H) {
      peak[d] = AtomRef{residue, "H"};
    } else if (nucleus == formats::Nucleus::N) {
      peak[d] = AtomRef{residue, "N"};
    }
  }
}

PeakAtoms* peak_slot(std::vector<std::vector<PeakAtoms>>& atoms, int list, int peak) {
  if (list < 1 || static_cast<std::size_t>(list) > atoms.size()) return nullptr;
  auto& peaks = atoms[static_cast<std::size_t>(list - 1)];
  return peak >= 1 && static_cast<std::size_t>(peak) <= peaks.size() ? &peaks[static_cast<std::size_t>(peak - 1)]
                                                                     : nullptr;
}

}  // namespace

ColumnAtom column_atom(const std::string& column) {
  ColumnAtom result;
  const std::size_t minus = column.find('-');
  result.atom = column.substr(0, minus);
  // CA-1 splits at index 2 into CA and offset -1; a name without a minus is all atom, with offset
  // 0. std::stoi throws when no number follows the minus.
  if (minus != std::string::npos) result.offset = -std::stoi(column.substr(minus + 1));
  result.nucleus = nucleus_of_atom(result.atom);
  return result;
}

std::vector<std::vector<PeakAtoms>> assign_peaks(const consensus::Consensus& consensus,
                                                 const spin_systems::SpinSystemFile& spin_systems,
                                                 const std::vector<formats::PeakList>& lists) {
  const int n_residues = static_cast<int>(consensus.residues.size());
  std::vector<std::vector<PeakAtoms>> atoms;
  for (const formats::PeakList& list : lists) {
    // All slots are made here, before peak_slot hands out pointers into them, since a later resize
    // could leave such a pointer dangling.
    atoms.emplace_back(list.peaks.size(), PeakAtoms(list.dimensions.size()));
  }
  const auto residues = row_residues(consensus, spin_systems);
  for (const spin_systems::ShiftRecord& shift : spin_systems.shifts) {
    const int residue = residue_of_row(residues, shift.table, shift.row);
    PeakAtoms* peak = peak_slot(atoms, shift.list, shift.peak);
    const auto& table = spin_systems.tables;
    // A residue other than 0 proves the table number is at least 1, and a non-null peak proves the
    // list number is in range. The same number indexes spin_systems.lists below, so that must be
    // at least as long as `lists`.
    if (residue == 0 || peak == nullptr || shift.table > static_cast<int>(table.size())) continue;
    const auto& columns = table[static_cast<std::size_t>(shift.table - 1)].columns;
    if (shift.column < 1 || static_cast<std::size_t>(shift.column) > columns.size()) continue;
    label_peak(*peak, spin_systems.lists[static_cast<std::size_t>(shift.list - 1)].nuclei,
               column_atom(columns[static_cast<std::size_t>(shift.column - 1)]), residue, n_residues);
  }
  // A root peak measures the amide of the residue its spin system's rows are placed at.
  std::map<int, int> system_residue;
  for (const spin_systems::RowRecord& row : spin_systems.rows) {
    const int residue = residue_of_row(residues, row.table, row.row);
    // emplace keeps the first placed row of a system and ignores later ones, even if they sit at
    // another residue.
    if (residue != 0) system_residue.emplace(row.system, residue);
  }
  for (const spin_systems::PeakRecord& record : spin_systems.peaks) {
    const auto placed = system_residue.find(record.system);
    PeakAtoms* peak = peak_slot(atoms, record.list, record.peak);
    if (record.role != "root" || placed == system_residue.end() || peak == nullptr) continue;
    // With H as the column and offset 0, the H and N dimensions get the residue's own amide, and a
    // carbon dimension stays empty.
    label_peak(*peak, spin_systems.lists[static_cast<std::size_t>(record.list - 1)].nuclei, ColumnAtom{"H", 0, formats::Nucleus::H},
               placed->second, n_residues);
  }
  return atoms;
}

std::vector<AtomShift> shift_list(const std::vector<Observation>& observations) {
  // Names of equal rank, such as HA and HB, are told apart by the last comparison; without it the
  // map would merge their values.
  auto before = [](const AtomRef& a, const AtomRef& b) {
    if (a.residue_index != b.residue_index) return a.residue_index < b.residue_index;
    if (atom_rank(a.atom) != atom_rank(b.atom)) return atom_rank(a.atom) < atom_rank(b.atom);
    return a.atom < b.atom;
  };
  std::map<AtomRef, std::vector<double>, decltype(before)> values(before);
  for (const Observation& o : observations) values[o.atom].push_back(o.value);
  std::vector<AtomShift> shifts;
  for (const auto& [atom, list] : values) {
    double sum = 0.0;
    for (double v : list) sum += v;
    const double mean = sum / static_cast<double>(list.size());
    AtomShift shift{atom, mean, std::nullopt, static_cast<int>(list.size())};
    if (list.size() > 1) {
      double squares = 0.0;
      for (double v : list) squares += (v - mean) * (v - mean);
      // Values 58.0, 58.2 and 58.4 have mean 58.2 and squares summing to 0.08; 0.08 / 2 = 0.04,
      // whose root is 0.2.
      shift.uncertainty = std::sqrt(squares / static_cast<double>(list.size() - 1));
    }
    shifts.push_back(shift);
  }
  return shifts;
}

std::vector<Observation> peak_observations(const std::vector<formats::PeakList>& lists,
                                           const std::vector<std::vector<PeakAtoms>>& atoms) {
  std::vector<Observation> observations;
  for (std::size_t l = 0; l < lists.size() && l < atoms.size(); ++l) {
    for (std::size_t p = 0; p < lists[l].peaks.size() && p < atoms[l].size(); ++p) {
      const auto& position = lists[l].peaks[p].position;
      for (std::size_t d = 0; d < position.size() && d < atoms[l][p].size(); ++d) {
        if (atoms[l][p][d]) observations.push_back({*atoms[l][p][d], position[d]});
      }
    }
  }
  return observations;
}

std::vector<Observation> table_observations(const consensus::Consensus& consensus,
                                            const std::vector<std::vector<std::string>>& columns,
                                            const std::vector<std::vector<std::vector<double>>>& shifts) {
  std::vector<Observation> observations;
  const int n_residues = static_cast<int>(consensus.residues.size());
  for (const consensus::ResidueConsensus& residue : consensus.residues) {
    for (std::size_t t = 0; t < residue.tables.size() && t < shifts.size() && t < columns.size(); ++t) {
      const int row = residue.tables[t].peak;
      if (row <= 0 || static_cast<std::size_t>(row) > shifts[t].size()) continue;
      const auto& values = shifts[t][static_cast<std::size_t>(row - 1)];
      for (std::size_t c = 0; c < values.size() && c < columns[t].size(); ++c) {
        const ColumnAtom column = column_atom(columns[t][c]);
        // The CA of residue 9 can get two values, from column CA of its own row and from column
        // CA-1 of the row at residue 10.
        const int target = residue.index + column.offset;
        if (values[c] > 1000.0 || column.atom.empty() || target < 1 || target > n_residues) continue;
        observations.push_back({AtomRef{target, column.atom}, values[c]});
      }
    }
  }
  return observations;
}

std::string element_of(const std::string& atom) { return atom.empty() ? "" : atom.substr(0, 1); }

}  // namespace orvelle::exporting
