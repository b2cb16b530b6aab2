#pragma once
// The sequential links of an assignment: whether the shifts that two neighbouring residues' peaks
// share agree within their tolerances, and the stretch of consecutively linked residues that
// each residue sits in. A wrong placement links well to both neighbours less often than a right
// one, so wrongly placed residues sit in short stretches between breaks more often.

#include <vector>

#include "common/array.hpp"
#include "input/connection_table.hpp"
#include "input/spectrum_table.hpp"

namespace orvelle::consensus {

// good: at least one shift the two residues' peaks share agrees; bad: every compared shift
// disagrees; open: none is compared (an empty cell or an absent shift). One agreeing shift is
// enough because a right link misses the tolerance in one of its shifts about one time in
// twenty, and requiring all of them cut right stretches short more often than wrong ones.
enum class Link { good, bad, open };

// Entry i - 1 is the link between residue i and i + 1. `peaks` holds [table][residue - 1] the
// peak at every cell (0 for none); the connection rows that join cells of neighbouring residues
// are compared as the score compares them: good when the squared difference of the two shifts is
// below the sum of the squared tolerances.
std::vector<Link> sequential_links(const std::vector<std::vector<int>>& peaks, const Array<SPECTRUM_TABLE>& tables,
                                   const CONNECTION_TABLE& connections);

// Per residue (index residue - 1) the number of residues of the stretch joined by good links it
// belongs to: 1 when neither of its links is good. `links` has one entry fewer than the residues.
std::vector<int> fragment_lengths(const std::vector<Link>& links);

}  // namespace orvelle::consensus
