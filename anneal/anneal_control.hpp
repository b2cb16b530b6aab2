#pragma once
// The anneal program's control file: the title word ORVELLE_ANNEAL, a free line, the block of
// file names the other programs read, a free line, then one parameter per line (a comment may
// follow each value). The objective comes last and may be left out (the score is then used);
// the likelihood objective takes its residue-type weight and the CA and CB columns of every
// table on the lines after it. One more line may follow the objective block: the number of
// sweeps of the confidence sampling after the cooling (0: none).

#include <iosfwd>
#include <string>
#include <vector>

#include "anneal/objective.hpp"
#include "common/stop.hpp"
#include "input/run_parameters.hpp"

namespace orvelle {

// Sweeps of the confidence sampling when the control file does not give them.
inline constexpr int kDefaultConfidenceSweeps = 32000;

struct ANNEAL_PARAMETERS {
  RUN_PARAMETERS files;       // the names and n_tables; the search parameters of the other programs stay unused
  float run_time = 0.0f;      // seconds; 0 when the run is measured in sweeps
  int n_sweeps = 0;           // sweeps; 0 when the run is measured in seconds
  float start_temperature = 0.0f;
  float end_temperature = 0.0f;
  int n_replicas = 0;         // 1: a plain anneal; more: replica exchange over a temperature ladder
  int n_threads = 0;          // threads the replicas share; the result does not depend on it
  int n_final = 0;            // distinct final assignments to write, best first
  std::string objective_word = "score";  // as read: "score" or "likelihood"
  ObjectiveKind objective = ObjectiveKind::score;
  float type_weight = 0.0f;   // likelihood: weight of the residue-type term
  std::vector<int> ca_column, cb_column;  // likelihood: per table (index t - 1), 0 for none
  int confidence_sweeps = kDefaultConfidenceSweeps;  // 0: no sampling and no confidence file
  bool confidence_sweeps_given = false;  // the control file has the line (the echo shows it then)
};

// The likelihood settings of the parameters.
LIKELIHOOD_SETTINGS likelihood_settings(const ANNEAL_PARAMETERS& parameters);

// Asks for the control file name, reads the file and writes the echo. False when the run must
// stop (`stop` says how).
bool READ_ANNEAL_CONTROL_FILE(std::istream& console, std::ostream& out, ANNEAL_PARAMETERS& parameters, Stop& stop);

// The checks made right after the echo: every parameter must make sense.
bool CHECK_ANNEAL_PARAMETERS(const ANNEAL_PARAMETERS& parameters, Stop& stop);

// The check made once the tables are read: the CA and CB columns must exist in their tables.
bool CHECK_TYPE_COLUMNS(const ANNEAL_PARAMETERS& parameters, const Array<SPECTRUM_TABLE>& tables, Stop& stop);

}  // namespace orvelle
