#pragma once
// The report of a preparation: what every list gave, the spin systems found, the measured
// scatter and the tolerances written; and the listing of the peaks and roots left out.

#include <string>
#include <vector>

#include "prepare/input_set.hpp"
#include "spin_systems/grouping.hpp"

namespace orvelle::prepare {

// The counts, printed on the console and heading summary.txt.
std::string report_text(const std::vector<spin_systems::SpectrumInput>& spectra, const spin_systems::Grouping& grouping,
                        const InputSet& set);

// Every ambiguous root, every side-chain peak, every peak attached to no root and every peak that
// fits two roots, with its list, line and id: the rest of summary.txt.
std::string listing_text(const std::vector<spin_systems::SpectrumInput>& spectra, const spin_systems::Grouping& grouping);

}  // namespace orvelle::prepare
