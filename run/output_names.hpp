#pragma once
// CHECK_OUTPUT_NAMES: the result data file and the table files must not be any input file of the
// run, nor each other, so that no output overwrites what the run (or the next one) reads.

#include "common/stop.hpp"
#include "input/run_parameters.hpp"

namespace orvelle {

// Compares every output name with the control, sequence, spectrum and connection files, the
// initial data file (the result data file may replace it: it is read whole at start-up) and the
// result data file, as files: links are resolved and names that differ but reach one file clash.
// `n_table_files`: the table files the run writes (one per individual of its final group).
// False (with a stop naming both files) at the first clash.
bool CHECK_OUTPUT_NAMES(const RUN_PARAMETERS& parameters, int n_table_files, Stop& stop);

}  // namespace orvelle
