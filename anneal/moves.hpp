#pragma once
// The anneal's moves. Each builds one proposal on a replica's state by changing cells through
// CHANGE_CELL (so the value, uses and hash follow), drawing only from the stream it is given.
// A move returns false when it found nothing to propose; the caller then undoes whatever the
// journal holds. Every move keeps the rules of the other programs' operators: only cells of
// residues with candidates that are not pre-assigned change, a peak is only placed at a residue
// it is a candidate of, and no peak becomes more used than its capacity.

#include <array>
#include <cstdint>
#include <vector>

#include "anneal/anneal_state.hpp"
#include "common/random_stream.hpp"

namespace orvelle {

enum class MoveKind {
  single_cell,       // one cell to another candidate or to none
  peak_move,         // a placed peak to another of its residues within one table
  residue_exchange,  // a peak move in one table, the two residues' entries exchanged in the others
  spin_system,       // a residue's entries in every table to a residue where all of them fit
  link_guided,       // next to a placed peak, a peak that links well with it, with its partners
  fragment,          // a run of well-linked residues to where its peaks fit, by swap or rotation
};

inline constexpr int N_MOVE_KINDS = 6;

inline constexpr std::array<const char*, N_MOVE_KINDS> MOVE_NAMES = {
    "single cell", "peak move", "residue exchange", "spin system", "link guided", "fragment"};

// Work lists a move needs, kept per replica so that no move allocates once they have grown.
struct MOVE_SCRATCH {
  std::vector<int> residues;
  std::vector<int> offsets;
  std::vector<int> fits;
  std::vector<CELL_CHANGE> planned;
  std::vector<std::uint64_t> bits;
};

// The longest run of residues a fragment move takes.
inline constexpr int MAX_FRAGMENT_LENGTH = 40;

// 1 + the integer part of u n, never above n (u n can round up to n in single precision).
inline int draw_index(RandomStream& stream, int n) { return std::min(index_from_draw(stream.next(), n), n); }

bool PROPOSE_MOVE(MoveKind kind, const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal,
                  RandomStream& stream, MOVE_SCRATCH& scratch);

bool SINGLE_CELL_MOVE(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal, RandomStream& stream);
bool PEAK_MOVE(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal, RandomStream& stream);
bool RESIDUE_EXCHANGE_MOVE(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal,
                           RandomStream& stream);
bool SPIN_SYSTEM_MOVE(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal, RandomStream& stream,
                      MOVE_SCRATCH& scratch);
bool LINK_GUIDED_MOVE(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal, RandomStream& stream,
                      MOVE_SCRATCH& scratch);
bool FRAGMENT_MOVE(const ANNEAL_CONTEXT& context, ANNEAL_STATE& state, MOVE_JOURNAL& journal, RandomStream& stream,
                   MOVE_SCRATCH& scratch);

// Where a fragment of L rows starting at row a goes when it moves to start c, by a swap with the
// rows there (the two blocks must not overlap) or by a rotation (the rows it passes over close up
// behind it): the range of rows that change, and the row whose content row x takes.
void fragment_range(int a, int L, int c, bool swap, int& first, int& last);
int fragment_source_row(int a, int L, int c, bool swap, int x);

// Whether the sequential links between residues i and i + 1 score positive: at least one good
// connection and no bad one between the entries of the two rows.
bool rows_link_well(const ANNEAL_CONTEXT& context, const ANNEAL_STATE& state, int i);

}  // namespace orvelle
