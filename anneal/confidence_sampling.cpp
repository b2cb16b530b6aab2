#include "anneal/confidence_sampling.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "anneal/moves.hpp"

namespace orvelle::anneal {

namespace {

enum class SamplingMove { cell, table_swap, block_swap };

// The longest stretch of residues a block swap moves.
constexpr int kMaxBlockLength = 8;

SamplingMove choose_move(float u) {
  if (u < 1.0f / 3.0f) return SamplingMove::cell;
  if (u < 2.0f / 3.0f) return SamplingMove::table_swap;
  return SamplingMove::block_swap;
}

// One cell, drawn over all cells, takes one of its n candidates or none, drawn over those n + 1
// choices; drawing its present entry proposes nothing. Both directions have the chance
// 1 / (cells x (n + 1)).
bool propose_cell(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal, RandomStream& stream) {
  const int r = draw_index(stream, context.n_residues);
  const int t = draw_index(stream, context.n_tables);
  const SPECTRUM_TABLE& table = (*context.tables)(t);
  const int n = table.n_candidates(r);
  if (n < 1) return false;
  const int k = draw_index(stream, n + 1);
  const int peak = k > n ? 0 : table.candidates(k, r);
  if (peak == state.peaks(r, t)) return false;
  return CHANGE_CELL(context, state, journal, r, t, peak);
}

// Exchanges the entries of residues x and y in tables first..last; false when a cell may not
// change or an entry is no candidate of its new residue.
bool exchange_entries(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal, int x, int y,
                      int first, int last) {
  for (int w = first; w <= last; ++w) {
    const int at_x = state.peaks(x, w);
    const int at_y = state.peaks(y, w);
    if (at_x == at_y) continue;
    if (!CHANGE_CELL(context, state, journal, x, w, at_y) || !CHANGE_CELL(context, state, journal, y, w, at_x)) {
      return false;
    }
  }
  return true;
}

// A cell (r, t) drawn over all cells that holds a peak p of which r is a candidate, and a second
// residue s drawn over p's candidate residues: r and s trade their entries in table t. Afterwards
// s holds p, and the reverse move draws (s, t) and then r from the same candidate residues of p,
// so both directions have the same chance.
bool propose_table_swap(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal,
                        RandomStream& stream) {
  const int r = draw_index(stream, context.n_residues);
  const int t = draw_index(stream, context.n_tables);
  const int p = state.peaks(r, t);
  if (p == 0 || !is_candidate(context.links, t, p, r)) return false;
  const SPECTRUM_TABLE& table = (*context.tables)(t);
  const int s = table.candidate_residues(draw_index(stream, table.n_candidate_residues(p)), p);
  return s != r && exchange_entries(context, state, journal, r, s, t, t);
}

// As the table swap, but r and s start two blocks of L residues (L drawn from 1 to
// kMaxBlockLength, running up or down the sequence from them) that trade everything they hold,
// in every table: a stretch of the assignment moves elsewhere at once. Blocks that overlap or
// leave the sequence propose nothing. The reverse move draws (s, t), r, the same L and
// direction with the same chances.
bool propose_block_swap(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal,
                        RandomStream& stream) {
  const int r = draw_index(stream, context.n_residues);
  const int t = draw_index(stream, context.n_tables);
  const int length = draw_index(stream, kMaxBlockLength);
  const int step = stream.next() < 0.5f ? 1 : -1;
  const int p = state.peaks(r, t);
  if (p == 0 || !is_candidate(context.links, t, p, r)) return false;
  const SPECTRUM_TABLE& table = (*context.tables)(t);
  const int s = table.candidate_residues(draw_index(stream, table.n_candidate_residues(p)), p);
  const int r_end = r + step * (length - 1);
  const int s_end = s + step * (length - 1);
  const auto inside = [&](int x) { return x >= 1 && x <= context.n_residues; };
  if (s == r || !inside(r_end) || !inside(s_end) || std::abs(s - r) < length) return false;
  for (int i = 0; i < length; ++i) {
    if (!exchange_entries(context, state, journal, r + step * i, s + step * i, 1, context.n_tables)) return false;
  }
  return true;
}

bool propose(SamplingMove move, const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal,
             RandomStream& stream) {
  switch (move) {
    case SamplingMove::cell:
      return propose_cell(context, state, journal, stream);
    case SamplingMove::table_swap:
      return propose_table_swap(context, state, journal, stream);
    case SamplingMove::block_swap:
      return propose_block_swap(context, state, journal, stream);
  }
  return false;
}

// One sweep of the chain: a proposal per residue and table, each kept by the Metropolis rule.
void sampling_sweep(const ANNEAL_CONTEXT& context, double temperature, ANNEAL_STATE& state, double& figure,
                    MOVE_JOURNAL& journal, RandomStream& stream) {
  const int n_proposals = context.n_residues * context.n_tables;
  for (int n = 0; n < n_proposals; ++n) {
    const SamplingMove move = choose_move(stream.next());
    BEGIN_MOVE(state, journal);
    if (!propose(move, context, state, journal, stream) || journal.changes.empty() ||
        !MOVE_KEEPS_CAPACITY(context, state, journal)) {
      UNDO_MOVE(state, journal);
      continue;
    }
    const double proposed = OBJECTIVE_FIGURE(context.objective, state.value);
    const double delta = proposed - figure;
    if (delta >= 0.0 || static_cast<double>(stream.next()) < std::exp(delta / temperature)) {
      figure = proposed;
    } else {
      UNDO_MOVE(state, journal);
    }
  }
}

// The placements other than `best_peak` of a cell with a share of at least kMinAlternativeShare,
// the most frequent first (equal counts by peak number), at most kMaxAlternatives.
std::vector<PeakShare> alternatives_of(const PlacementCounts& counts, int residue, int table, int best_peak) {
  std::vector<std::pair<long long, int>> seen;
  for (int p = 0; p <= counts.n_peaks(table); ++p) {
    const long long c = counts.count(residue, table, p);
    if (p != best_peak && c > 0) seen.emplace_back(c, p);
  }
  std::sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  std::vector<PeakShare> alternatives;
  const double n = static_cast<double>(counts.n_samples());
  for (const auto& [c, p] : seen) {
    const double share = static_cast<double>(c) / n;
    if (share < kMinAlternativeShare || static_cast<int>(alternatives.size()) == kMaxAlternatives) break;
    alternatives.push_back({p, share});
  }
  return alternatives;
}

}  // namespace

PlacementCounts::PlacementCounts(const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables)
    : n_residues_(n_residues), n_tables_(n_tables) {
  std::size_t size = 0;
  for (int t = 1; t <= n_tables; ++t) {
    n_peaks_.push_back(tables(t).n_peaks);
    offset_.push_back(size);
    size += static_cast<std::size_t>(n_residues) * static_cast<std::size_t>(tables(t).n_peaks + 1);
  }
  counts_.assign(size, 0);
}

std::size_t PlacementCounts::index(int residue, int table, int peak) const {
  const auto t = static_cast<std::size_t>(table - 1);
  return offset_[t] + static_cast<std::size_t>(residue - 1) * static_cast<std::size_t>(n_peaks_[t] + 1) +
         static_cast<std::size_t>(peak);
}

void PlacementCounts::add(const Matrix<int>& peaks) {
  for (int t = 1; t <= n_tables_; ++t) {
    for (int r = 1; r <= n_residues_; ++r) {
      const int p = peaks(r, t);
      // An entry beyond the table (only a broken start file could hold one) counts as none.
      ++counts_[index(r, t, p >= 0 && p <= n_peaks(t) ? p : 0)];
    }
  }
  ++n_samples_;
}

long long PlacementCounts::count(int residue, int table, int peak) const {
  if (peak < 0 || peak > n_peaks(table)) return 0;
  return counts_[index(residue, table, peak)];
}

PlacementCounts sample_placements(const ANNEAL_CONTEXT& context, const Matrix<int>& start,
                                  const SamplingSettings& settings) {
  PlacementCounts counts(*context.tables, context.n_residues, context.n_tables);
  if (context.n_residues < 1 || context.n_tables < 1) return counts;
  ANNEAL_STATE state;
  SET_STATE(context, start, state);
  double figure = OBJECTIVE_FIGURE(context.objective, state.value);
  MOVE_JOURNAL journal;
  RandomStream stream;
  stream.set(settings.seed);
  for (long long sweep = 0; sweep < settings.n_sweeps; ++sweep) {
    sampling_sweep(context, settings.temperature, state, figure, journal, stream);
    counts.add(state.peaks);
  }
  return counts;
}

Confidence make_confidence(const PlacementCounts& counts, const Matrix<int>& best, const SamplingSettings& settings,
                           bool calibrated) {
  Confidence c;
  c.calibrated = calibrated;
  c.sampling_sweeps = settings.n_sweeps;
  c.temperature = settings.temperature;
  c.n_residues = counts.n_residues();
  c.n_tables = counts.n_tables();
  const double n = static_cast<double>(std::max(counts.n_samples(), 1LL));
  for (int r = 1; r <= c.n_residues; ++r) {
    for (int t = 1; t <= c.n_tables; ++t) {
      ConfidenceEntry e;
      e.residue = r;
      e.table = t;
      e.best_peak = best(r, t);
      e.share = static_cast<double>(counts.count(r, t, e.best_peak)) / n;
      e.alternatives = alternatives_of(counts, r, t, e.best_peak);
      c.entries.push_back(std::move(e));
    }
  }
  return c;
}

}  // namespace orvelle::anneal
