/*
 * Takes a run from its control file to its output files, with one RUN object that each step fills
 * further. START_UP comes first, then BUILD_STARTING_GROUP, which needs the tables and
 * collections, then BEGIN_EVOLUTION, which sets the start time that END_RUN measures from. The
 * steps before the evolution return false with the reason in stop, while the end of the run
 * returns an exit status. RUN_GUARDED wraps a whole program and turns exceptions into such a stop.
 */
#include "run/run.hpp"

#include <algorithm>
#include <exception>
#include <new>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "common/console_line.hpp"
#include "common/output_set.hpp"
#include "common/text.hpp"
#include "run/output_names.hpp"
#include "run/reports.hpp"
#include "run/result_file.hpp"
#include "run/table_files.hpp"
#include "input/candidates.hpp"
#include "model/preassigned_peaks.hpp"
#include "input/control_file.hpp"
#include "input/sequence.hpp"
#include "model/initial_data_file.hpp"
#include "model/random_start.hpp"
#include "run/seed.hpp"
#include "run/starting_group.hpp"

namespace orvelle {

// The conditions run left to right and end at the first failure, so the parameters are checked
// before group_size is used as the number of table files, and no sequence, spectrum or connection
// file is read until the output names have passed.
bool START_UP(Program program, std::istream& console, std::ostream& out, RUN& run, Stop& stop) {
  run.program = program;
  if (!READ_CONTROL_FILE(program, console, out, run.parameters, stop) || !CHECK_RUN_PARAMETERS(run.parameters, stop) ||
      !CHECK_OUTPUT_NAMES(run.parameters, run.parameters.group_size, stop)) {
    return false;
  }
  const char* open_failure =
      program == Program::hybrid ? "Fail to open connection file: " : "Fail to open connection table file: ";
  return READ_RUN_INPUTS(open_failure, out, run, stop);
}

// The order follows what each step needs: the spectrum reader takes n_residues, the connection
// reader takes the spectrum tables, and the pre-assignment takes GROUP, which
// CREATE_RUN_COLLECTIONS has to set up first.
bool READ_RUN_INPUTS(const char* connection_open_failure, std::ostream& out, RUN& run, Stop& stop) {
  const RUN_PARAMETERS& p = run.parameters;
  if (!READ_SEQUENCE(p.sequence_file_name, out, run.sequence, run.n_residues, stop)) return false;
  if (run.n_residues == 0) {
    return stop_with_error(stop, "the sequence file " + std::string(trim_blanks(p.sequence_file_name)) +
                                     " holds no residue codes: write the protein's one-letter codes in it");
  }
  run.n_tables = std::max(p.n_tables, 0);
  run.tables = Array<SPECTRUM_TABLE>(run.n_tables);
  // Tables count from 1 and file names from 0, so table 3 is read from spectrum_file_names[2].
  for (int k = 1; k <= run.n_tables; ++k) {
    if (!READ_SPECTRUM_TABLE(k, p.spectrum_file_names[static_cast<std::size_t>(k - 1)], run.n_residues, out,
                             run.tables(k), stop)) {
      return false;
    }
  }
  if (!READ_CONNECTION_TABLE(p.connection_file_name, connection_open_failure, run.tables, run.n_residues, out, run.connections,
                             stop)) {
    return false;
  }
  CREATE_RUN_COLLECTIONS(p.group_size, p.pool_size, run.n_residues, run.n_tables, run.collections);
  BUILD_CANDIDATE_TABLES(run.sequence, run.n_residues, run.tables);
  INDEX_PEAK_OUTCOMES(run.connections, run.tables);
  // The candidate check runs second, so it sees the tables as the pre-assignment leaves them, and
  // it is skipped when that step fails.
  return APPLY_PREASSIGNED_PEAKS(run.n_residues, run.tables, run.collections.GROUP, p.group_size, out, stop) &&
         CHECK_SOME_CANDIDATE(run.n_residues, run.tables, stop);
}

bool BUILD_STARTING_GROUP(std::istream& console, std::ostream& out, RUN& run, Stop& stop, std::ostream* warnings) {
  const RUN_PARAMETERS& p = run.parameters;
  if (warnings != nullptr) REPORT_DOUBLE_PREASSIGNMENTS(run.n_residues, run.tables, *warnings);
  // Read before the group is made because a random start already draws from run.random.
  if (!READ_SEED(console, out, run.seed, run.random, stop)) return false;
  // The conditions of this chain do the work: a random start skips the file altogether, and the
  // conflict report is reached only when the file has been read and warnings is given.
  if (is_random_start(p.initial_data_file_name)) {
    write_line(out, ConsoleLine().text("Initialize the group RANDOMLY"));
    INITIALIZE_RANDOMLY(run.tables, run.n_residues, run.n_tables, p.group_size, run.random, run.collections);
  } else if (!READ_INITIAL_DATA_FILE(run.program, p.initial_data_file_name, run.tables, run.n_residues, run.n_tables,
                                     p.group_size, out, run.collections, stop)) {
    return false;
  } else if (warnings != nullptr) {
    REPORT_START_CONFLICTS(std::string(trim_blanks(p.initial_data_file_name)), run.tables, run.collections,
                           p.group_size, run.n_residues, run.n_tables, *warnings);
  }
  // Both kinds of start meet here, so their counts, hashes and ranks come from the same
  // calculation.
  EVALUATE_AND_RANK_GROUP(run.program, run.tables, run.connections, run.n_residues, run.n_tables, p.group_size,
                          run.collections);
  return true;
}

// Needs the group already evaluated, since the ranges are taken from the counts stored in its
// members.
void BEGIN_EVOLUTION(std::ostream& out, RUN& run) {
  run.start_time = ITIME();
  write_clock_line(out, "Begin the evolution at: ", run.start_time);
  write_separator(out);
  write_line(out, ConsoleLine().text("After initialization: "));
  RANGE_REPORT(out, run.collections.GROUP, run.parameters.group_size);
}

int FINISH_RUN(std::ostream& out, std::ostream& err, RUN& run) {
  FINAL_TABLE(out, run.collections, run.parameters.group_size);
  return END_RUN(out, err, run);
}

int END_RUN(std::ostream& out, std::ostream& err, RUN& run) {
  const RUN_PARAMETERS& p = run.parameters;
  // Taken before any output file is written, so the reported cost leaves out the time spent on
  // writing them.
  const TimeOfDay stop_time = ITIME();
  write_clock_line(out, "Stop at: ", stop_time);
  write_cost_line(out, run.start_time, stop_time);
  out.flush();
  // The table files and the result data file are one unit, renamed into place together once all
  // are written, the result data file last.
  std::vector<std::string> names;
  // The position in names is the slot used for writing: table file k goes to slot k - 1 and the
  // result data file to the last one. With a group of 20, these are slots 0 to 19 and slot 20.
  for (int k = 1; k <= p.group_size; ++k) names.push_back(table_file_name(p.output_tables_file_name, k));
  names.push_back(std::string(trim_blanks(p.output_data_file_name)));
  OutputSet outputs(names);
  std::string error;
  // The chain ends at the first failure, so commit is reached only when every file of the set has
  // been written.
  if (!WRITE_TABLE_FILES(outputs, run.collections.GROUP, run.collections.pareto_order, p.group_size, run.sequence,
                         run.tables, run.n_residues, run.n_tables, error) ||
      !outputs.write(names.size() - 1,
                     result_file_text(run.collections.GROUP, p.group_size, run.n_residues, run.n_tables), true,
                     error) ||
      !outputs.commit(error)) {
    err << "orvelle: " << error << '\n';
    return EXIT_OUTPUT_ERROR;
  }
  // The files are complete; a console report that could not be written (a full disk behind a
  // redirection) still makes the run fail, so that a script sees it.
  out.flush();
  if (!out) {
    err << "orvelle: cannot write the console report (standard output); the output files are written, the "
           "report is incomplete: free space where the report goes, or run again\n";
    return EXIT_OUTPUT_ERROR;
  }
  return EXIT_NORMAL;
}

// bad_alloc is caught first because it derives from std::exception; in the other order the general
// handler would take it and the advice on memory would not appear.
int RUN_GUARDED(std::ostream& out, std::ostream& err, const std::function<int()>& body) {
  std::string failure;
  try {
    return body();
  } catch (const std::bad_alloc&) {
    failure = "there is not enough memory for this run: use fewer peaks, a smaller group or fewer replicas";
  } catch (const std::exception& error) {
    failure = std::string("the run could not go on (") + error.what() + "): check the system's limits and run again";
  }
  // Sends out what the run has already printed before the stop is reported.
  out.flush();
  Stop stop;
  stop_with_error(stop, failure);
  return finish_stop(stop, out, err);
}

}  // namespace orvelle
