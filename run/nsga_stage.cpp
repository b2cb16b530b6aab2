/*
 * Carries out one evolution step, made of one or more attempts. Each attempt fills a mating pool
 * by tournament, breeds offspring until there are as many as the group has members or progress
 * stalls, and lets the caller's selection choose the next group from both. Candidates share one
 * numbering: 1 to group_size is the group, and the offspring follow. The counts, the hashes and
 * n_offspring have to stay in step with that numbering, and the order of random draws determines
 * the result.
 */
#include "run/nsga_stage.hpp"

#include <ostream>
#include <utility>
#include <vector>

#include "common/console_line.hpp"
#include "common/random_stream.hpp"
#include "variation/additional_mutation.hpp"
#include "variation/crossover.hpp"
#include "variation/delete_z_i.hpp"
#include "variation/mutation.hpp"

namespace orvelle {

namespace {

void set_pool_counts(RUN_COLLECTIONS& c, int group_size) {
  // Clears the counts left by the previous attempt's offspring, since a later attempt may collect
  // fewer.
  c.pool_counts.fill(Counts{});
  for (int i = 1; i <= group_size; ++i) c.pool_counts(i) = c.GROUP(i).counts;
}

// The lower Pareto order wins, then the larger crowding distance; on a full tie the first one
// drawn wins.
int tournament_winner(const RUN_COLLECTIONS& c, int c1, int c2) {
  if (c.pareto_order(c2) < c.pareto_order(c1)) return c2;
  if (c.pareto_order(c1) < c.pareto_order(c2)) return c1;
  return c.crowding_distance(c2) > c.crowding_distance(c1) ? c2 : c1;
}

// Draws a second position below n that differs from the first.
int pick_other(int first, int n, RandomStream& random) {
  // Needs n of at least 2: with a single position the redraw below would never end.
  int second = random_index(random, n);
  while (second == first) second = random_index(random, n);
  return second;
}

// The hashes of the group and of the offspring stored so far, for the duplicate test.
struct CollectionHashes {
  HASH_COUNTS group, offspring;
};

// Offers a new individual to the offspring: unless DELETE_Z_I refuses it, it is moved into the
// next place of the offspring (the record it came from is refilled by the next operator call).
void offer(RUN& run, ASSIGNMENT& candidate, CollectionHashes& hashes) {
  RUN_COLLECTIONS& c = run.collections;
  const int group_size = run.parameters.group_size;
  // Callers offer only while n_offspring is below group_size, so the next place exists.
  if (DELETE_Z_I(candidate, c.GROUP, hashes.group, c.offspring, hashes.offspring, c.n_offspring, run.n_residues,
                 run.n_tables, group_size)) {
    return;
  }
  // The hash is recorded before the swap, because afterwards candidate holds the record that lay
  // in the offspring place.
  hashes.offspring.add(candidate.hash);
  ++c.n_offspring;
  std::swap(candidate, c.offspring(c.n_offspring));
  c.pool_counts(group_size + c.n_offspring) = c.offspring(c.n_offspring).counts;
}

// A matrix whose hash is not 0 places some peak; only a zero hash needs a look at the entries.
bool places_any_peak(const ASSIGNMENT& individual, int n_tables) {
  if (n_tables < 1) return false;
  if (individual.hash != 0) return true;
  for (const int v : individual.peaks.values()) {
    if (v != 0) return true;
  }
  return false;
}

// May add no, one or two offspring. The rate test is drawn first, and every early return simply
// leaves this pass without a crossover.
void crossover_pass(RUN& run, CollectionHashes& hashes) {
  const RUN_PARAMETERS& p = run.parameters;
  RUN_COLLECTIONS& c = run.collections;
  if (!probability_test(run.random, p.crossover_rate)) return;
  // With a pool of one the two parents could never differ.
  if (p.pool_size < 2) return;
  // These are positions in the mating pool, which in turn holds group indices; hence the double
  // lookup below.
  const int p1 = random_index(run.random, p.pool_size);
  const int p2 = pick_other(p1, p.pool_size, run.random);
  const ASSIGNMENT& A = c.GROUP(c.mating_pool(p1));
  const ASSIGNMENT& B = c.GROUP(c.mating_pool(p2));
  // Equal hashes alone do not prove equal matrices, so the peaks are compared too; the hash test
  // comes first because it is cheap. Crossing two identical parents is skipped.
  if (run.n_tables < 1 || (A.hash == B.hash && same_peaks(A, B))) return;
  if (!CROSSOVER(A, B, run.tables, run.connections, run.n_residues, run.n_tables, run.random, c.child_pair)) return;
  for (ASSIGNMENT& child : c.child_pair) {
    // The first child may take the last free place; the second is then dropped.
    if (c.n_offspring == p.group_size) return;
    offer(run, child, hashes);
  }
}

void mutation_pass(RUN& run, CollectionHashes& hashes) {
  const RUN_PARAMETERS& p = run.parameters;
  RUN_COLLECTIONS& c = run.collections;
  if (!probability_test(run.random, p.mutation_rate)) return;
  const int position = random_index(run.random, p.pool_size);
  // The mutant is written to c.trial, so the parent in the group stays unchanged. It is offered
  // only if the operator reports success.
  if (MUTATION(c.GROUP(c.mating_pool(position)), run.tables, run.connections, run.n_residues, run.n_tables,
               p.null_probability, run.random, c.trial)) {
    offer(run, c.trial, hashes);
  }
}

void additional_mutation_pass(RUN& run, CollectionHashes& hashes) {
  const RUN_PARAMETERS& p = run.parameters;
  RUN_COLLECTIONS& c = run.collections;
  if (!probability_test(run.random, p.add_mutation_rate)) return;
  const ASSIGNMENT& parent = c.GROUP(c.mating_pool(random_index(run.random, p.pool_size)));
  // A parent without any placed peak is skipped, though its random draw has been used by then.
  if (!places_any_peak(parent, run.n_tables)) return;
  const bool made =
      run.random.next() < 0.5f
          ? MUTATION_AD_1(parent, run.tables, run.connections, run.n_residues, run.n_tables, run.random, c.trial)
          : MUTATION_AD_2(parent, run.tables, run.connections, run.n_residues, run.n_tables, run.random, c.trial);
  if (made) offer(run, c.trial, hashes);
}

}  // namespace

// Fills the pool with distinct group indices, the winners of random tournaments. The loop needs
// pool_size below group_size, as a winner already in the pool does not count again.
void FILL_MATING_POOL(RUN& run) {
  const RUN_PARAMETERS& p = run.parameters;
  RUN_COLLECTIONS& c = run.collections;
  // Not just a shortcut: a member worse than all others never wins a tournament, so a pool as
  // large as the group could not be filled by the loop below.
  if (p.pool_size == p.group_size) {
    for (int j = 1; j <= p.pool_size; ++j) c.mating_pool(j) = j;
    return;
  }
  c.mating_pool.fill(0);
  // One element more than the group, because group indices start at 1.
  std::vector<char> in_pool(static_cast<std::size_t>(p.group_size) + 1, 0);
  int n = 0;
  while (n < p.pool_size) {
    const int c1 = random_index(run.random, p.group_size);
    const int c2 = pick_other(c1, p.group_size, run.random);
    const int winner = tournament_winner(c, c1, c2);
    char& chosen_before = in_pool[static_cast<std::size_t>(winner)];
    if (!chosen_before) {
      chosen_before = 1;
      c.mating_pool(++n) = winner;
    }
  }
}

void COLLECT_OFFSPRING(RUN& run, std::ostream& out) {
  const int group_size = run.parameters.group_size;
  RUN_COLLECTIONS& c = run.collections;
  c.n_offspring = 0;
  if (group_size < 1) return;
  CollectionHashes hashes;
  // The group does not change while offspring are collected, so its hashes are entered once; those
  // of the offspring grow with each accepted individual.
  hashes.group.reset(group_size);
  for (int g = 1; g <= group_size; ++g) hashes.group.add(c.GROUP(g).hash);
  hashes.offspring.reset(group_size);
  long long idle_passes = 0;
  // A pass tries the three operators in turn, and the checks between them keep the offspring from
  // exceeding group_size.
  while (c.n_offspring < group_size) {
    const int before = c.n_offspring;
    crossover_pass(run, hashes);
    if (c.n_offspring == group_size) break;
    mutation_pass(run, hashes);
    if (c.n_offspring == group_size) break;
    additional_mutation_pass(run, hashes);
    // Counts passes in a row without gain; one accepted individual sets it back to 0. The limit
    // ends the search when the operators yield only refused individuals, as they may once the
    // group has converged.
    idle_passes = c.n_offspring == before ? idle_passes + 1 : 0;
    if (idle_passes >= IDLE_PASS_LIMIT) {
      write_line(out, ConsoleLine()
                          .text("Warning: no new distinct individual in ")
                          .integer(IDLE_PASS_LIMIT)
                          .text(" passes; this attempt selects from the group and its")
                          .integer(c.n_offspring)
                          .text("offspring"));
      return;
    }
  }
}

void NSGA_STAGE(RUN& run, int step, const Selection& select, std::ostream& out) {
  const RUN_PARAMETERS& p = run.parameters;
  RUN_COLLECTIONS& c = run.collections;
  for (int attempt = 1; attempt <= p.n_nsga_attempts; ++attempt) {
    set_pool_counts(c, p.group_size);
    FILL_MATING_POOL(run);
    COLLECT_OFFSPRING(run, out);
    // Only the offspring really collected are counted, so a stalled attempt selects from a smaller
    // pool. The last argument is negative during the free steps.
    Choice choice = select(run, p.group_size + c.n_offspring, step - p.n_free_steps);
    // The next attempt's tournaments look these up by group index, so entry i has to describe the
    // individual that becomes GROUP(i).
    c.pareto_order = std::move(choice.pareto_order);
    c.crowding_distance = std::move(choice.crowding_distance);
    // The chosen candidates become the group; nothing else reads the records they leave.
    for (int i = 1; i <= p.group_size; ++i) {
      // With a group of 100, k = 30 is group member 30 and k = 130 is offspring 30. The chosen
      // numbers must be distinct: a second swap of the same k would fetch the old record left
      // there by the first.
      const int k = choice.chosen(i);
      std::swap(c.next_group(i), k <= p.group_size ? c.GROUP(k) : c.offspring(k - p.group_size));
    }
    // The new group is built apart and exchanged only when complete, because a record placed
    // directly into GROUP could displace a parent that is still to be chosen.
    std::swap(c.GROUP, c.next_group);
  }
}

}  // namespace orvelle
