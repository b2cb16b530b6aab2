#pragma once
// orvelle_anneal from the control-file prompt to the last table file.

#include <iosfwd>

namespace orvelle {

// Returns the exit status.
int RUN_ANNEAL(std::istream& console, std::ostream& out, std::ostream& err);

}  // namespace orvelle
