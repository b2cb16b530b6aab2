/*
 * Drives the hybrid program from start-up to its final ranking. Each step first moves the group by
 * Monte Carlo under that step's weights, then passes it to the NSGA-II stage, with a report after
 * each. Both stages work on the collections held in the one RUN, so their order matters. The
 * ranking follows the last step and precedes FINISH_RUN.
 */
#include "evolution/evolution_loop.hpp"

#include <ostream>

#include "common/console_line.hpp"
#include "evolution/monte_carlo.hpp"
#include "run/nsga_stage.hpp"
#include "run/reports.hpp"
#include "selection/elitism.hpp"
#include "selection/objective_rows.hpp"

namespace orvelle {

std::array<float, 4> step_weights(const RUN_PARAMETERS& parameters, int step) {
  std::array<float, 4> w{};
  for (std::size_t k = 0; k < 4; ++k) {
    // With w_min 1, w_max 5 and 4 steps the increment is 1: step 1 gives 2 and step 4 gives 5, so
    // the first step already lies one increment above w_min.
    const float increment = (parameters.w_max[k] - parameters.w_min[k]) / static_cast<float>(parameters.n_steps);
    w[k] = static_cast<float>(step) * increment + parameters.w_min[k];
  }
  return w;
}

namespace {

Choice hybrid_selection(RUN& run, int n_candidates, int free_step_offset) {
  return ELITISM_CHOICE(run.collections.pool_counts, run.parameters.group_size, free_step_offset, n_candidates);
}

void step_report(std::ostream& out, const RUN& run, const char* text, int step) {
  write_separator(out);
  write_line(out, ConsoleLine().text(text).integer(step));
  RANGE_REPORT(out, run.collections.GROUP, run.parameters.group_size);
}

}  // namespace

void RUN_HYBRID_EVOLUTION(std::ostream& out, RUN& run) {
  const Selection select = hybrid_selection;
  for (int step = 1; step <= run.parameters.n_steps; ++step) {
    const std::array<float, 4> w = step_weights(run.parameters, step);
    MONTE_CARLO_STAGE(run, w);
    step_report(out, run, "Finish Monte-Carlo attemps on step: ", step);
    NSGA_STAGE(run, step, select, out);
    step_report(out, run, "Finish NSGA-II attempts on step: ", step);
  }
}

// The objective row and the single score both come from the counts stored with each member, so
// these must be current when the ranking starts.
void HYBRID_FINAL_RANKING(RUN& run) {
  const int m = run.parameters.group_size;
  Matrix<float> objectives(m, 4);
  Array<float> keys(m);
  for (int i = 1; i <= m; ++i) {
    const Counts& counts = run.collections.GROUP(i).counts;
    set_objective_row(objectives, i, score_row(counts));
    keys(i) = single_score(counts);
  }
  FINAL_RANKING(objectives, keys, m, run.collections);
}

int RUN_HY_PLAN(std::istream& console, std::ostream& out, std::ostream& err) {
  return RUN_GUARDED(out, err, [&] {
    RUN run;
    Stop stop;
    // The starting group is built only if start-up succeeded; whichever of the two fails, `stop`
    // carries the reason to finish_stop, which supplies the exit status.
    if (!START_UP(Program::hybrid, console, out, run, stop) || !BUILD_STARTING_GROUP(console, out, run, stop, &err)) {
      return finish_stop(stop, out, err);
    }
    BEGIN_EVOLUTION(out, run);
    RUN_HYBRID_EVOLUTION(out, run);
    HYBRID_FINAL_RANKING(run);
    return FINISH_RUN(out, err, run);
  });
}

}  // namespace orvelle
