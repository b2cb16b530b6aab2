#pragma once
// Reader of NMR-STAR 3.1 entries (BMRB depositions): the entity's sequence and the assigned
// chemical shifts.

#include <string>
#include <vector>

#include "formats/sequence.hpp"
#include "formats/shift_list.hpp"

namespace orvelle::formats {

struct NmrStarEntry {
  Sequence sequence;                   // of the first polymer entity; empty when the entry has none
  std::vector<ShiftList> shift_lists;  // one per `_Atom_chem_shift` loop, in the file's order
};

// The entry in `path`. The sequence comes from loop `_Entity_comp_index` (its first ID is the
// first residue number), else from `_Entity.Polymer_seq_one_letter_code` numbered from 1. A shift
// entry's sequence_code is its Seq_ID and its chain its Entity_assembly_ID.
NmrStarEntry read_nmr_star(const std::string& path);

// The text with every bare value that begins with `$` (a reference to a save frame) quoted, so
// that a CIF reader takes it as a plain value. Quoted strings, text fields and comments are kept.
std::string quote_frame_references(const std::string& text);

}  // namespace orvelle::formats
