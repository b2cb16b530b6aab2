#pragma once
// STAR files (NEF, NMR-STAR) read through gemmi's CIF reader, with its errors turned into
// ReadErrors, and the frame, loop and value access the STAR readers share.

#include <gemmi/cifdoc.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvelle::formats {

// The document held in `text` (the contents of `path`); a syntax error names the file and line.
gemmi::cif::Document parse_star_text(const std::string& text, const std::string& path);

// The save frames of the document's first block, in the file's order.
std::vector<gemmi::cif::Block*> save_frames(gemmi::cif::Document& document);

// The frame's category: its `sf_category` value under `tag_prefix` (`_nef_nmr_spectrum.`), else "".
std::string frame_category(const gemmi::cif::Block& frame, const std::string& tag_prefix);

// A STAR value without its quotes; "" for the nulls `.` and `?`.
std::string star_text(const std::string& raw);

// A STAR value as a number; nothing for a null; ReadError (at `line`) for anything else.
std::optional<double> star_number(const std::string& raw, const std::string& path, int line, const std::string& what);

// The rows of `prefix` + `tags` (a `?` before a tag makes it optional): empty when the frame has
// no such loop; ReadError naming the tags when the loop is there without one of them.
gemmi::cif::Table find_table(gemmi::cif::Block& frame, const std::string& prefix, const std::vector<std::string>& tags,
                             const std::string& path);

// The loop holding `tag` (any case), or nullptr.
const gemmi::cif::Item* find_loop(const gemmi::cif::Block& frame, const std::string& tag);

// The line of the loop holding `tag`, 0 when gemmi does not know it.
int loop_line(const gemmi::cif::Block& frame, const std::string& tag);

}  // namespace orvelle::formats
