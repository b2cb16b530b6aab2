/*
 * Reads an NMR-STAR entry in two stages: the raw text is first rewritten so that references to
 * save frames are quoted, then parsed, and the frames are searched for one entity sequence and for
 * the shift loops. The sequence can come from a residue loop, from a string of one-letter codes,
 * or from both, in which case they are checked against each other. Every frame with a shift loop
 * adds one shift list, whatever its category.
 */
#include "formats/nmr_star.hpp"

#include <algorithm>

#include "formats/file_text.hpp"
#include "formats/read_error.hpp"
#include "formats/residue_names.hpp"
#include "formats/star_document.hpp"

namespace orvelle::formats {
namespace {

using gemmi::cif::Block;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The end of a quoted value that opens at `start`: STAR closes a quote only before a blank or the line end.
std::size_t quoted_end(std::string_view line, std::size_t start) {
  const char quote = line[start];
  std::size_t pos = start + 1;
  while (pos < line.size()) {
    if (line[pos] == quote && (pos + 1 == line.size() || is_blank(line[pos + 1]))) return pos + 1;
    ++pos;
  }
  return line.size();
}

// Copies one line to `out` token by token, blanks included, so that only the added quotes differ
// from the input. The line must lie outside a text field, since this function sees no more than
// the line itself.
void quote_line_references(std::string_view line, std::string& out) {
  std::size_t pos = 0;
  while (pos < line.size()) {
    if (is_blank(line[pos])) {
      out += line[pos++];
      continue;
    }
    std::size_t end = pos;
    // A `#` opens a comment only where a token begins; inside a bare value such as `a#b` it is an
    // ordinary character.
    if (line[pos] == '#') {
      end = line.size();
    } else if (line[pos] == '\'' || line[pos] == '"') {
      end = quoted_end(line, pos);
    } else {
      while (end < line.size() && !is_blank(line[end])) ++end;
    }
    // Holds at least one character, because line[pos] is not blank, so front() is valid.
    const std::string_view value = line.substr(pos, end - pos);
    if (value.front() == '$') {
      // `$entity_1` becomes `'$entity_1'`. A value that has a single quote in it is wrapped in
      // double quotes instead, so that its own quote cannot end it early.
      const char quote = value.find('\'') == std::string_view::npos ? '\'' : '"';
      out += quote;
      out += value;
      out += quote;
    } else {
      out += value;
    }
    pos = end;
  }
}

// The pointer returned leads into the parsed document and is valid only as long as that lives;
// nullptr when no frame has the category.
Block* first_frame_of(std::vector<Block*>& frames, const std::string& tag_prefix, const std::string& category) {
  for (Block* frame : frames) {
    if (frame_category(*frame, tag_prefix) == category) return frame;
  }
  return nullptr;
}

// Refuses a name without a one-letter code, where the NEF reader would settle for `X`.
Residue named_residue(int number, const std::string& name, const std::string& path, int line) {
  const auto code = one_letter_code(name);
  if (!code) {
    throw ReadError(path, line, "a standard amino-acid name for residue " + std::to_string(number), name);
  }
  Residue residue;
  residue.number = number;
  residue.code = *code;
  residue.name = name;
  return residue;
}

Sequence sequence_from_comp_index(Block& entity, const std::string& path) {
  Sequence sequence;
  sequence.file = path;
  gemmi::cif::Table table = find_table(entity, "_Entity_comp_index.", {"ID", "Comp_ID"}, path);
  const int line = loop_line(entity, "_Entity_comp_index.ID");
  for (std::size_t i = 0; i < table.length(); ++i) {
    const auto row = table[static_cast<int>(i)];
    const std::string id = star_text(row[0]);
    const auto number = parse_int(id);
    if (!number) throw ReadError(path, line, "an integer in _Entity_comp_index.ID", id);
    // The first ID may be any integer, but from there on the numbers must run without gaps or
    // repeats: 5, 6, 8 fails at 8.
    if (!sequence.residues.empty() && *number != sequence.residues.back().number + 1) {
      throw ReadError(path, line,
                      "residue IDs increasing by one after " + std::to_string(sequence.residues.back().number), id);
    }
    sequence.residues.push_back(named_residue(*number, star_text(row[1]), path, line));
  }
  return sequence;
}

Sequence sequence_from_one_letter_code(const std::string& codes, const std::string& path, int line) {
  Sequence sequence;
  sequence.file = path;
  for (const char c : codes) {
    // The codes may be spread over several lines, so blanks and line ends are skipped and do not
    // count: `MK V` gives residues 1, 2 and 3.
    if (is_blank(c) || c == '\n' || c == '\r') continue;
    const int number = static_cast<int>(sequence.residues.size()) + 1;
    const auto name = three_letter_name(c);
    if (!name) {
      throw ReadError(
          path, line,
          "a standard one-letter code at residue " + std::to_string(number) + " of _Entity.Polymer_seq_one_letter_code",
          std::string(1, c));
    }
    // The code is taken back from the name rather than from `c`; this relies on one_letter_code
    // knowing each name that three_letter_name returns.
    sequence.residues.push_back(Residue{number, *one_letter_code(*name), *name, "", ""});
  }
  return sequence;
}

// The entity's two spellings of its sequence must agree residue for residue.
void check_same_residues(const Sequence& from_loop, const Sequence& from_codes, int line) {
  const auto& a = from_loop.residues;
  const auto& b = from_codes.residues;
  // Runs to the longer of the two, so a difference in length is an error too: MKV in the loop
  // against MKVL in the codes fails at residue 4. Residues are compared by place, not by number,
  // because the loop may start at a number other than 1.
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    if (i >= a.size() || i >= b.size() || a[i].code != b[i].code) {
      throw ReadError(
          from_loop.file, line,
          "_Entity.Polymer_seq_one_letter_code to match _Entity_comp_index at residue " + std::to_string(i + 1),
          i < b.size() ? std::string(1, b[i].code) : "its end");
    }
  }
}

// An entry without an entity frame, or with neither spelling of the sequence, gives an empty
// sequence and no error; read_nmr_star decides whether that is acceptable. Where both spellings
// exist the loop's is returned, since it carries the residue numbers.
Sequence read_entity_sequence(std::vector<Block*>& frames, const std::string& path) {
  Block* entity = first_frame_of(frames, "_Entity.", "entity");
  if (!entity) return Sequence{path, {}};
  const gemmi::cif::Item* item = entity->find_pair_item("_Entity.Polymer_seq_one_letter_code");
  const std::string codes = item ? star_text(item->pair[1]) : std::string();
  if (!find_loop(*entity, "_Entity_comp_index.ID")) {
    return codes.empty() ? Sequence{path, {}} : sequence_from_one_letter_code(codes, path, item->line_number);
  }
  Sequence sequence = sequence_from_comp_index(*entity, path);
  // Codes can be non-empty only if `item` was found, so reading its line number here is valid.
  if (!codes.empty())
    check_same_residues(sequence, sequence_from_one_letter_code(codes, path, item->line_number), item->line_number);
  return sequence;
}

ShiftList read_shift_loop(Block& frame, const std::string& path) {
  ShiftList list;
  list.name = frame.name;
  gemmi::cif::Table table = find_table(frame, "_Atom_chem_shift.",
                                       {"Entity_assembly_ID", "Seq_ID", "Comp_ID", "Atom_ID", "Val", "?Val_err"}, path);
  const int line = loop_line(frame, "_Atom_chem_shift.Val");
  for (std::size_t i = 0; i < table.length(); ++i) {
    const auto row = table[static_cast<int>(i)];
    const auto value = star_number(row[4], path, line, "a ppm value in _Atom_chem_shift.Val");
    // A row without a shift value adds no entry.
    if (!value) continue;
    ShiftEntry entry{star_text(row[0]), star_text(row[1]), star_text(row[2]), star_text(row[3]), *value, std::nullopt};
    if (row.has(5)) entry.uncertainty = star_number(row[5], path, line, "a number in _Atom_chem_shift.Val_err");
    list.entries.push_back(std::move(entry));
  }
  return list;
}

}  // namespace

