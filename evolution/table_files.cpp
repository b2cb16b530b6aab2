/*
 * Writes one readable table per member of the group, with a header of its counts and Pareto order
 * and a line per residue with its peaks, shifts and label notes. WRITE_TABLE_FILES parses the peak
 * labels once with collect_label_notes and shares the notes among all members; table_file_text
 * then fills one parsed line format residue by residue. The two residue_annotation overloads
 * follow the same label rules, one scanning the labels directly and one using the collected notes,
 * so a change to one must be made in the other.
 */
#include "evolution/table_files.hpp"

#include <cstdio>

#include "common/formatted_line.hpp"
#include "common/output_file.hpp"
#include "common/text.hpp"

namespace orvelle {

namespace {

// Limits the characters collected for a residue before repeats are removed, so the printed note
// may be much shorter.
constexpr int ANNOTATION_LENGTH = 100;

std::string header_line(const ASSIGNMENT& a, int pareto_order) {
  return format_line("('Ng, Nb, Ne, Nu and Pareto order: 'I4,2x,I4,2x,I4,2x,I4,2x,I3)",
                     {FormatValue(static_cast<long long>(a.Ng)), FormatValue(static_cast<long long>(a.Nb)),
                      FormatValue(static_cast<long long>(a.Ne)), FormatValue(static_cast<long long>(a.Nu)),
                      FormatValue(static_cast<long long>(pareto_order))});
}

// Each character once, at its first place; blanks at the very end are left as they are.
std::string without_repeats(const std::string& collected) {
  // `last` serves as a length, the position just after the last non-blank character. Blanks before
  // it are thinned out like any other character: "H1 H2" becomes "H1 2".
  const int last = last_non_blank(collected);
  std::string kept;
  for (int i = 0; i < last; ++i) {
    const char c = collected[static_cast<std::size_t>(i)];
    if (kept.find(c) == std::string::npos) kept += c;
  }
  return kept + collected.substr(static_cast<std::size_t>(last));
}

}  // namespace

// For 2 tables and 3 columns this gives "(i4, a2,(2(i4,3f8.1)),a6)". Every table gets the column
// count of the first, so the values of a line must be supplied in that same number.
std::string table_line_format(int n_tables, int first_table_columns) {
  return "(i4, a2,(" + std::to_string(n_tables) + "(i4," + std::to_string(first_table_columns) + "f8.1)),a6)";
}

std::string table_file_name(const std::string& output_tables_file_name, int k) {
  char digits[16];
  // The width is a minimum: 7 becomes "007", while 1000 keeps its four digits.
  std::snprintf(digits, sizeof digits, "%03d", k);
  return std::string(trim_blanks(output_tables_file_name)) + digits + ".txt";
}

std::string residue_annotation(const Matrix<int>& peaks, const Array<SPECTRUM_TABLE>& tables, int n_tables,
                               int residue, char code) {
  std::string collected;
  for (int t = 1; t <= n_tables; ++t) {
    const int p = peaks(residue, t);
    if (p == 0) continue;
    const std::string& label = tables(t).peak_label(p);
    const int last = last_non_blank(label);
    bool inside = false;
    bool matched = false;
    for (int i = 0; i < last; ++i) {
      const char c = label[static_cast<std::size_t>(i)];
      if (c == '(') {
        inside = true;
      } else if (c == ')') {
        inside = false;
        matched = false;
      } else if (!inside) {
        // Each character outside parentheses overwrites the match, so only the one directly before
        // '(' decides. For code G, "A(12)G(3)" collects "3", and "GA(3)" collects nothing.
        matched = c == code;
      } else if (matched && static_cast<int>(collected.size()) < ANNOTATION_LENGTH) {
        collected += c;
      }
    }
  }
  return without_repeats(collected);
}

// Splits every label into pairs of a letter and the text in its parentheses, without regard to a
// residue code, so that the result serves all residues and members. "A(12)G(3)" gives A with "12"
// and G with "3".
LABEL_NOTES collect_label_notes(const Array<SPECTRUM_TABLE>& tables) {
  LABEL_NOTES notes(tables.size());
  for (int t = 1; t <= tables.size(); ++t) {
    const SPECTRUM_TABLE& table = tables(t);
    notes(t).resize(std::max(table.n_peaks, 0));
    for (int p = 1; p <= table.n_peaks; ++p) {
      const std::string& label = table.peak_label(p);
      const int last = last_non_blank(label);
      std::vector<LABEL_NOTE>& list = notes(t)(p);
      bool inside = false;
      char letter = 0;        // the last character outside parentheses since the last ')'
      bool has_letter = false;
      bool open_note = false;
      for (int i = 0; i < last; ++i) {
        const char c = label[static_cast<std::size_t>(i)];
        if (c == '(') {
          // A '(' without a letter since the last ')' opens no note, so in "G(1)(2)" the "2" is
          // dropped, as in the direct scan. A '(' inside parentheses does not start a second note
          // either.
          if (!inside && has_letter) {
            list.push_back({letter, {}});
            open_note = true;
          }
          inside = true;
        } else if (c == ')') {
          inside = false;
          has_letter = false;
          open_note = false;
        } else if (!inside) {
          letter = c;
          has_letter = true;
        } else if (open_note) {
          list.back().text += c;
        }
      }
    }
  }
  return notes;
}

std::string residue_annotation(const LABEL_NOTES& notes, const Matrix<int>& peaks, int n_tables, int residue,
                               char code) {
  std::string collected;
  for (int t = 1; t <= n_tables; ++t) {
    const int p = peaks(residue, t);
    if (p == 0) continue;
    for (const LABEL_NOTE& note : notes(t)(p)) {
      if (note.letter != code) continue;
      // The min keeps the unsigned subtraction from wrapping below zero. With 98 characters
      // collected, a note of 5 adds only its first 2.
      collected.append(note.text, 0, static_cast<std::size_t>(ANNOTATION_LENGTH) - std::min(collected.size(), static_cast<std::size_t>(ANNOTATION_LENGTH)));
    }
  }
  return without_repeats(collected);
}

std::string table_file_text(const ASSIGNMENT& individual, int pareto_order, const std::string& sequence,
                            const Array<SPECTRUM_TABLE>& tables, const LABEL_NOTES& notes, int n_residues,
                            int n_tables) {
  // The first table sets the number of shift columns for all; a wider table is cut to it and a
  // narrower one is filled up with 0.0.
  const int c1 = n_tables >= 1 ? std::max(tables(1).n_columns, 0) : 0;
  FormatNode line_format;
  // Parsing once here spares a parse for every residue.
  parse_format(table_line_format(n_tables, c1), line_format);
  std::string text = header_line(individual, pareto_order) + '\n';
  std::vector<FormatValue> items;
  for (int r = 1; r <= n_residues; ++r) {
    // The sequence must hold at least n_residues characters, since the index is not checked.
    const char code = sequence[static_cast<std::size_t>(r - 1)];
    items.clear();
    // The values must be added in the order of the format: residue number, code, then for each
    // table its peak and c1 shifts, and the note last.
    items.emplace_back(static_cast<long long>(r));
    items.emplace_back(std::string(1, code));
    for (int t = 1; t <= n_tables; ++t) {
      const SPECTRUM_TABLE& table = tables(t);
      const int p = individual.peaks(r, t);
      items.emplace_back(static_cast<long long>(p));
      for (int c = 1; c <= c1; ++c) {
        float shown = 0.0f;
        // An empty cell, a column the table lacks and an absent shift all print as 0.0. The first
        // two tests must precede the lookup, which needs a real peak and column.
        if (p != 0 && c <= table.n_columns && table.shift(p, c) < ABSENT_SHIFT) shown = table.shift(p, c);
        items.emplace_back(shown);
      }
    }
    items.emplace_back(residue_annotation(notes, individual.peaks, n_tables, r, code));
    text += format_line(line_format, items);
    text += '\n';
  }
  return text;
}

std::string table_file_text(const ASSIGNMENT& individual, int pareto_order, const std::string& sequence,
                            const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables) {
  // This overload collects the notes of all tables on each call; for several members, collect them
  // once and use the overload above.
  return table_file_text(individual, pareto_order, sequence, tables, collect_label_notes(tables), n_residues,
                         n_tables);
}

bool WRITE_TABLE_FILES(const std::string& output_tables_file_name, const Array<ASSIGNMENT>& GROUP,
                       const Array<int>& pareto_order, int group_size, const std::string& sequence,
                       const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables, std::string& error) {
  const LABEL_NOTES notes = collect_label_notes(tables);
  for (int k = 1; k <= group_size; ++k) {
    const std::string text =
        table_file_text(GROUP(k), pareto_order(k), sequence, tables, notes, n_residues, n_tables);
    // The table files are summaries for reading; only the result data file, which a later run
    // starts from, waits for the disk.
    if (!write_file_whole(table_file_name(output_tables_file_name, k), text, error, false)) return false;
  }
  return true;
}

}  // namespace orvelle
