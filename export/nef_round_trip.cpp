/*
 * Edits a STAR file by byte ranges instead of parsing it into a tree and printing it again. The
 * text is cut into tokens that remember their offsets; one walk over them tracks the open save
 * frame, reads each loop and notes the ranges to replace, either the values of a peak loop or a
 * whole frame to drop. The bytes between those ranges are then copied unchanged and the added
 * frames appended. The offsets refer to the original text, so nothing may alter it before that
 * copy is done.
 */
#include "export/nef_round_trip.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "export/nef_writer.hpp"

namespace orvelle::exporting {

namespace {

// The offsets let a value be copied back exactly as written, while `value` serves for comparisons.
// `end` is one past the last character. `quoted` keeps a quoted `loop_` from being taken for the
// keyword.
struct Token {
  std::size_t begin = 0, end = 0;  // the token's text, quotes included
  std::string value;               // without quotes or text-field markers
  bool quoted = false;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int line_at(const std::string& text, std::size_t position) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(position), '\n'));
}

// The STAR tokens of the text: bare words, quoted strings (closed by the quote before a blank)
// and `;` text fields; comments dropped.
std::vector<Token> star_tokens(const std::string& text, const std::string& file_name) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  auto fail = [&](std::size_t at, const std::string& what) {
    throw std::runtime_error(file_name + ", line " + std::to_string(line_at(text, at)) + ": " + what +
                             "; the file is not valid STAR text (check it with a NEF validator)");
  };
  while (i < text.size()) {
    const char c = text[i];
    if (is_space(c)) {
      ++i;
    } else if (c == '#') {
      // A comment on a last line without a newline makes `find` return npos; the minimum then ends
      // the scan at the end of the text.
      i = std::min(text.find('\n', i), text.size());
    } else if (c == ';' && (i == 0 || text[i - 1] == '\n')) {
      const std::size_t close = text.find("\n;", i);
      if (close == std::string::npos) fail(i, "a text field opened by `;` is never closed");
      // With a field written as `;`, newline, `ABC`, newline, `;` from offset 0, `close` is 5: the
      // value is the newline and `ABC`, and the token ends at 7, past the closing semicolon.
      tokens.push_back({i, close + 2, text.substr(i + 1, close - i - 1), true});
      i = close + 2;
    } else if (c == '\'' || c == '"') {
      std::size_t close = i + 1;
      // A quote closes the value only before a blank or the end of the text. In `'C5''` followed
      // by a blank, the quote at offset 3 has another quote after it and stays in the value, which
      // becomes `C5'`.
      while (close < text.size() && !(text[close] == c && (close + 1 == text.size() || is_space(text[close + 1])))) {
        if (text[close] == '\n') fail(i, "a quoted value runs over the end of its line");
        ++close;
      }
      if (close >= text.size()) fail(i, "a quoted value is never closed");
      tokens.push_back({i, close + 1, text.substr(i + 1, close - i - 1), true});
      i = close + 1;
    } else {
      std::size_t end = i;
      while (end < text.size() && !is_space(text[end])) ++end;
      tokens.push_back({i, end, text.substr(i, end - i), false});
      i = end;
    }
  }
  return tokens;
}

bool is_keyword(const Token& token, const std::string& word) { return !token.quoted && token.value == word; }
bool is_tag(const Token& token) { return !token.quoted && !token.value.empty() && token.value.front() == '_'; }
// Tells where a loop's values end, so a loop without `stop_` stops at the next loop, frame, data
// block or tag.
bool starts_block(const Token& token) {
  return !token.quoted && (token.value == "loop_" || token.value == "stop_" || token.value.rfind("save_", 0) == 0 ||
                           token.value.rfind("data_", 0) == 0 || is_tag(token));
}

// A `_nef_peak` loop: the position of its tags and values, the tags, and its rows of tokens.
struct PeakLoop {
  std::size_t values_begin = 0, values_end = 0;  // text range of the values
  std::vector<std::string> tags;                 // without the category
  std::vector<std::vector<Token>> rows;
};

