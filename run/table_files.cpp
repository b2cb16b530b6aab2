/*
 * Writes each member of the group as a readable table: a header line, then one line per residue
 * with the peak number and shifts from every table and an annotation taken from the peak labels.
 * for_each_table_file prepares the label notes, the line format and the line cache once and passes
 * all members through them, so repeated rows are not formatted again. The two WRITE_TABLE_FILES
 * differ in where the text goes: straight to the named files, or into an OutputSet.
 */
#include "run/table_files.hpp"

#include <cstdio>

#include "common/formatted_line.hpp"
#include "common/output_file.hpp"
#include "common/output_set.hpp"
#include "common/text.hpp"

namespace orvelle {

namespace {

// Limits the characters collected before repeats are dropped. Both residue_annotation overloads
// use it, so they cut at the same place.
constexpr int ANNOTATION_LENGTH = 100;

std::string header_line(const ASSIGNMENT& a, int pareto_order) {
  return format_line(
      "('Ng, Nb, Ne, Nu and Pareto order: 'I4,2x,I4,2x,I4,2x,I4,2x,I3)",
      {FormatValue(static_cast<long long>(a.counts.Ng)), FormatValue(static_cast<long long>(a.counts.Nb)),
       FormatValue(static_cast<long long>(a.counts.Ne)), FormatValue(static_cast<long long>(a.counts.Nu)),
       FormatValue(static_cast<long long>(pareto_order))});
}

// Each character once, at its first place; blanks at the very end are left as they are.
std::string without_repeats(const std::string& collected) {
  // last is the length without the trailing blanks: "abca" followed by two blanks keeps "abc" and
  // then gets the two blanks back. A blank inside the text counts as a character like the others.
  const int last = last_non_blank(collected);
  std::string kept;
  for (int i = 0; i < last; ++i) {
    const char c = collected[static_cast<std::size_t>(i)];
    if (kept.find(c) == std::string::npos) kept += c;
  }
  return kept + collected.substr(static_cast<std::size_t>(last));
}

}  // namespace

// Two tables and three columns give "(i4, a2,(2(i4,3f8.1)),a6)": residue number, code, a peak
// number with three shifts for each table, and the annotation.
std::string table_line_format(int n_tables, int first_table_columns) {
  return "(i4, a2,(" + std::to_string(n_tables) + "(i4," + std::to_string(first_table_columns) + "f8.1)),a6)";
}

// The number is padded to at least three digits: 7 gives "007" and 1000 stays "1000". The check of
// output names and the writing both build names here, so they stay in agreement.
std::string table_file_name(const std::string& output_tables_file_name, int k) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", k);
  return std::string(trim_blanks(output_tables_file_name)) + digits + ".txt";
}

// Collects the text in parentheses that follows the residue's code in each label: for code G,
// "A(x)G(y)" gives "y". Only the last character before the parenthesis is compared, so "GA(x)"
// gives nothing for G. Peak 0 means that the table has no peak for the residue.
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
        // A note belongs to the letter directly before it, so in "G(x)(y)" the second parenthesis
        // adds nothing.
        matched = false;
      } else if (!inside) {
        matched = c == code;
      } else if (matched && static_cast<int>(collected.size()) < ANNOTATION_LENGTH) {
        collected += c;
      }
    }
  }
  return without_repeats(collected);
}

// Scans every label once and keeps its notes by table and peak, so that annotating a residue needs
// no further scanning. It has to follow the same rules as the scan in residue_annotation above:
// "A(x)G(y)" becomes the notes A with "x" and G with "y".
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
          // A second '(' inside an open parenthesis neither starts a note nor enters the text, so
          // "G(x(y)" gives one note "xy".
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
          // open_note is set only after a note was added for this label, so list.back() exists
          // here. Text in a parenthesis with no letter before it is skipped.
          list.back().text += c;
        }
      }
    }
  }
  return notes;
}

// Gives the annotation from the prepared notes, which must come from the same tables that the peak
// numbers refer to.
std::string residue_annotation(const LABEL_NOTES& notes, const Matrix<int>& peaks, int n_tables, int residue,
                               char code) {
  std::string collected;
  for (int t = 1; t <= n_tables; ++t) {
    const int p = peaks(residue, t);
    if (p == 0) continue;
    for (const LABEL_NOTE& note : notes(t)(p)) {
      if (note.letter != code) continue;
      // Takes only what still fits: with 97 characters collected, at most 3 more. The inner min
      // keeps the unsigned subtraction from wrapping below zero.
      collected.append(note.text, 0, static_cast<std::size_t>(ANNOTATION_LENGTH) - std::min(collected.size(), static_cast<std::size_t>(ANNOTATION_LENGTH)));
    }
  }
  return without_repeats(collected);
}

