#include "anneal/moves.hpp"

#include <algorithm>
#include <bit>

namespace orvelle {

namespace {

// The chance that a single-cell change empties a cell that holds a peak.
constexpr float NULL_SHARE = 0.25f;

// The chance that a fragment goes to a start where its ends link well, when there is one.
constexpr float JOINT_STEERING = 0.67f;

const SPECTRUM_TABLE& table_of(const ANNEAL_CONTEXT& context, int t) { return (*context.tables)(t); }

bool fits_at(const ANNEAL_CONTEXT& context, int table, int peak, int residue) {
  return peak == 0 || is_candidate(context.links, table, peak, residue);
}

template <typename T>
const T& draw_element(RandomStream& stream, const std::vector<T>& list) {
  return list[static_cast<std::size_t>(draw_index(stream, static_cast<int>(list.size())) - 1)];
}

// Exchanges what residues X and Y hold in every table where both cells may change: each entry
// goes to the other residue when it is a candidate there and the cell it leaves is emptied
// otherwise; a table where neither entry may go is left as it is.
bool exchange_rows(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal, int X, int Y) {
  for (int w = 1; w <= context.n_tables; ++w) {
    if (!is_changeable(context, X, w) || !is_changeable(context, Y, w)) continue;
    const int A = state.peaks(X, w);
    const int B = state.peaks(Y, w);
    if (A == B) continue;
    const int new_X = fits_at(context, w, B, X) ? B : 0;
    const int new_Y = fits_at(context, w, A, Y) ? A : 0;
    if (new_X == 0 && new_Y == 0) continue;
    if (!CHANGE_CELL(context, state, journal, X, w, new_X) || !CHANGE_CELL(context, state, journal, Y, w, new_Y)) {
      return false;
    }
  }
  return true;
}

// Puts peak q at (residue, table). When q's capacity is used up it is taken from one of the
// residues holding it, which receives the entry q displaces if that may stand there.
bool place_peak(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal, RandomStream& stream,
                MOVE_SCRATCH& scratch, int residue, int table, int q) {
  if (state.uses(q, table) < table_of(context, table).capacity(q)) {
    return CHANGE_CELL(context, state, journal, residue, table, q);
  }
  holders_of(state, context.n_residues, table, q, scratch.residues);
  if (scratch.residues.empty()) return false;  // capacity 0
  const int s = draw_element(stream, scratch.residues);
  if (!is_changeable(context, s, table)) return false;
  const int displaced = state.peaks(residue, table);
  return CHANGE_CELL(context, state, journal, s, table, fits_at(context, table, displaced, s) ? displaced : 0) &&
         CHANGE_CELL(context, state, journal, residue, table, q);
}

// Applies a new content for a range of rows: row x takes what row source(x) held, entry by
// entry, where both cells may change and the entry is a candidate of x; otherwise x is emptied
// (or left, when its own cell may not change). Rows that are their own source stay as they are.
// The plan is made on the matrix before the move.
template <typename Source>
bool map_rows(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal, MOVE_SCRATCH& scratch,
              int first, int last, Source source) {
  scratch.planned.clear();
  for (int x = first; x <= last; ++x) {
    const int y = source(x);
    if (y == x) continue;
    for (int w = 1; w <= context.n_tables; ++w) {
      if (!is_changeable(context, x, w)) continue;
      const int v = is_changeable(context, y, w) ? state.peaks(y, w) : 0;
      const int new_peak = fits_at(context, w, v, x) ? v : 0;
      if (new_peak != state.peaks(x, w)) scratch.planned.push_back({x, w, state.peaks(x, w), new_peak});
    }
  }
  // Every planned cell may change and its new peak is a candidate there, as the plan checked.
  for (const CELL_CHANGE& change : scratch.planned) {
    APPLY_CELL_CHANGE(context, state, journal, change.residue, change.table, change.new_peak);
  }
  return true;
}

// Whether the entries of row i and those of row j, as if j stood right after i (the links depend
// on the peaks only, not on where they stand), make at least one good connection and no bad one,
// seen from both rows' slots. The first bad connection settles it.
bool rows_join_well(const ANNEAL_CONTEXT& context, const ANNEAL_STATE& state, int i, int j) {
  const LINK_TABLES& links = context.links;
  std::uint8_t flags = 0;
  for (const NEIGHBOUR_SLOT& neighbour : links.neighbour_slots) {
    const int own_row = neighbour.ahead ? i : j;
    const int partner_row = neighbour.ahead ? j : i;
    const int p = state.peaks(own_row, neighbour.table);
    if (p == 0) continue;
    const int partner = state.peaks(partner_row, neighbour.partner_table);
    if (partner == 0) continue;
    flags |= links.link(neighbour.table)[static_cast<std::size_t>(neighbour.slot)](p, partner);
    if ((flags & LINK_BAD) != 0) return false;
  }
  return flags == LINK_GOOD;
}

// The residues 1..n whose bits are set, ascending.
void collect_residues(const std::vector<std::uint64_t>& bits, int n, std::vector<int>& residues) {
  residues.clear();
  for (std::size_t i = 0; i < bits.size(); ++i) {
    std::uint64_t word = bits[i];
    while (word != 0) {
      const int r = static_cast<int>(i) * 64 + std::countr_zero(word) + 1;
      if (r > n) return;
      residues.push_back(r);
      word &= word - 1;
    }
  }
}

void clear_bit(std::vector<std::uint64_t>& bits, int r) {
  bits[static_cast<std::size_t>(r - 1) / 64] &= ~(1ull << ((r - 1) % 64));
}

// The bits of word i that stand for residues 1..n.
std::uint64_t residue_word(const std::vector<std::uint64_t>& bits, int n, std::size_t i) {
  const std::size_t full_words = static_cast<std::size_t>(n) / 64;
  if (i < full_words) return bits[i];
  if (i > full_words) return 0;
  const int rest = n % 64;
  return rest == 0 ? 0 : bits[i] & ((1ull << rest) - 1);
}

// How many of the residues 1..n have their bit set.
int count_residues(const std::vector<std::uint64_t>& bits, int n) {
  int count = 0;
  for (std::size_t i = 0; i < bits.size(); ++i) count += std::popcount(residue_word(bits, n, i));
  return count;
}

// The k-th (from 1) of the residues 1..n whose bits are set, ascending; k at most their count.
int nth_residue(const std::vector<std::uint64_t>& bits, int n, int k) {
  for (std::size_t i = 0; i < bits.size(); ++i) {
    std::uint64_t word = residue_word(bits, n, i);
    const int in_word = std::popcount(word);
    if (k > in_word) {
      k -= in_word;
      continue;
    }
    for (int skip = 1; skip < k; ++skip) word &= word - 1;
    return static_cast<int>(i) * 64 + std::countr_zero(word) + 1;
  }
  return 0;
}

// Keeps in `fit` the starts c at which residue c + k is in `placeable`.
void and_shifted(std::vector<std::uint64_t>& fit, const std::uint64_t* placeable, int k) {
  const std::size_t words = fit.size();
  const std::size_t skip = static_cast<std::size_t>(k) / 64;
  const int shift = k % 64;
  for (std::size_t i = 0; i < words; ++i) {
    const std::size_t source = i + skip;
    std::uint64_t shifted = source < words ? placeable[source] >> shift : 0;
    if (shift != 0 && source + 1 < words) shifted |= placeable[source + 1] << (64 - shift);
    fit[i] &= shifted;
  }
}

bool row_has_movable_peak(const ANNEAL_CONTEXT& context, const ANNEAL_STATE& state, int r) {
  for (int w = 1; w <= context.n_tables; ++w) {
    if (state.peaks(r, w) != 0 && is_changeable(context, r, w)) return true;
  }
  return false;
}

}  // namespace

bool rows_link_well(const ANNEAL_CONTEXT& context, const ANNEAL_STATE& state, int i) {
  return rows_join_well(context, state, i, i + 1);
}

bool SINGLE_CELL_MOVE(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal, RandomStream& stream) {
  const int r = draw_index(stream, context.n_residues);
  const int t = draw_index(stream, context.n_tables);
  if (!is_changeable(context, r, t)) return false;
  const SPECTRUM_TABLE& table = table_of(context, t);
  const int old_peak = state.peaks(r, t);
  int new_peak = 0;
  if (old_peak == 0 || !(stream.next() < NULL_SHARE)) {
    new_peak = table.candidates(draw_index(stream, table.n_candidates(r)), r);
    if (new_peak == old_peak || state.uses(new_peak, t) >= table.capacity(new_peak)) return false;
  }
  return CHANGE_CELL(context, state, journal, r, t, new_peak);
}

namespace {

// The peak move of one table: the peak G at a random residue F goes to another of its candidate
// residues V; the peak H found at V goes back to F when F is one of its candidates, else it
// leaves the assignment.
bool peak_move_in_table(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal,
                        RandomStream& stream, int t, int& F, int& V) {
  const SPECTRUM_TABLE& table = table_of(context, t);
  F = draw_index(stream, context.n_residues);
  const int G = state.peaks(F, t);
  if (G == 0 || !is_changeable(context, F, t) || table.n_candidate_residues(G) < 2) return false;
  V = table.candidate_residues(draw_index(stream, table.n_candidate_residues(G)), G);
  if (V == F || !is_changeable(context, V, t)) return false;
  const int H = state.peaks(V, t);
  if (H == G) return false;
  return CHANGE_CELL(context, state, journal, F, t, fits_at(context, t, H, F) ? H : 0) &&
         CHANGE_CELL(context, state, journal, V, t, G);
}

}  // namespace

bool PEAK_MOVE(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal, RandomStream& stream) {
  int F = 0, V = 0;
  return peak_move_in_table(context, state, journal, stream, draw_index(stream, context.n_tables), F, V);
}

bool RESIDUE_EXCHANGE_MOVE(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal,
                           RandomStream& stream) {
  const int t1 = draw_index(stream, context.n_tables);
  int F = 0, V = 0;
  if (!peak_move_in_table(context, state, journal, stream, t1, F, V)) return false;
  for (int w = 1; w <= context.n_tables; ++w) {
    if (w == t1 || !is_changeable(context, F, w) || !is_changeable(context, V, w)) continue;
    const int Q = state.peaks(F, w);
    const int P = state.peaks(V, w);
    if (P == Q) continue;
    const int new_F = fits_at(context, w, P, F) ? P : 0;
    const int new_V = fits_at(context, w, Q, V) ? Q : 0;
    if (new_F == 0 && new_V == 0) continue;
    if (!CHANGE_CELL(context, state, journal, F, w, new_F) || !CHANGE_CELL(context, state, journal, V, w, new_V)) {
      return false;
    }
  }
  return true;
}

bool SPIN_SYSTEM_MOVE(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal, RandomStream& stream,
                      MOVE_SCRATCH& scratch) {
  const int n = context.n_residues;
  const int F = draw_index(stream, n);
  if (!row_has_movable_peak(context, state, F)) return false;
  // The residues where every movable entry of F may stand.
  std::vector<std::uint64_t>& fit = scratch.bits;
  fit.assign(static_cast<std::size_t>(context.links.n_words), ~0ull);
  for (int w = 1; w <= context.n_tables; ++w) {
    const int Q = state.peaks(F, w);
    if (Q == 0 || !is_changeable(context, F, w)) continue;
    const std::uint64_t* placeable = placeable_residues(context.links, w, Q);
    for (std::size_t i = 0; i < fit.size(); ++i) fit[i] &= placeable[i];
  }
  // The targets are the residues of `fit` other than F; one is drawn as from their ascending list.
  clear_bit(fit, F);
  const int n_targets = count_residues(fit, n);
  if (n_targets == 0) return false;
  const int V = nth_residue(fit, n, draw_index(stream, n_targets));
  return exchange_rows(context, state, journal, F, V);
}

bool LINK_GUIDED_MOVE(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal, RandomStream& stream,
                      MOVE_SCRATCH& scratch) {
  const int r = draw_index(stream, context.n_residues);
  const int t = draw_index(stream, context.n_tables);
  const int p = state.peaks(r, t);
  if (p == 0) return false;
  const std::vector<PARTNER_SLOT>& slots = context.links.slots(t);
  if (slots.empty()) return false;
  const int k = draw_index(stream, static_cast<int>(slots.size())) - 1;
  const int u = slots[static_cast<std::size_t>(k)].table;
  const int d = slots[static_cast<std::size_t>(k)].difference;
  const int r2 = r + d;
  if (r2 < 1 || r2 > context.n_residues || !is_changeable(context, r2, u)) return false;
  const std::vector<int>& partners = context.links.good_partners(t)[static_cast<std::size_t>(k)][static_cast<std::size_t>(p - 1)];
  if (partners.empty()) return false;
  const int q = draw_element(stream, partners);
  if (state.peaks(r2, u) == q || !is_candidate(context.links, u, q, r2)) return false;
  if (d == 0) return place_peak(context, state, journal, stream, scratch, r2, u, q);
  if (state.uses(q, u) >= 1) {
    // q stands elsewhere with its spin system: bring that whole residue next to p.
    holders_of(state, context.n_residues, u, q, scratch.residues);
    const int s = draw_element(stream, scratch.residues);
    if (s == r || !is_changeable(context, s, u)) return false;
    return exchange_rows(context, state, journal, s, r2);
  }
  if (table_of(context, u).capacity(q) < 1) return false;
  if (!CHANGE_CELL(context, state, journal, r2, u, q)) return false;
  // q was not placed: give it, in every other table, a partner that agrees with it.
  for (int w = 1; w <= context.n_tables; ++w) {
    if (w == u || !is_changeable(context, r2, w)) continue;
    const int k0 = slot_index(context.links, u, w, 0);
    if (k0 < 0) continue;
    const std::vector<int>& mates = context.links.good_partners(u)[static_cast<std::size_t>(k0)][static_cast<std::size_t>(q - 1)];
    if (mates.empty()) continue;
    const int mate = draw_element(stream, mates);
    if (state.peaks(r2, w) == mate || !is_candidate(context.links, w, mate, r2)) continue;
    if (!place_peak(context, state, journal, stream, scratch, r2, w, mate)) return false;
  }
  return true;
}

bool FRAGMENT_MOVE(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal, RandomStream& stream,
                   MOVE_SCRATCH& scratch) {
  const int n = context.n_residues;
  const int s = draw_index(stream, n);
  if (!row_has_movable_peak(context, state, s)) return false;
  int a = s, b = s;
  while (b < n && b - a + 1 < MAX_FRAGMENT_LENGTH && rows_link_well(context, state, b)) ++b;
  while (a > 1 && b - a + 1 < MAX_FRAGMENT_LENGTH && rows_link_well(context, state, a - 1)) --a;
  const int L = b - a + 1;
  if (L < 2 || L >= n) return false;
  // The fragment's movable entries as (offset in the fragment, table, peak).
  std::vector<int>& entries = scratch.offsets;
  entries.clear();
  for (int k = 0; k < L; ++k) {
    for (int w = 1; w <= context.n_tables; ++w) {
      const int v = state.peaks(a + k, w);
      if (v != 0 && is_changeable(context, a + k, w)) entries.insert(entries.end(), {k, w, v});
    }
  }
  const int n_entries = static_cast<int>(entries.size()) / 3;
  // The starts where every one of them is a candidate.
  std::vector<int>& best_starts = scratch.fits;
  std::vector<int>& best_joined = scratch.residues;
  std::vector<std::uint64_t>& all_fit = scratch.bits;
  all_fit.assign(static_cast<std::size_t>(context.links.n_words), ~0ull);
  for (std::size_t e = 0; e < entries.size(); e += 3) {
    and_shifted(all_fit, placeable_residues(context.links, entries[e + 1], entries[e + 2]), entries[e]);
  }
  collect_residues(all_fit, n - L + 1, best_starts);
  best_starts.erase(std::remove(best_starts.begin(), best_starts.end(), a), best_starts.end());
  if (n_entries == 0 || best_starts.empty()) return false;
  // Among them, the ones where the fragment's ends link well with the residues around it: the
  // fragment goes to one of those most of the time.
  best_joined.clear();
  int best_joints = 0;
  for (const int c : best_starts) {
    const int joints = (c > 1 && rows_join_well(context, state, c - 1, a) ? 1 : 0) +
                       (c + L <= n && rows_join_well(context, state, b, c + L) ? 1 : 0);
    if (joints > best_joints) {
      best_joints = joints;
      best_joined.clear();
    }
    if (joints == best_joints) best_joined.push_back(c);
  }
  const bool steer = best_joints > 0 && stream.next() < JOINT_STEERING;
  const int c = draw_element(stream, steer ? best_joined : best_starts);
  const bool overlap = c < a + L && a < c + L;
  const bool swap = !overlap && stream.next() < 0.5f;
  int first = 0, last = 0;
  fragment_range(a, L, c, swap, first, last);
  return map_rows(context, state, journal, scratch, first, last,
                  [&](int x) { return fragment_source_row(a, L, c, swap, x); });
}

void fragment_range(int a, int L, int c, bool swap, int& first, int& last) {
  if (swap) {
    first = std::min(a, c);
    last = std::max(a, c) + L - 1;
  } else if (c > a) {
    first = a;
    last = c + L - 1;
  } else {
    first = c;
    last = a + L - 1;
  }
}

int fragment_source_row(int a, int L, int c, bool swap, int x) {
  if (x >= c && x < c + L) return a + (x - c);  // the fragment's new place
  if (swap) return x >= a && x < a + L ? c + (x - a) : x;
  // Rotation: the rows the fragment passes over close up behind it.
  return c > a ? x + L : x - L;
}

bool PROPOSE_MOVE(MoveKind kind, const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal,
                  RandomStream& stream, MOVE_SCRATCH& scratch) {
  if (context.n_residues < 1 || context.n_tables < 1) return false;
  switch (kind) {
    case MoveKind::single_cell: return SINGLE_CELL_MOVE(context, state, journal, stream);
    case MoveKind::peak_move: return PEAK_MOVE(context, state, journal, stream);
    case MoveKind::residue_exchange: return RESIDUE_EXCHANGE_MOVE(context, state, journal, stream);
    case MoveKind::spin_system: return SPIN_SYSTEM_MOVE(context, state, journal, stream, scratch);
    case MoveKind::link_guided: return LINK_GUIDED_MOVE(context, state, journal, stream, scratch);
    case MoveKind::fragment: return FRAGMENT_MOVE(context, state, journal, stream, scratch);
  }
  return false;
}

}  // namespace orvelle