// Reads the loop whose `loop_` keyword is token `at`; returns the index after it.
std::size_t read_loop(const std::vector<Token>& tokens, std::size_t at, const std::string& text,
                      const std::string& file_name, PeakLoop& loop) {
  std::size_t i = at + 1;
  while (i < tokens.size() && is_tag(tokens[i])) {
    const std::string& tag = tokens[i].value;
    // `_nef_peak.index` becomes `index`. Without a dot, npos plus one wraps to 0 and the whole tag
    // is kept.
    loop.tags.push_back(tag.substr(tag.find('.') + 1));
    ++i;
  }
  std::vector<Token> values;
  while (i < tokens.size() && !starts_block(tokens[i])) values.push_back(tokens[i++]);
  // The empty tag list has to be tested first, because a remainder by zero is undefined. A loop
  // with tags but no values passes and simply has no rows.
  if (loop.tags.empty() || values.size() % loop.tags.size() != 0) {
    throw std::runtime_error(file_name + ", line " + std::to_string(line_at(text, tokens[at].begin)) +
                             ": the loop's values do not fill whole rows of " + std::to_string(loop.tags.size()) +
                             " tags; fix the loop");
  }
  loop.values_begin = values.empty() ? tokens[at].end : values.front().begin;
  loop.values_end = values.empty() ? loop.values_begin : values.back().end;
  for (std::size_t v = 0; v < values.size(); v += loop.tags.size()) {
    loop.rows.emplace_back(values.begin() + static_cast<std::ptrdiff_t>(v),
                           values.begin() + static_cast<std::ptrdiff_t>(v + loop.tags.size()));
  }
  // Without a `stop_` the index stays on the token that ended the values, so the caller still sees
  // a `save_` standing there and its record of the open frame stays right.
  if (i < tokens.size() && is_keyword(tokens[i], "stop_")) ++i;
  return i;
}

int tag_index(const PeakLoop& loop, const std::string& tag) {
  const auto found = std::find(loop.tags.begin(), loop.tags.end(), tag);
  return found == loop.tags.end() ? -1 : static_cast<int>(found - loop.tags.begin());
}

bool labels_something(const PeakAtoms& atoms) {
  return std::any_of(atoms.begin(), atoms.end(), [](const auto& atom) { return atom.has_value(); });
}

std::string row_text(const std::vector<std::string>& values) {
  std::string text = "        ";
  for (const std::string& value : values) (text += " ") += value;
  return text + "\n";
}

// A row kept as the file wrote it, with its indentation when it starts its line.
std::string verbatim_row(const std::string& text, const std::vector<Token>& row) {
  // For a row on the first line `rfind` gives npos, and adding one wraps to 0, the start of the
  // text.
  const std::size_t line_begin = text.rfind('\n', row.front().begin) + 1;
  const std::string indent = text.substr(line_begin, row.front().begin - line_begin);
  const bool own_line = indent.find_first_not_of(" \t") == std::string::npos;
  return (own_line ? indent : std::string("         ")) + text.substr(row.front().begin, row.back().end - row.front().begin) +
         "\n";
}

// The new values of the loop: a labelled peak in one row (its first) with its labels, every
// other row as it was; `index` numbered anew (rows whose index stays keep their text).
std::string rewritten_rows(const PeakLoop& loop, const std::string& text, const std::vector<PeakAtoms>& atoms,
                           const ExportSequence& sequence) {
  const int id_column = tag_index(loop, "peak_id");
  const int index_column = tag_index(loop, "index");
  std::map<std::string, std::size_t> peak_of_id;
  std::vector<bool> written(atoms.size(), false);
  std::string rows;
  int index = 0;
  for (const std::vector<Token>& row : loop.rows) {
    // Without a `peak_id` column each row is a peak of its own: `index` has grown with every row
    // written, so the id made here is new each time.
    const std::string id = id_column >= 0 ? row[static_cast<std::size_t>(id_column)].value : std::to_string(index + 1);
    // Peaks are numbered by first appearance, which is the order of `atoms`: ids 7, 7, 9 give 0,
    // 0, 1. An id already in the map keeps the number it has.
    const std::size_t peak = peak_of_id.emplace(id, peak_of_id.size()).first->second;
    const bool labelled = peak < atoms.size() && labels_something(atoms[peak]);
    if (labelled && written[peak]) continue;  // an alternative of a peak now labelled
    // A dropped row does not advance the count. If ids 7, 7, 9 have indices 1, 2, 3 and peak 7 is
    // labelled, its second row goes and the row of 9 is rebuilt with index 2, labelled or not.
    const std::string new_index = std::to_string(++index);
    if (!labelled && (index_column < 0 || row[static_cast<std::size_t>(index_column)].value == new_index)) {
      rows += verbatim_row(text, row);
      continue;
    }
    std::vector<std::string> values;
    // Taken from the source range rather than from `value`, because `row_text` adds no quotes of
    // its own.
    for (const Token& token : row) values.push_back(text.substr(token.begin, token.end - token.begin));
    if (index_column >= 0) values[static_cast<std::size_t>(index_column)] = new_index;
    if (labelled) {
      written[peak] = true;
      // Dimensions without an atom are written too, with the dots `nef_atom_values` gives for
      // them, so an old label does not survive beside the new ones.
      for (std::size_t d = 0; d < atoms[peak].size(); ++d) {
        const std::vector<std::string> label = nef_atom_values(atoms[peak][d], sequence);
        // Must stand in the order of the values `nef_atom_values` returns. A field the loop has no
        // column for is left out.
        const char* fields[] = {"chain_code_", "sequence_code_", "residue_name_", "atom_name_"};
        for (std::size_t f = 0; f < 4; ++f) {
          const int column = tag_index(loop, fields[f] + std::to_string(d + 1));
          if (column >= 0) values[static_cast<std::size_t>(column)] = star_value(label[f]);
        }
      }
    }
    rows += row_text(values);
  }
  return rows;
}

