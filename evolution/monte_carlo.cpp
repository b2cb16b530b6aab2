#include "evolution/monte_carlo.hpp"

#include <cmath>

#include "common/ranf.hpp"
#include "variation/delete_z_i.hpp"
#include "variation/mutation.hpp"

namespace orvelle {

float move_delta(const std::array<float, 4>& w, const ASSIGNMENT& current, const ASSIGNMENT& trial) {
  float delta = w[0] * static_cast<float>(trial.Ng - current.Ng);
  delta = delta + w[1] * static_cast<float>(current.Nb - trial.Nb);
  delta = delta + w[2] * static_cast<float>(current.Ne - trial.Ne);
  delta = delta + w[3] * static_cast<float>(trial.Nu - current.Nu);
  return delta;
}

bool metropolis_accepts(float delta, float u) { return std::exp(delta) >= u; }

void MONTE_CARLO_STAGE(RUN& run, const std::array<float, 4>& w) {
  const RUN_PARAMETERS& p = run.parameters;
  RUN_COLLECTIONS& c = run.collections;
  for (int attempt = 1; attempt <= p.n_mc_attempts; ++attempt) {
    for (int i = 1; i <= p.group_size; ++i) {
      int failed = 0;
      MUTATION(c.GROUP(i), run.tables, run.connections, run.n_residues, run.n_tables, run.connections.n_connections,
               p.null_probability, c.trial, failed);
      if (failed) continue;
      const float delta = move_delta(w, c.GROUP(i), c.trial);
      const float u = RANF();
      if (!metropolis_accepts(delta, u)) continue;
      int rejected = 0;
      DELETE_Z_I(c.trial.peaks, c.GROUP, c.offspring, 0, run.n_residues, run.n_tables, p.group_size, rejected);
      if (!rejected) copy_assignment(c.trial, c.GROUP(i));
    }
  }
}

}  // namespace orvelle
