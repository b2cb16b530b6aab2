#pragma once
// Scoring of result data files against the true assignment of a simulated input set.

#include <string>
#include <vector>

namespace orvelle::tools {

// The truth file: the true residue of every peak of every table (0 for a noise peak).
struct Truth {
  int n_residues = 0;
  int n_tables = 0;
  std::vector<std::vector<int>> residue_of_peak;  // [table - 1][peak - 1]
};

// One individual of a result data file: peaks[table - 1][residue - 1], 0 = none.
using Individual = std::vector<std::vector<int>>;

struct IndividualScore {
  int residues_with_peaks = 0;  // residues that have a true peak in at least one table
  int residues_right = 0;       // ... whose every table holds the true peak, or nothing where none exists
  int residues_empty = 0;       // ... that hold no peak in any table
  int true_peaks = 0;           // peaks that belong to a residue
  int peaks_right = 0;          // placed peaks at their true residue
  int peaks_wrong = 0;          // placed peaks elsewhere, noise peaks included
};

// Reads a truth file. False, with `error` naming the file and line, when it is malformed.
bool READ_TRUTH(const std::string& path, Truth& truth, std::string& error);

// Reads a result data file of a run on the set that `truth` describes: a title that begins with
// Output_data, then n_tables records of n_residues peak numbers per individual.
bool READ_RESULT(const std::string& path, const Truth& truth, std::vector<Individual>& individuals,
                 std::string& error);

IndividualScore SCORE_INDIVIDUAL(const Truth& truth, const Individual& individual);

// The position (0-based) of the individual with the most residues right, then the most peaks
// right, then the first; -1 when there is none.
int BEST_INDIVIDUAL(const std::vector<IndividualScore>& scores);

}  // namespace orvelle::tools