std::string quote_frame_references(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 64);
  // A line that begins with `;` opens or closes a text field, so this state has to be carried from
  // line to line. The lines of a field are copied untouched, as a `$` there is plain text.
  bool in_text_field = false;
  for (const std::string_view line : split_lines(text)) {
    if (!line.empty() && line.front() == ';') {
      in_text_field = !in_text_field;
      out += line;
    } else if (in_text_field) {
      out += line;
    } else {
      quote_line_references(line, out);
    }
    // One line goes out for each line that came in, so the line numbers the parser reports also
    // hold for the user's file.
    out += '\n';
  }
  return out;
}

NmrStarEntry read_nmr_star(const std::string& path) {
  const std::string text = quote_frame_references(read_regular_file(path));
  gemmi::cif::Document document = parse_star_text(text, path);
  // These pointers refer to `document`, which therefore has to stay alive until the last frame is
  // read.
  std::vector<Block*> frames = save_frames(document);
  NmrStarEntry entry;
  entry.sequence = read_entity_sequence(frames, path);
  for (Block* frame : frames) {
    if (find_loop(*frame, "_Atom_chem_shift.Val")) entry.shift_lists.push_back(read_shift_loop(*frame, path));
  }
  if (entry.sequence.residues.empty() && entry.shift_lists.empty()) {
    throw ReadError(path, 0, "holds no entity sequence and no _Atom_chem_shift loop; is it an NMR-STAR 3.1 entry?");
  }
  return entry;
}

}  // namespace orvelle::formats
