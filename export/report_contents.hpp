#pragma once
// What the report shows, filled from the consensus, the tables and the spin systems: per residue
// its class, share, strip shifts, link to the previous residue and alternatives, and every table
// row the consensus places nowhere.

#include <string>
#include <vector>

#include "consensus/consensus.hpp"
#include "export/input_set.hpp"
#include "export/report_data.hpp"
#include "spin_systems/spin_system_file.hpp"

namespace orvelle::exporting {

// A residue's strip takes its shifts from the rows placed there by their columns' atoms (`H`,
// `N`, `CA`, `CB`, `CA-1`, `CB-1`); its link to the previous residue is known where both sides
// have a CA or CB and ok where each such pair lies within 0.4 ppm. `spin_systems` may be null.
ReportData report_contents(const std::string& title, const consensus::Consensus& consensus, const InputSet& set,
                           const std::vector<std::vector<std::string>>& columns,
                           const spin_systems::SpinSystemFile* spin_systems);

}  // namespace orvelle::exporting
