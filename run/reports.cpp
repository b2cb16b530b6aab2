/*
 * Prints the console reports of a run and puts the finished group into its final order.
 * FINAL_TABLE prints row i from GROUP(i) and pareto_order(i), so the two have to agree by
 * position, which FINAL_RANKING arranges by rewriting both. The ranking builds the new order in
 * next_group and copies it back, so whatever next_group held before is lost.
 */
#include "run/reports.hpp"

#include <algorithm>
#include <limits>
#include <ostream>

#include "common/console_line.hpp"
#include "common/formatted_line.hpp"
#include "selection/crowding.hpp"
#include "selection/pareto.hpp"

namespace orvelle {

void write_separator(std::ostream& out) { write_line(out, ConsoleLine().text("--------------------------")); }

void RANGE_REPORT(std::ostream& out, const Array<ASSIGNMENT>& GROUP, int group_size) {
  // The limits start reversed so that the first value added replaces both. With an empty group
  // nothing is added and the lines print these extremes.
  struct Range {
    int low = std::numeric_limits<int>::max();
    int high = std::numeric_limits<int>::min();
    void add(int v) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
  } good, bad, edges, used;
  for (int g = 1; g <= group_size; ++g) {
    const Counts& counts = GROUP(g).counts;
    good.add(counts.Ng);
    bad.add(counts.Nb);
    edges.add(counts.Ne);
    used.add(counts.Nu);
  }
  auto line = [&out](const char* text, const Range& range) {
    write_line(out, ConsoleLine().text(text).integer(range.low).text(", ").integer(range.high).text("]"));
  };
  line("number of good connections range: [", good);
  line("number of bad connections range: [", bad);
  line("number of edges range: [", edges);
  line("number of used peaks range: [", used);
}

// front_members lists the members front by front, and P counts those in the fronts already placed.
// With fronts of 3 and 2 members, the second front has P = 3, reads front_members(4) and (5), and
// fills next_group(4) and (5).
void FINAL_RANKING(const Matrix<float>& objectives, const Array<float>& keys, int group_size, RUN_COLLECTIONS& run) {
  const Fronts fronts = PARETO(objectives, 4, group_size);
  const Array<int>& front_size = fronts.size;
  const Array<int>& front_members = fronts.members;
  const int n_fronts = fronts.count;
  int P = 0;
  for (int f = 1; f <= n_fronts && group_size >= 1; ++f) {
    const int E = front_size(f);
    Array<float> key(E);
    Array<int> index(E);
    for (int j = 1; j <= E; ++j) {
      key(j) = keys(front_members(P + j));
      index(j) = j;
    }
    // Sorting carries index along with key, so index(j) becomes the place within the front of the
    // j-th smallest key: keys 0.7, 0.2, 0.5 give index 2, 3, 1.
    QSORTC(key, index, E);
    for (int j = 1; j <= E; ++j) {
      copy_assignment(run.GROUP(front_members(P + index(j))), run.next_group(P + j));
      run.pareto_order(P + j) = f;
    }
    P += E;
  }
  // Copied back only after the last front is placed: GROUP is the source for every front, and
  // writing into it earlier would overwrite members still to be read.
  for (int i = 1; i <= group_size; ++i) copy_assignment(run.next_group(i), run.GROUP(i));
}

void FINAL_TABLE(std::ostream& out, const RUN_COLLECTIONS& run, int group_size) {
  FINAL_TABLE(out, run, group_size, {}, {});
}

void FINAL_TABLE(std::ostream& out, const RUN_COLLECTIONS& run, int group_size, std::string_view extra_heading,
                 const std::vector<std::string>& extra_column) {
  // The heading alone decides whether the column is printed. When it is given, extra_column needs
  // at least group_size entries.
  const bool extra = !extra_heading.empty();
  write_line(out, ConsoleLine().text("--------- final results ------------"));
  write_line(out, ConsoleLine().text(extra ? "Ng,    Nb,    Ne,    Nu,    Pareto order,    " + std::string(extra_heading)
                                           : std::string("Ng,    Nb,    Ne,    Nu,    Pareto order")));
  // Parsed once for all rows. The values of a row must match its fields in number and order: five
  // integers, then the text for a18 when there is an extra column.
  FormatNode row_format;
  parse_format(extra ? "(i4,2x,i4,3x,i4,3x,i4,8x,i3,a18)" : "(i4,2x,i4,3x,i4,3x,i4,8x,i3)", row_format);
  for (int i = 1; i <= group_size; ++i) {
    const ASSIGNMENT& a = run.GROUP(i);
    std::vector<FormatValue> values = {
        FormatValue(static_cast<long long>(a.counts.Ng)), FormatValue(static_cast<long long>(a.counts.Nb)),
        FormatValue(static_cast<long long>(a.counts.Ne)), FormatValue(static_cast<long long>(a.counts.Nu)),
        FormatValue(static_cast<long long>(run.pareto_order(i)))};
    if (extra) values.emplace_back(extra_column[static_cast<std::size_t>(i - 1)]);
    out << format_line(row_format, values) << '\n';
  }
}

void write_clock_line(std::ostream& out, const char* text, const TimeOfDay& time) {
  write_line(out, ConsoleLine().text(text).integer(time.hour).text(":").integer(time.minute).text(":").integer(time.second));
}

void write_cost_line(std::ostream& out, const TimeOfDay& start, const TimeOfDay& stop) {
  const ElapsedTime cost = elapsed_between(start, stop);
  write_line(out, ConsoleLine()
                      .text("Cost time: ")
                      .integer(cost.hours)
                      .text(" hours ")
                      .integer(cost.minutes)
                      .text(" minutes ")
                      .integer(cost.seconds)
                      .text(" seconds."));
}

}  // namespace orvelle
