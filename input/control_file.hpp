#pragma once
// READ_CONTROL_FILE: the console dialogue, the control file and its echo.

#include <iosfwd>
#include <string>

#include "common/stop.hpp"
#include "input/run_parameters.hpp"

namespace orvelle {

// Asks for the control file name on `out`, reads it from `console`, reads the control file of
// `program` into `parameters` and writes the echo. False when the run must stop (`stop` says how).
bool READ_CONTROL_FILE(Program program, std::istream& console, std::ostream& out, RUN_PARAMETERS& parameters,
                       Stop& stop);

// The checks made right after the echo: the pool-size rule, then the settings that would make
// the NSGA-II collection impossible.
bool CHECK_RUN_PARAMETERS(const RUN_PARAMETERS& parameters, Stop& stop);

}  // namespace orvelle
