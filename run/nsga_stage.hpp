#pragma once
// The NSGA-II stage that both evolutionary programs run: per attempt a mating pool by tournaments,
// group_size new distinct individuals from crossover, mutation and additional mutation, then the
// program's own elitist selection of the next group from the group and its offspring.

#include <functional>
#include <iosfwd>

#include "run/run.hpp"
#include "selection/elitism.hpp"

namespace orvelle {

// Consecutive collection passes without a new individual after which an attempt stops collecting
// and selects from what it has.
inline constexpr long long IDLE_PASS_LIMIT = 1000000;

// The program's elitist choice among the group and the first n_candidates - group_size
// offspring, for the given free_step_offset (candidates number the group members first, the
// offspring after).
using Selection = std::function<Choice(RUN& run, int n_candidates, int free_step_offset)>;

// Fills the mating pool: the whole group in order when pool_size = group_size, else tournament
// winners, each at most once.
void FILL_MATING_POOL(RUN& run);

// Collects new individuals into offspring until group_size are stored (or the idle-pass limit
// ends the collection, with a warning on `out`).
void COLLECT_OFFSPRING(RUN& run, std::ostream& out);

void NSGA_STAGE(RUN& run, int step, const Selection& select, std::ostream& out);

}  // namespace orvelle
