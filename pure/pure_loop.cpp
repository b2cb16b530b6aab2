/*
 * Runs the pure program from start-up to the final ranking. Each step computes a lucky ratio,
 * which peaks near the middle of the run, and hands it to the shared NSGA stage inside a selection
 * function. The run object carries the group, the parameters and the random stream through all
 * phases, so these must run in the order RUN_PLAN gives.
 */
#include "pure/pure_loop.hpp"

#include <cmath>
#include <ostream>

#include "common/console_line.hpp"
#include "pure/pure_elitism.hpp"
#include "run/nsga_stage.hpp"
#include "run/reports.hpp"
#include "selection/objective_rows.hpp"

namespace orvelle {

// A bell curve around step h - 2. With 100 steps, step 48 has g = 0 and ratio 1; at g = 10 the
// ratio is about 0.000045, and at g = 11 it falls below the limit and becomes 0. Luck therefore
// plays a part only in steps 38 to 58.
float LUCKY_RATIO(int step, int n_steps) {
  const int h = n_steps / 2;
  const int g = step - h + 2;
  // Squared in 64 bits: far from the middle of a very long run (|g| > 46340) a 32-bit square
  // would overflow; the ratio there is 0 like everywhere beyond |g| = 11.
  const float ratio = std::exp(static_cast<float>(static_cast<long long>(g) * g) / -10.0f);
  return ratio < 0.00001f ? 0.0f : ratio;
}

void RUN_PURE_EVOLUTION(std::ostream& out, RUN& run) {
  for (int step = 1; step <= run.parameters.n_steps; ++step) {
    const float lucky_ratio = LUCKY_RATIO(step, run.parameters.n_steps);
    // The stage calls this once per attempt, so all attempts of a step share the ratio but draw
    // fresh random numbers.
    const Selection select = [lucky_ratio](RUN& r, int n_candidates, int free_step_offset) {
      return PURE_ELITISM_CHOICE(r.collections.pool_counts, r.parameters.group_size, free_step_offset, lucky_ratio,
                                 n_candidates, r.random);
    };
    NSGA_STAGE(run, step, select, out);
    write_separator(out);
    write_line(out, ConsoleLine().text("Finish step: ").integer(step));
    write_line(out, ConsoleLine().text("Lucky ratio is: ").real(lucky_ratio));
    RANGE_REPORT(out, run.collections.GROUP, run.parameters.group_size);
  }
}

// Row i and key i both describe GROUP(i), so the two must be filled together.
void PURE_FINAL_RANKING(RUN& run) {
  const int m = run.parameters.group_size;
  Matrix<float> objectives(m, 4);
  Array<float> keys(m);
  for (int i = 1; i <= m; ++i) {
    const Counts& counts = run.collections.GROUP(i).counts;
    set_objective_row(objectives, i, pure_final_row(counts));
    keys(i) = static_cast<float>(counts.Nb);
  }
  FINAL_RANKING(objectives, keys, m, run.collections);
}

int RUN_PLAN(std::istream& console, std::ostream& out, std::ostream& err) {
  return RUN_GUARDED(out, err, [&] {
    RUN run;
    Stop stop;
    // The short circuit matters: the starting group is built only if start-up succeeded, and
    // whichever of the two fails leaves its reason in stop.
    if (!START_UP(Program::pure, console, out, run, stop) || !BUILD_STARTING_GROUP(console, out, run, stop, &err)) {
      return finish_stop(stop, out, err);
    }
    BEGIN_EVOLUTION(out, run);
    RUN_PURE_EVOLUTION(out, run);
    PURE_FINAL_RANKING(run);
    return FINISH_RUN(out, err, run);
  });
}

}  // namespace orvelle
