#pragma once
// RUN: everything one run of any of the three searches reads and keeps, from start-up to its end;
// the start-up, the starting group and the end of a run that they share.

#include <functional>
#include <iosfwd>
#include <string>

#include "common/array.hpp"
#include "common/clock.hpp"
#include "common/random_stream.hpp"
#include "common/stop.hpp"
#include "input/connection_table.hpp"
#include "input/run_parameters.hpp"
#include "input/spectrum_table.hpp"
#include "model/assignment.hpp"

namespace orvelle {

struct RUN {
  Program program = Program::hybrid;
  RUN_PARAMETERS parameters;
  std::string sequence;
  int n_residues = 0;
  int n_tables = 0;
  Array<SPECTRUM_TABLE> tables;
  CONNECTION_TABLE connections;
  RUN_COLLECTIONS collections;
  int seed = 0;
  RandomStream random;  // every draw of the run, seeded by the seed dialogue
  TimeOfDay start_time;
};

// The control file and its checks, the sequence, spectrum and connection files, the collections,
// the candidate tables and the pre-assigned peaks.
bool START_UP(Program program, std::istream& console, std::ostream& out, RUN& run, Stop& stop);

// The input files of run.parameters (sequence, spectrum tables, connection table), then the
// collections, the candidate tables and the pre-assigned peaks. `connection_open_failure` is the
// start of the message when the connection file cannot be opened.
bool READ_RUN_INPUTS(const char* connection_open_failure, std::ostream& out, RUN& run, Stop& stop);

// The seed dialogue and the starting group (drawn at random or read from an earlier result),
// evaluated and ranked. Two peaks pre-assigned to one residue, and entries of a result file that
// break candidacy, capacity or a pre-assignment, are reported on `warnings` (when given), which
// the run's report leaves as it is.
bool BUILD_STARTING_GROUP(std::istream& console, std::ostream& out, RUN& run, Stop& stop,
                          std::ostream* warnings = nullptr);

// Reads the clock, then prints the start line, the separator, "After initialization: " and the
// group's ranges.
void BEGIN_EVOLUTION(std::ostream& out, RUN& run);

// After the final ranking: the final table, the stop and cost lines, then the result data file
// and the table files. Returns the exit status.
int FINISH_RUN(std::ostream& out, std::ostream& err, RUN& run);

// The end of a run after its final table: the stop and cost lines, the result data file and the
// table files. Returns the exit status.
int END_RUN(std::ostream& out, std::ostream& err, RUN& run);

// Runs a whole program: what `body` returns, or, when the run fails for want of memory or a
// system resource, the console flushed and a stop line saying so (status 1).
int RUN_GUARDED(std::ostream& out, std::ostream& err, const std::function<int()>& body);

}  // namespace orvelle
