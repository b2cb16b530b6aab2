#pragma once
// The console reports of the evolution and the final ordering of the group.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.hpp"
#include "common/matrix.hpp"
#include "model/assignment.hpp"

namespace orvelle {

void write_separator(std::ostream& out);

// The four range lines: smallest and largest Ng, Nb, Ne, Nu over GROUP(1..group_size).
void RANGE_REPORT(std::ostream& out, const Array<ASSIGNMENT>& GROUP, int group_size);

// Orders the group by the fronts of `objectives` (one row per member) and, within each front, by
// ascending `keys`; rewrites GROUP and pareto_order in that order.
void FINAL_RANKING(const Matrix<float>& objectives, const Array<float>& keys, int group_size, RUN_COLLECTIONS& run);

// The final header and one row per member: Ng, Nb, Ne, Nu and the Pareto order.
void FINAL_TABLE(std::ostream& out, const RUN_COLLECTIONS& run, int group_size);

// The final table with one more column: `extra_heading` after the Pareto order in the heading, and
// extra_column[i - 1], right-aligned in 18 characters, at the end of row i.
void FINAL_TABLE(std::ostream& out, const RUN_COLLECTIONS& run, int group_size, std::string_view extra_heading,
                 const std::vector<std::string>& extra_column);

void write_clock_line(std::ostream& out, const char* text, const TimeOfDay& time);
void write_cost_line(std::ostream& out, const TimeOfDay& start, const TimeOfDay& stop);

}  // namespace orvelle
