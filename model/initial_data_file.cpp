/*
 * Loads the starting group from a result file and measures how far it departs from the current
 * tables. Reading checks the title, then fills the GROUP matrices individual by individual and
 * table by table, stopping at the first value that is neither 0 nor a peak of its table. The
 * conflict report goes through the same matrices and changes nothing; it uses entries as indices,
 * so it depends on that range check having passed. Neither step touches an individual's counts or
 * hash, which have to be set from the matrices afterwards.
 */
#include "model/initial_data_file.hpp"

#include <algorithm>
#include <fstream>
#include <ostream>
#include <vector>

#include "common/console_line.hpp"
#include "common/free_format_reader.hpp"
#include "common/input_file.hpp"
#include "common/text.hpp"
#include "input/candidates.hpp"

namespace orvelle {

// The pure program compares the whole trimmed title, the others its first 11 characters:
// "Output_data_2" is refused by the first and accepted by the others.
bool initial_title_accepted(Program program, const std::string& title) {
  const std::string buffer = fit_text(title, FILE_NAME_LENGTH);
  if (program == Program::pure) return trim_blanks(buffer) == "Output_data";
  return buffer.compare(0, 11, "Output_data") == 0;
}

namespace {

struct StartConflicts {
  long long not_candidate = 0;     // entries at a residue the peak is not a candidate of
  long long over_capacity = 0;     // uses of a peak beyond its capacity, in one individual
  long long preassigned_lost = 0;  // pre-assigned residues holding another entry
};

// The pre-assigned peak of every residue of a table (the later of two naming one residue, as
// the labels are applied), 0 where there is none.
std::vector<int> preassigned_peaks(const SPECTRUM_TABLE& table, int n_residues) {
  // One extra element lets residues index from 1; element 0 stays unused.
  std::vector<int> peak(static_cast<std::size_t>(n_residues) + 1, 0);
  for (int p = 1; p <= table.n_peaks; ++p) {
    if (table.peak_name(p).find_first_of("0123456789") == std::string::npos) continue;
    const int r = preassigned_residue(table.peak_name(p));
    // Peaks come in rising order, so a later label overwrites an earlier one. A residue outside
    // the sequence is passed over here, whereas APPLY_PREASSIGNED_PEAKS stops with an error on it.
    if (r >= 1 && r <= n_residues) peak[static_cast<std::size_t>(r)] = p;
  }
  return peak;
}

// Tallies one table over the whole group, building the pre-assignment and candidate look-ups once
// before the loop over individuals. A single cell can raise more than one of the three tallies.
StartConflicts conflicts_of_table(const SPECTRUM_TABLE& table, int t, const RUN_COLLECTIONS& run, int group_size,
                                  int n_residues) {
  StartConflicts conflicts;
  const std::vector<int> preassigned = preassigned_peaks(table, n_residues);
  // candidate[p] lists, as a bit per residue, where peak p may stand.
  std::vector<std::vector<bool>> candidate(static_cast<std::size_t>(table.n_peaks) + 1,
                                           std::vector<bool>(static_cast<std::size_t>(n_residues) + 1, false));
  for (int p = 1; p <= table.n_peaks; ++p) {
    for (int j = 1; j <= table.n_candidate_residues(p); ++j) {
      candidate[static_cast<std::size_t>(p)][static_cast<std::size_t>(table.candidate_residues(j, p))] = true;
    }
  }
  std::vector<int> uses(static_cast<std::size_t>(table.n_peaks) + 1);
  for (int g = 1; g <= group_size; ++g) {
    const Matrix<int>& peaks = run.GROUP(g).peaks;
    // Capacity applies within one individual, so the uses restart at 0 for each.
    std::fill(uses.begin(), uses.end(), 0);
    for (int r = 1; r <= n_residues; ++r) {
      const int p = peaks(r, t);
      const int fixed = preassigned[static_cast<std::size_t>(r)];
      // Tested before empty cells are skipped, so an empty cell at a pre-assigned residue counts
      // as lost too.
      if (fixed != 0 && p != fixed) ++conflicts.preassigned_lost;
      if (p == 0) continue;
      // A pre-assigned peak at its own residue is exempt, even when its candidate list lacks that
      // residue.
      if (p != fixed && !candidate[static_cast<std::size_t>(p)][static_cast<std::size_t>(r)]) {
        ++conflicts.not_candidate;
      }
      // Each use past the limit counts: with capacity 2, four uses add 2, for the third and the
      // fourth.
      if (++uses[static_cast<std::size_t>(p)] > table.capacity(p)) ++conflicts.over_capacity;
    }
  }
  return conflicts;
}

}  // namespace

void REPORT_START_CONFLICTS(const std::string& source, const Array<SPECTRUM_TABLE>& tables, const RUN_COLLECTIONS& run,
                            int group_size, int n_residues, int n_tables, std::ostream& out) {
  for (int t = 1; t <= n_tables; ++t) {
    const StartConflicts c = conflicts_of_table(tables(t), t, run, group_size, n_residues);
    if (c.not_candidate == 0 && c.over_capacity == 0 && c.preassigned_lost == 0) continue;
    write_line(out, ConsoleLine().text("Warning: " + source + ", table " + std::to_string(t) + ": " +
                                       std::to_string(c.not_candidate) + " entries where the peak is not a candidate, " +
                                       std::to_string(c.over_capacity) + " uses beyond a peak's capacity, " +
                                       std::to_string(c.preassigned_lost) +
                                       " pre-assigned residues holding another entry; the run starts from them as "
                                       "they are (the file may belong to other tables)"));
  }
}

// GROUP must already hold group_size matrices of n_residues x n_tables, as CREATE_RUN_COLLECTIONS
// makes them. A failure part-way leaves the individuals read so far overwritten.
bool READ_INITIAL_DATA_FILE(Program program, const std::string& initial_data_file_name,
                            const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables, int group_size,
                            std::ostream& out, RUN_COLLECTIONS& run, Stop& stop) {
  const std::string name128 = fit_text(initial_data_file_name, FILE_NAME_LENGTH);
  write_line(out, ConsoleLine().text("Initialize the group using the input file: ").text(name128));
  std::ifstream file;
  if (!open_input_file(initial_data_file_name, file)) {
    return stop_with(stop, ConsoleLine().text("Fail to open the initializing file: ").text(name128));
  }
  const std::string source(trim_blanks(initial_data_file_name));
  FreeFormatReader reader(file, source);
  std::string title(FILE_NAME_LENGTH, ' ');
  if (!reader.read(text_item(title, FILE_NAME_LENGTH), "the title Output_data")) return read_error(stop, reader);
  if (!initial_title_accepted(program, title)) {
    return stop_with(stop, ConsoleLine().text(
                               "The title of the input initial data file does not begin with \"Output_data\", "
                               "please check."));
  }
  std::vector<ReadItem> items;
  for (int g = 1; g <= group_size; ++g) {
    Matrix<int>& peaks = run.GROUP(g).peaks;
    for (int t = 1; t <= n_tables; ++t) {
      items.clear();
      // The items stand for the matrix cells that receive the numbers, so the list is rebuilt for
      // each table's column.
      for (int r = 1; r <= n_residues; ++r) items.push_back(integer_item(peaks(r, t)));
      if (!reader.read(items, "individual " + std::to_string(g) + ", table " + std::to_string(t) + ": " +
                                  std::to_string(n_residues) + " peak numbers")) {
        return read_error(stop, reader);
      }
      for (int r = 1; r <= n_residues; ++r) {
        const int p = peaks(r, t);
        // Scoring uses an entry as a row index into the table's shifts, so for a table of 40 peaks
        // 0 (empty) to 40 pass and 41 stops the read.
        if (p < 0 || p > tables(t).n_peaks) {
          return stop_with_error(stop, source + ": individual " + std::to_string(g) + ", table " +
                                           std::to_string(t) + ", residue " + std::to_string(r) + ": " +
                                           std::to_string(p) + " is not a peak of the table (it has " +
                                           std::to_string(tables(t).n_peaks) + ")");
        }
      }
    }
  }
  return true;
}

}  // namespace orvelle
