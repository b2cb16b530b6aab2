/*
 * Works out which peaks may stand at which residue, and checks the labels whose digits tie a peak
 * to one residue. Candidates are built in both directions, residue to peaks and then peak to
 * residues, the second derived from the first. The checks for doubly held residues read the labels
 * alone, whereas CHECK_SOME_CANDIDATE reads the candidate counts and so needs them built first.
 * Failed checks return false with a stop; double holders can also be reported as warnings.
 */
#include "input/candidates.hpp"

#include <algorithm>
#include <bitset>
#include <ostream>
#include <string>
#include <vector>

#include "common/console_line.hpp"
#include "common/text.hpp"

namespace orvelle {

namespace {

using CodeSet = std::bitset<256>;

// The sequence must hold at least n_residues characters, and n_candidates must already have room
// for them, as it is not sized here.
void build_candidates_of_table(const std::string& sequence, int n_residues, SPECTRUM_TABLE& table) {
  // The peaks whose names hold each code, in ascending order: a residue's candidates are those
  // of its code.
  std::vector<std::vector<int>> peaks_of_code(256);
  for (int p = 1; p <= table.n_peaks; ++p) {
    const std::string& name = table.peak_name(p);
    const int last = last_non_blank(name);
    // A code repeated in one name counts once: "GGA" lists its peak once under G and once under A,
    // so no residue gets the same peak twice.
    CodeSet seen;
    for (int i = 0; i < last; ++i) {
      const auto code = static_cast<unsigned char>(name[static_cast<std::size_t>(i)]);
      if (seen.test(code)) continue;
      seen.set(code);
      peaks_of_code[code].push_back(p);
    }
  }
  std::vector<std::vector<int>> recorded(static_cast<std::size_t>(std::max(n_residues, 0)));
  int max_candidates = 0;
  table.n_candidates.fill(0);
  for (int i = 1; i <= n_residues; ++i) {
    const auto code = static_cast<unsigned char>(sequence[static_cast<std::size_t>(i - 1)]);
    auto& list = recorded[static_cast<std::size_t>(i - 1)];
    list = peaks_of_code[code];
    table.n_candidates(i) = static_cast<int>(list.size());
    max_candidates = std::max(max_candidates, table.n_candidates(i));
  }
  // The longest list sets the row count, so shorter columns end in unused rows; loops over a
  // residue's candidates must stop at n_candidates(i).
  table.candidates = Matrix<int>(max_candidates, n_residues);
  for (int i = 1; i <= n_residues; ++i) {
    const auto& list = recorded[static_cast<std::size_t>(i - 1)];
    for (std::size_t j = 0; j < list.size(); ++j) table.candidates(static_cast<int>(j) + 1, i) = list[j];
  }
}

void build_candidate_counts_of_table(int n_residues, SPECTRUM_TABLE& table) {
  table.n_candidate_residues.fill(0);
  for (int i = 1; i <= n_residues; ++i) {
    for (int j = 1; j <= table.n_candidates(i); ++j) ++table.n_candidate_residues(table.candidates(j, i));
  }
  int max_residues = 0;
  for (int p = 1; p <= table.n_peaks; ++p) max_residues = std::max(max_residues, table.n_candidate_residues(p));
  table.candidate_residues = Matrix<int>(max_residues, std::max(table.n_peaks, 0));
}

void build_candidate_residues_of_table(int n_residues, SPECTRUM_TABLE& table) {
  // Entries written so far for each peak. Residues are visited in ascending order, so each peak's
  // list comes out ascending too.
  std::vector<int> filled(static_cast<std::size_t>(std::max(table.n_peaks, 0)), 0);
  for (int i = 1; i <= n_residues; ++i) {
    for (int j = 1; j <= table.n_candidates(i); ++j) {
      const int p = table.candidates(j, i);
      table.candidate_residues(++filled[static_cast<std::size_t>(p - 1)], p) = i;
    }
  }
}

}  // namespace

// The passes depend on each other: the counts read the candidates, and the last pass writes into
// the matrix that the counts sized. For sequence "MQI" and peaks named "M" and "QI", residues 1, 2
// and 3 get peaks 1, 2 and 2, and peak 2 gets residues 2 and 3.
void BUILD_CANDIDATE_TABLES(const std::string& sequence, int n_residues, Array<SPECTRUM_TABLE>& tables) {
  for (SPECTRUM_TABLE& table : tables) build_candidates_of_table(sequence, n_residues, table);
  for (SPECTRUM_TABLE& table : tables) build_candidate_counts_of_table(n_residues, table);
  for (SPECTRUM_TABLE& table : tables) build_candidate_residues_of_table(n_residues, table);
}

int preassigned_residue(const std::string& peak_name) {
  std::string digits;
  for (const char c : peak_name) {
    if (c >= '0' && c <= '9') digits += c;
  }
  int residue = 0;
  // Digits are joined across letters, so "A1B23" gives 123; the limit of four makes "K12345" give
  // 1234 and keeps the int far from overflow.
  for (std::size_t i = 0; i < digits.size() && i < 4; ++i) residue = residue * 10 + (digits[i] - '0');
  return residue;
}

std::vector<std::string> DOUBLE_PREASSIGNMENTS(int n_residues, const Array<SPECTRUM_TABLE>& tables) {
  std::vector<std::string> found;
  for (int k = 1; k <= tables.size(); ++k) {
    const SPECTRUM_TABLE& table = tables(k);
    std::vector<int> holder(static_cast<std::size_t>(std::max(n_residues, 0)) + 1, 0);
    for (int p = 1; p <= table.n_peaks; ++p) {
      if (table.peak_name(p).find_first_of("0123456789") == std::string::npos) continue;
      const int r = preassigned_residue(table.peak_name(p));
      if (r < 1 || r > n_residues) continue;
      int& first = holder[static_cast<std::size_t>(r)];
      if (first != 0) {
        found.push_back("peaks " + std::to_string(first) + " and " + std::to_string(p) + " of table " +
                        std::to_string(k) + " are both pre-assigned to residue " + std::to_string(r));
      }
      // The newer peak becomes the holder, so peaks 2, 5 and 9 of one residue are reported as 2
      // with 5, then 5 with 9.
      first = p;
    }
  }
  return found;
}

bool CHECK_SINGLE_PREASSIGNMENTS(int n_residues, const Array<SPECTRUM_TABLE>& tables, Stop& stop) {
  const std::vector<std::string> found = DOUBLE_PREASSIGNMENTS(n_residues, tables);
  if (found.empty()) return true;
  return stop_with_error(stop, found.front() + ": remove the number from one of the labels");
}

void REPORT_DOUBLE_PREASSIGNMENTS(int n_residues, const Array<SPECTRUM_TABLE>& tables, std::ostream& out) {
  for (const std::string& pair : DOUBLE_PREASSIGNMENTS(n_residues, tables)) {
    write_line(out, ConsoleLine().text("Warning: " + pair + "; the later one stands: remove the number from one "
                                                            "of the labels"));
  }
}

bool CHECK_SOME_CANDIDATE(int n_residues, const Array<SPECTRUM_TABLE>& tables, Stop& stop) {
  // With no tables or no residues the loops find nothing, and the stop is raised as well.
  for (const SPECTRUM_TABLE& table : tables) {
    for (int i = 1; i <= n_residues; ++i) {
      if (table.n_candidates(i) != 0) return true;
    }
  }
  return stop_with_error(stop,
                         "no residue has a candidate peak in any table: the letters of the peak labels must be "
                         "residue codes of the sequence, written as the sequence file writes them (case counts)");
}

}  // namespace orvelle