namespace {

// The part of a residue line that one table's peak gives (its number and shifts) is the same
// wherever the peak stands: it is written once per peak, with the line format itself, and used
// again in every line and every file.
class TableLineParts {
 public:
  TableLineParts(const LINE_FORMAT& format, const Array<SPECTRUM_TABLE>& tables, int n_tables, int c1)
      : format_(format), tables_(tables), c1_(c1), parts_(n_tables) {}

  void put(LineWriter& line, int t, int p) {
    std::vector<Part>& parts = parts_(t);
    // Sized at the first use of the table, with slot 0 for residues without a peak: 50 peaks need
    // 51 slots.
    if (parts.empty()) parts.resize(static_cast<std::size_t>(std::max(tables_(t).n_peaks, 0)) + 1);
    Part& part = parts[static_cast<std::size_t>(p)];
    // A part is formatted from the format step where it begins, so it is reused only at that step
    // and written anew at another.
    if (!part.written || part.start != line.step()) write(part, t, p, line.step());
    // The end step is passed along so that the line goes on with the field after this part.
    line.put_written(part.text, part.end);
  }

 private:
  struct Part {
    bool written = false;
    std::size_t start = 0, end = 0;
    std::string text;
  };

  void write(Part& part, int t, int p, std::size_t start) {
    const SPECTRUM_TABLE& table = tables_(t);
    part.text.clear();
    LineWriter writer(format_, part.text, start);
    writer.put(p);
    for (int c = 1; c <= c1_; ++c) {
      float shown = 0.0f;
      // Every table fills c1 columns, as the shared format demands: with c1 = 3, a table of two
      // columns shows 0.0 in the third. A missing peak or an absent shift also shows 0.0. The
      // tests on p and c come first because they guard the call of shift.
      if (p != 0 && c <= table.n_columns && table.shift(p, c) < ABSENT_SHIFT) shown = table.shift(p, c);
      writer.put(shown);
    }
    part.written = true;
    part.start = start;
    part.end = writer.step();
  }

  // Held by reference, so the format and tables must outlive this object, and a table changed
  // after a part was written would still show its old values.
  const LINE_FORMAT& format_;
  const Array<SPECTRUM_TABLE>& tables_;
  int c1_;
  Array<std::vector<Part>> parts_;
};

// The first table sets the number of shift columns for all tables.
int first_table_columns(const Array<SPECTRUM_TABLE>& tables, int n_tables) {
  return n_tables >= 1 ? std::max(tables(1).n_columns, 0) : 0;
}

LINE_FORMAT residue_line_format(const Array<SPECTRUM_TABLE>& tables, int n_tables) {
  FormatNode program;
  parse_format(table_line_format(n_tables, first_table_columns(tables, n_tables)), program);
  return compile_format(program);
}

// A residue's whole line depends only on its peaks (its number and code are the sequence's):
// the files of a converged group repeat the same rows, so the last few lines of every residue
// are kept with the peaks they were made from.
class ResidueLines {
 public:
  ResidueLines(const LINE_FORMAT& format, const Array<SPECTRUM_TABLE>& tables, const LABEL_NOTES& notes,
               const std::string& sequence, int n_residues, int n_tables, int c1)
      : format_(format),
        notes_(notes),
        sequence_(sequence),
        n_tables_(n_tables),
        parts_(format, tables, n_tables, c1),
        entries_(static_cast<std::size_t>(std::max(n_residues, 0)) + 1) {}

  // The residue's line of a matrix, with its line end.
  const std::string& line(const Matrix<int>& peaks, int residue) {
    // The returned reference points into this list, and a later call for the same residue may move
    // or overwrite it, so the caller has to use the text at once.
    std::vector<Entry>& kept = entries_[static_cast<std::size_t>(residue)];
    for (const Entry& entry : kept) {
      if (same_peaks(entry, peaks, residue)) return entry.text;
    }
    // The first four different rows of a residue are added; after that one is replaced in
    // rotation. next_ is shared by all residues, so the replaced row need not be this residue's
    // oldest.
    Entry& entry = kept.size() < kEntries ? kept.emplace_back() : kept[next_++ % kEntries];
    entry.peaks.resize(static_cast<std::size_t>(n_tables_));
    for (int t = 1; t <= n_tables_; ++t) entry.peaks[static_cast<std::size_t>(t - 1)] = peaks(residue, t);
    // A replaced entry still holds the text of its old row.
    entry.text.clear();
    const char code = sequence_[static_cast<std::size_t>(residue - 1)];
    // The puts must follow the fields of table_line_format in order: number, code, each table's
    // part, annotation.
    LineWriter writer(format_, entry.text);
    writer.put(residue);
    writer.put(std::string_view(&code, 1));
    for (int t = 1; t <= n_tables_; ++t) parts_.put(writer, t, peaks(residue, t));
    writer.put(residue_annotation(notes_, peaks, n_tables_, residue, code));
    writer.finish();
    entry.text += '\n';
    return entry.text;
  }

