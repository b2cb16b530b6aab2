#pragma once
// The anneal program's control file: the title word ORVELLE_ANNEAL, a free line, the block of
// file names the other programs read, a free line, then one parameter per line (a comment may
// follow each value).

#include <iosfwd>
#include <string>

#include "common/stop.hpp"
#include "input/run_parameters.hpp"

namespace orvelle {

struct ANNEAL_PARAMETERS {
  RUN_PARAMETERS files;       // the names and n_tables; the search parameters of the other programs stay unused
  float run_time = 0.0f;      // seconds; 0 when the run is measured in sweeps
  int n_sweeps = 0;           // sweeps; 0 when the run is measured in seconds
  float start_temperature = 0.0f;
  float end_temperature = 0.0f;
  int n_replicas = 0;         // 1: a plain anneal; more: replica exchange over a temperature ladder
  int n_threads = 0;          // threads the replicas share; the result does not depend on it
  int n_final = 0;            // distinct final assignments to write, best first
};

// Asks for the control file name, reads the file and writes the echo. False when the run must
// stop (`stop` says how).
bool READ_ANNEAL_CONTROL_FILE(std::istream& console, std::ostream& out, ANNEAL_PARAMETERS& parameters, Stop& stop);

// The checks made right after the echo: every parameter must make sense.
bool CHECK_ANNEAL_PARAMETERS(const ANNEAL_PARAMETERS& parameters, Stop& stop);

}  // namespace orvelle
