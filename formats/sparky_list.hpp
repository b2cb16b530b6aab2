#pragma once
// Reader of Sparky peak lists (`.list`, as saved from the peak-list window, or a bare list of a
// label and ppm columns).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/peak_list.hpp"

namespace orvelle::formats {

// The list in `path`. With a header (`Assignment w1 ... wN` and any optional columns: `Data
// Height`, `S/N`, `Volume` with or without its fit-method word, `lw1 (hz)` ..., notes) the header
// gives the dimensions; without one, every numeric column after the label is a ppm dimension.
// A fully unassigned peak (`?-?-?` or `?`) has no assignments; an assigned one has one alternative.
PeakList read_sparky_list(const std::string& path);

// The labels of a Sparky assignment such as `Y3N-CA-H` (= `Y3N-Y3CA-Y3H`), one per component;
// `?` is an empty label. Nothing when the text does not have `dimensions` components.
std::optional<std::vector<AtomLabel>> parse_sparky_label(std::string_view label, std::size_t dimensions);

}  // namespace orvelle::formats