 private:
  static constexpr std::size_t kEntries = 4;
  struct Entry {
    std::vector<int> peaks;
    std::string text;
  };

  bool same_peaks(const Entry& entry, const Matrix<int>& peaks, int residue) const {
    for (int t = 1; t <= n_tables_; ++t) {
      if (entry.peaks[static_cast<std::size_t>(t - 1)] != peaks(residue, t)) return false;
    }
    return true;
  }

  const LINE_FORMAT& format_;
  const LABEL_NOTES& notes_;
  const std::string& sequence_;
  int n_tables_;
  TableLineParts parts_;
  // Indexed by residue number, which leaves slot 0 unused.
  std::vector<std::vector<Entry>> entries_;
  std::size_t next_ = 0;
};

std::string file_text(const ASSIGNMENT& individual, int pareto_order, ResidueLines& lines, int n_residues,
                      int n_tables, int c1) {
  std::string text = header_line(individual, pareto_order) + '\n';
  // The widths repeat those of table_line_format, plus the line end: two tables and three columns
  // give 4 + 2 + 2 * 28 + 6 + 1 = 69 per residue. This only reserves room, so a difference would
  // cost time or memory, not change the text.
  text.reserve(text.size() + static_cast<std::size_t>(std::max(n_residues, 0)) *
                                 static_cast<std::size_t>(4 + 2 + n_tables * (4 + 8 * c1) + 6 + 1));
  for (int r = 1; r <= n_residues; ++r) text += lines.line(individual.peaks, r);
  return text;
}

}  // namespace

std::string table_file_text(const ASSIGNMENT& individual, int pareto_order, const std::string& sequence,
                            const Array<SPECTRUM_TABLE>& tables, const LABEL_NOTES& notes, int n_residues,
                            int n_tables) {
  const LINE_FORMAT format = residue_line_format(tables, n_tables);
  const int c1 = first_table_columns(tables, n_tables);
  ResidueLines lines(format, tables, notes, sequence, n_residues, n_tables, c1);
  return file_text(individual, pareto_order, lines, n_residues, n_tables, c1);
}

// Scans all labels on every call; for several individuals, collect the notes once and use the
// overload above.
std::string table_file_text(const ASSIGNMENT& individual, int pareto_order, const std::string& sequence,
                            const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables) {
  return table_file_text(individual, pareto_order, sequence, tables, collect_label_notes(tables), n_residues,
                         n_tables);
}

namespace {

// The text of every table file in turn, handed to `put` with its number; false as soon as
// `put` fails.
template <typename Put>
bool for_each_table_file(const Array<ASSIGNMENT>& GROUP, const Array<int>& pareto_order, int group_size,
                         const std::string& sequence, const Array<SPECTRUM_TABLE>& tables, int n_residues,
                         int n_tables, Put&& put) {
  // The notes and the format come before lines because it keeps references to both.
  const LABEL_NOTES notes = collect_label_notes(tables);
  const LINE_FORMAT format = residue_line_format(tables, n_tables);
  const int c1 = first_table_columns(tables, n_tables);
  ResidueLines lines(format, tables, notes, sequence, n_residues, n_tables, c1);
  for (int k = 1; k <= group_size; ++k) {
    // A failure ends the loop at once, and the files already handed to put stay as put left them.
    if (!put(k, file_text(GROUP(k), pareto_order(k), lines, n_residues, n_tables, c1))) return false;
  }
  return true;
}

}  // namespace

bool WRITE_TABLE_FILES(const std::string& output_tables_file_name, const Array<ASSIGNMENT>& GROUP,
                       const Array<int>& pareto_order, int group_size, const std::string& sequence,
                       const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables, std::string& error) {
  // The table files are summaries for reading; only the result data file, which a later run
  // starts from, waits for the disk.
  return for_each_table_file(GROUP, pareto_order, group_size, sequence, tables, n_residues, n_tables,
                             [&](int k, const std::string& text) {
                               return write_file_whole(table_file_name(output_tables_file_name, k), text, error,
                                                       false);
                             });
}

// Fills slots 0 to group_size - 1 and leaves the commit to the caller, so the set must be made
// with the table file names first, in the order of k.
bool WRITE_TABLE_FILES(OutputSet& set, const Array<ASSIGNMENT>& GROUP, const Array<int>& pareto_order,
                       int group_size, const std::string& sequence, const Array<SPECTRUM_TABLE>& tables,
                       int n_residues, int n_tables, std::string& error) {
  return for_each_table_file(GROUP, pareto_order, group_size, sequence, tables, n_residues, n_tables,
                             [&](int k, const std::string& text) {
                               return set.write(static_cast<std::size_t>(k - 1), text, false, error);
                             });
}

}  // namespace orvelle
