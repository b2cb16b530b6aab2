#include "evolution/table_files.hpp"

#include <cstdio>

#include "common/formatted_line.hpp"
#include "common/output_file.hpp"
#include "common/text.hpp"

namespace orvelle {

namespace {

constexpr int ANNOTATION_LENGTH = 100;

std::string header_line(const ASSIGNMENT& a, int pareto_order) {
  return format_line("('Ng, Nb, Ne, Nu and Pareto order: 'I4,2x,I4,2x,I4,2x,I4,2x,I3)",
                     {FormatValue(static_cast<long long>(a.Ng)), FormatValue(static_cast<long long>(a.Nb)),
                      FormatValue(static_cast<long long>(a.Ne)), FormatValue(static_cast<long long>(a.Nu)),
                      FormatValue(static_cast<long long>(pareto_order))});
}

// Each character once, at its first place; blanks at the very end are left as they are.
std::string without_repeats(const std::string& collected) {
  const int last = last_non_blank(collected);
  std::string kept;
  for (int i = 0; i < last; ++i) {
    const char c = collected[static_cast<std::size_t>(i)];
    if (kept.find(c) == std::string::npos) kept += c;
  }
  return kept + collected.substr(static_cast<std::size_t>(last));
}

}  // namespace

std::string table_line_format(int n_tables, int first_table_columns) {
  return "(i4, a2,(" + std::to_string(n_tables) + "(i4," + std::to_string(first_table_columns) + "f8.1)),a6)";
}

std::string table_file_name(const std::string& output_tables_file_name, int k) {
  char digits[16];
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
        matched = c == code;
      } else if (matched && static_cast<int>(collected.size()) < ANNOTATION_LENGTH) {
        collected += c;
      }
    }
  }
  return without_repeats(collected);
}

std::string table_file_text(const ASSIGNMENT& individual, int pareto_order, const std::string& sequence,
                            const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables) {
  const int c1 = n_tables >= 1 ? std::max(tables(1).n_columns, 0) : 0;
  FormatNode line_format;
  parse_format(table_line_format(n_tables, c1), line_format);
  std::string text = header_line(individual, pareto_order) + '\n';
  std::vector<FormatValue> items;
  for (int r = 1; r <= n_residues; ++r) {
    items.clear();
    items.emplace_back(static_cast<long long>(r));
    items.emplace_back(std::string(1, sequence[static_cast<std::size_t>(r - 1)]));
    for (int t = 1; t <= n_tables; ++t) {
      const SPECTRUM_TABLE& table = tables(t);
      const int p = individual.peaks(r, t);
      items.emplace_back(static_cast<long long>(p));
      for (int c = 1; c <= c1; ++c) {
        float shown = 0.0f;
        if (p != 0 && c <= table.n_columns && table.shift(p, c) < ABSENT_SHIFT) shown = table.shift(p, c);
        items.emplace_back(shown);
      }
    }
    items.emplace_back(residue_annotation(individual.peaks, tables, n_tables, r, sequence[static_cast<std::size_t>(r - 1)]));
    text += format_line(line_format, items);
    text += '\n';
  }
  return text;
}

bool WRITE_TABLE_FILES(const std::string& output_tables_file_name, const Array<ASSIGNMENT>& GROUP,
                       const Array<int>& pareto_order, int group_size, const std::string& sequence,
                       const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables, std::string& error) {
  for (int k = 1; k <= group_size; ++k) {
    const std::string text = table_file_text(GROUP(k), pareto_order(k), sequence, tables, n_residues, n_tables);
    if (!write_file_whole(table_file_name(output_tables_file_name, k), text, error)) return false;
  }
  return true;
}

}  // namespace orvelle