struct Replacement {
  std::size_t begin = 0, end = 0;
  std::string text;
};

bool is_added(const std::string& frame, const std::vector<StarFrame>& added) {
  return std::any_of(added.begin(), added.end(), [&frame](const StarFrame& f) { return f.name == frame; });
}

}  // namespace

std::string nef_round_trip_text(const std::string& text, const std::string& file_name,
                                const std::vector<SpectrumAtoms>& spectra, const ExportSequence& sequence,
                                const std::vector<StarFrame>& added) {
  const std::vector<Token> tokens = star_tokens(text, file_name);
  std::vector<Replacement> replacements;
  std::string frame;
  std::size_t frame_begin = 0;
  for (std::size_t i = 0; i < tokens.size();) {
    const Token& token = tokens[i];
    if (!token.quoted && token.value.rfind("save_", 0) == 0) {
      if (token.value == "save_") {
        // A frame the export writes anew is dropped here and appended at the end.
        if (is_added(frame, added)) replacements.push_back({frame_begin, token.end, ""});
        frame.clear();
      } else {
        frame = token.value.substr(5);
        frame_begin = token.begin;
      }
      ++i;
      continue;
    }
    if (!is_keyword(token, "loop_")) {
      ++i;
      continue;
    }
    PeakLoop loop;
    const std::size_t next = read_loop(tokens, i, text, file_name, loop);
    const bool peak_loop = i + 1 < tokens.size() && tokens[i + 1].value.rfind("_nef_peak.", 0) == 0;
    const auto spectrum = std::find_if(spectra.begin(), spectra.end(), [&frame](const SpectrumAtoms& s) { return s.frame == frame; });
    if (peak_loop && spectrum != spectra.end() && !loop.rows.empty()) {
      std::string rows = rewritten_rows(loop, text, spectrum->atoms, sequence);
      // The values start after the indentation of their first line and end before its line end.
      const std::size_t line_begin = text.rfind('\n', loop.values_begin) + 1;
      const std::size_t line_end = std::min(text.find('\n', loop.values_end), text.size());
      // `rows` ends in a newline, and the original one at `line_end` is kept unless the values
      // reach the end of the text, so one of the two has to go. There is a character to remove,
      // since the first row of a loop is always written.
      if (line_end < text.size()) rows.pop_back();
      replacements.push_back({line_begin, line_end, rows});
    }
    i = next;
  }
  std::string result;
  std::size_t at = 0;
  // The ranges have to come in ascending order without overlap: `at` is the end of the last one,
  // and `r.begin - at` is unsigned.
  for (const Replacement& r : replacements) {
    result.append(text, at, r.begin - at);
    result += r.text;
    at = r.end;
  }
  result.append(text, at, std::string::npos);
  if (!result.empty() && result.back() != '\n') result += "\n";
  for (const StarFrame& frame_to_add : added) (result += "\n") += frame_text(frame_to_add);
  return result;
}

}  // namespace orvelle::exporting
