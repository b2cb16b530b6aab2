#pragma once
// The table files: one per final individual, a line per residue with the peak placed in every
// table, its shifts and the notes its labels give for the residue's type.

#include <string>
#include <vector>

#include "common/array.hpp"
#include "input/spectrum_table.hpp"
#include "model/assignment.hpp"

namespace orvelle {

class OutputSet;

// "(i4, a2,(N(i4,Cf8.1)),a6)" for N tables whose first table has C shift columns.
std::string table_line_format(int n_tables, int first_table_columns);

// The name of table file k: the output tables name, k in three digits (more when k > 999), ".txt".
std::string table_file_name(const std::string& output_tables_file_name, int k);

// The notes of one residue: the characters in parentheses right after the residue's own code in
// the labels of its peaks, each character kept once, at most 100 of them.
std::string residue_annotation(const Matrix<int>& peaks, const Array<SPECTRUM_TABLE>& tables, int n_tables,
                               int residue, char code);

// The notes of one label: for each parenthesised part that opens right after a character outside
// parentheses, that character and the part's characters (up to its first ")").
struct LABEL_NOTE {
  char letter = 0;
  std::string text;
};
using LABEL_NOTES = Array<Array<std::vector<LABEL_NOTE>>>;  // (table)(peak)

// The notes of every peak label, worked out once for all table files.
LABEL_NOTES collect_label_notes(const Array<SPECTRUM_TABLE>& tables);

// residue_annotation from the notes collected once: the same text, without scanning the labels.
std::string residue_annotation(const LABEL_NOTES& notes, const Matrix<int>& peaks, int n_tables, int residue,
                               char code);

std::string table_file_text(const ASSIGNMENT& individual, int pareto_order, const std::string& sequence,
                            const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables);
std::string table_file_text(const ASSIGNMENT& individual, int pareto_order, const std::string& sequence,
                            const Array<SPECTRUM_TABLE>& tables, const LABEL_NOTES& notes, int n_residues,
                            int n_tables);

// Writes every table file; false (with `error` naming the file) when one cannot be written.
// The second form writes table file k as file k - 1 of an output set.
bool WRITE_TABLE_FILES(const std::string& output_tables_file_name, const Array<ASSIGNMENT>& GROUP,
                       const Array<int>& pareto_order, int group_size, const std::string& sequence,
                       const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables, std::string& error);
bool WRITE_TABLE_FILES(OutputSet& set, const Array<ASSIGNMENT>& GROUP, const Array<int>& pareto_order,
                       int group_size, const std::string& sequence, const Array<SPECTRUM_TABLE>& tables,
                       int n_residues, int n_tables, std::string& error);

}  // namespace orvelle
