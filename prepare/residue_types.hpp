#pragma once
// Residue types a spin system may be, from its CA and CB shifts and the shift statistics of the
// standard residues, and the tagged labels the spectrum tables carry.

#include <optional>
#include <string>

namespace orvelle::prepare {

// Probability a type must reach (among the types of the sequence, equal priors) to be named.
inline constexpr double TYPE_PROBABILITY_THRESHOLD = 0.005;

// The one-letter codes of the types whose probability passes the threshold, most probable
// first; only types found in `sequence_codes`, never proline (no amide proton). With neither
// shift every such type. A missing CB counts as unknown; the CA alone then decides.
std::string residue_types(std::optional<double> ca, std::optional<double> cb, const std::string& sequence_codes,
                          double threshold = TYPE_PROBABILITY_THRESHOLD);

// A spin system's tag: its number in base 36 (`1`, `a`, `1b`).
std::string spin_system_tag(int number);

// Every letter followed by the tag in parentheses (`S(a)T(a)`), in alphabetical order, with the
// least probable letters dropped until the label fits `max_length` characters; `suffix` (a
// residue number that pre-assigns the peak) is appended.
std::string tagged_label(const std::string& letters_most_probable_first, const std::string& tag,
                         const std::string& suffix = "", std::size_t max_length = 100);

}  // namespace orvelle::prepare
