#pragma once
// Readers of the protein sequence from the files spectroscopists keep it in: FASTA, plain
// one-letter text, XEASY `.seq`, a NEF molecular system and an NMR-STAR entity.

#include <string>

#include "formats/nef.hpp"
#include "formats/sequence.hpp"

namespace orvelle::formats {

// The first record of a FASTA file, numbered from `first_number`.
Sequence read_fasta(const std::string& path, int first_number = 1);

// One-letter codes, any case; blanks and line ends are ignored, anything else is an error that
// names its line and column.
Sequence read_one_letter_text(const std::string& path, int first_number = 1);

// XEASY / CYANA `.seq`: one three-letter name per line, optionally with its number (`MET 12` or
// `MET A12`); a line without a number follows the one before (the first is `first_number`).
// CYANA's four-letter variants of a standard residue (`CYSS`, `HIST`, `ASP-`) read as that residue.
Sequence read_xeasy_seq(const std::string& path, int first_number = 1);

// The residues of one chain of a NEF molecular system (the first chain when `chain_code` is
// empty). Every residue must be a standard amino acid with an integer sequence code, numbers
// increasing by one.
Sequence nef_chain_sequence(const NefProject& project, const std::string& chain_code = "");

// The sequence of any of the above, told by the extension (`.fasta`/`.fa`, `.seq`, `.nef`,
// `.str`/`.nmrstar`) or, for other names, by a first `>` (FASTA) or plain one-letter text.
// `first_number` numbers the formats that carry no numbers.
Sequence read_sequence_file(const std::string& path, int first_number = 1);

}  // namespace orvelle::formats
