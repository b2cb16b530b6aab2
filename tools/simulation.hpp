#pragma once
// Simulated spectra from an assigned shift list: the complete input set of both programs, with
// the true residue of every peak beside it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/peak_list_simulation.hpp"
#include "tools/shift_list.hpp"

namespace orvelle::tools {

// Parameters written into the control files of the two programs.
struct RunSettings {
  int group_size = 40;
  int pool_size = 20;
  int n_steps = 200;
  int n_nsga_attempts = 2;
  int n_mc_attempts = 500;
  int n_free_steps = 10;
  int pure_attempts = 20;  // attempts per step of the pure program
  double mutation_rate = 0.8;
  double add_mutation_rate = 0.5;
  double crossover_rate = 0.8;
  double null_probability = 0.1;
  std::array<double, 4> w_min{1.0, 2.0, 0.5, 1.0};
  std::array<double, 4> w_max{3.0, 6.0, 1.5, 1.0};
  long long seed = 12345;  // the seed typed at the console
};

struct SimulationOptions {
  std::string shifts_file;
  std::string output_folder;
  std::string title;  // free text after the title word of the control files
  std::uint64_t seed = 1;
  int first_residue = 1;  // the residues of the list that form the sequence
  int last_residue = 0;   // 0: to the end of the list
  bool carbonyl = false;  // add the two carbonyl tables
  double missing_fraction = 0.05;
  int noise_peaks = 2;  // per table
  std::array<double, N_NUCLEI> sigma{0.01, 0.1, 0.1, 0.1, 0.1};  // noise per nucleus, ppm
  double tolerance_factor = 4.0;                                  // tolerance = factor x sigma
  int anchors = 0;                                                // residues given by number
  RunSettings run;
  PeakListOptions peak_lists;  // per-peak lists beside the tables, when a format is asked for
};

// One column of a table: a nucleus of the peak's own residue (offset 0) or of the one before (-1).
struct ColumnSource {
  Nucleus nucleus = NUCLEUS_H;
  int offset = 0;
};

struct SimulatedPeak {
  std::vector<double> shift;  // ABSENT_SHIFT where the nucleus has no shift
  int residue = 0;            // true residue, 0 for a noise peak
  int spin_system = 0;
  std::string letters;  // residue types the peak may belong to
  std::string label;
};

struct SimulatedTable {
  std::string file_name;
  std::string description;
  std::vector<ColumnSource> columns;
  std::vector<double> tolerance;  // per column
  std::vector<SimulatedPeak> peaks;
  int n_missing = 0;
};

struct ConnectionRow {
  int table_a, table_b, column_a, column_b, offset_a, offset_b;
  std::string comment;
};

struct SimulatedSet {
  std::string sequence;
  std::vector<SimulatedTable> tables;
  std::vector<ConnectionRow> connections;
  std::vector<int> anchored_residues;
  int n_true_pairs = 0;           // pairs of true partner shifts that the connection rows compare
  int n_true_pairs_mismatch = 0;  // ... of which fall outside the tolerances
};

// Residue types whose CA and CB shifts (ABSENT_SHIFT when absent) an intra-residue peak may show,
// as one-letter codes: glycine, alanine, serine/threonine or the rest, with overlaps near the
// borders between them. Proline is never among them (it has no amide proton).
std::string RESIDUE_TYPES(double ca, double cb);

// The spin-system tag written in parentheses after each type letter: the number in base 36.
std::string SPIN_SYSTEM_TAG(int spin_system);

// The label "X(tag)Y(tag)..." for letters with one tag each.
std::string TAGGED_LABEL(const std::string& letters, const std::vector<std::string>& tags);

// Two shifts agree as the programs test it: squared difference below the sum of squared tolerances.
bool SHIFTS_AGREE(double a, double tolerance_a, double b, double tolerance_b);

// Builds the set from the residues of the list. False with `error` when the options cannot be met.
bool SIMULATE(const SimulationOptions& options, const std::vector<ResidueShifts>& residues, SimulatedSet& set,
              std::string& error);

// Writes every file of the set into options.output_folder (created when missing).
bool WRITE_SIMULATED_SET(const SimulationOptions& options, const SimulatedSet& set, std::string& error);

}  // namespace orvelle::tools
