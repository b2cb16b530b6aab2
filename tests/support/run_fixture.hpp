#pragma once
// Fixtures of the run and program tests: spectrum tables built in memory, a run over them with its
// collections and candidate tables, group members set from literal matrices and counts, a
// stream's state after some draws, and a scratch folder for whole runs of the programs.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/random_stream.hpp"
#include "common/text.hpp"
#include "run/run.hpp"
#include "input/candidates.hpp"
#include "model/evaluation.hpp"
#include "tests/support/scratch_folder.hpp"

namespace orvelle::test {

struct PeakInput {
  std::vector<float> shifts;  // one per column of the table
  std::string label;
  int capacity = 1;
};

struct TableInput {
  std::vector<float> tolerances;  // one per column, the same for every peak
  std::vector<PeakInput> peaks;
};

inline SPECTRUM_TABLE make_table(const TableInput& input, int n_residues) {
  SPECTRUM_TABLE table;
  table.n_peaks = static_cast<int>(input.peaks.size());
  table.n_columns = static_cast<int>(input.tolerances.size());
  table.shift = Matrix<float>(table.n_peaks, table.n_columns);
  table.tolerance = Matrix<float>(table.n_peaks, table.n_columns);
  table.capacity = Array<int>(table.n_peaks);
  table.peak_name = Array<std::string>(table.n_peaks);
  table.peak_label = Array<std::string>(table.n_peaks);
  table.n_candidates = Array<int>(n_residues);
  table.n_candidate_residues = Array<int>(table.n_peaks);
  for (int p = 1; p <= table.n_peaks; ++p) {
    const PeakInput& peak = input.peaks[static_cast<std::size_t>(p - 1)];
    for (int c = 1; c <= table.n_columns; ++c) {
      table.shift(p, c) = peak.shifts[static_cast<std::size_t>(c - 1)];
      table.tolerance(p, c) = input.tolerances[static_cast<std::size_t>(c - 1)];
    }
    table.capacity(p) = peak.capacity;
    table.peak_label(p) = fit_text(peak.label, PEAK_LABEL_LENGTH);
    table.peak_name(p) = derive_peak_name(table.peak_label(p));
  }
  return table;
}

using ConnectionRow = std::array<int, 6>;

// A run over `sequence` and the tables, every collection created and the candidate tables
// built; parameters other than the two sizes are left for the test to set.
inline RUN make_run(const std::string& sequence, const std::vector<TableInput>& tables,
                    const std::vector<ConnectionRow>& rows, int group_size, int pool_size) {
  RUN run;
  run.sequence = sequence;
  run.n_residues = static_cast<int>(sequence.size());
  run.n_tables = static_cast<int>(tables.size());
  run.parameters.n_tables = run.n_tables;
  run.parameters.group_size = group_size;
  run.parameters.pool_size = pool_size;
  run.tables = Array<SPECTRUM_TABLE>(run.n_tables);
  for (int t = 1; t <= run.n_tables; ++t)
    run.tables(t) = make_table(tables[static_cast<std::size_t>(t - 1)], run.n_residues);
  run.connections.n_connections = static_cast<int>(rows.size());
  run.connections.rows = Matrix<int>(run.connections.n_connections, 6);
  for (int i = 1; i <= run.connections.n_connections; ++i) {
    for (int k = 1; k <= 6; ++k)
      run.connections.rows(i, k) = rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k - 1)];
  }
  INDEX_CONNECTION_TABLE(run.connections);
  CREATE_RUN_COLLECTIONS(group_size, pool_size, run.n_residues, run.n_tables, run.collections);
  BUILD_CANDIDATE_TABLES(run.sequence, run.n_residues, run.tables);
  return run;
}

// A small but ordinary input: ten residues, an intra-residue table (H, N of residue i) and a
// sequential table (H, N of residue i and N of residue i - 1), one true peak per residue and
// table plus two peaks that fit any residue. Labels name the true type and one other type, so
// most residues have several candidates and most peaks several candidate residues; some labels
// carry notes in parentheses. Every connection row joins the two different tables.
struct InputSet {
  std::string sequence;
  std::vector<TableInput> tables;
  std::vector<ConnectionRow> rows;
};

inline InputSet ordinary_input() {
  InputSet input;
  input.sequence = "MGTYKLILNG";
  const int n = static_cast<int>(input.sequence.size());
  auto h = [](int i) { return 7.3f + 0.23f * static_cast<float>(i); };
  auto n15 = [](int i) { return 104.0f + 2.1f * static_cast<float>((7 * i) % 11); };
  TableInput intra{{0.03f, 0.3f}, {}};
  TableInput sequential{{0.03f, 0.3f, 0.3f}, {}};
  for (int i = 1; i <= n; ++i) {
    const char own = input.sequence[static_cast<std::size_t>(i - 1)];
    const char other = input.sequence[static_cast<std::size_t>(i % n)];
    std::string label{own, other};
    if (i % 3 == 0) label = std::string{own} + "(n" + std::to_string(i) + ")" + std::string{other};
    intra.peaks.push_back({{h(i), n15(i)}, label, 1});
    sequential.peaks.push_back({{h(i), n15(i), i == 1 ? 9999.0f : n15(i - 1)}, std::string{other, own}, 1});
  }
  const std::string every_type = "MGTYKLIN";
  intra.peaks.push_back({{8.9f, 121.0f}, every_type, 1});
  sequential.peaks.push_back({{8.9f, 121.0f, 118.0f}, every_type, 2});
  input.tables = {intra, sequential};
  input.rows = {{1, 2, 1, 1, 0, 0}, {1, 2, 2, 2, 0, 0}, {1, 2, 2, 3, 1, 0}};
  return input;
}

inline RUN make_run(const InputSet& input, int group_size, int pool_size) {
  return make_run(input.sequence, input.tables, input.rows, group_size, pool_size);
}

// The input set as the program's files: the sequence, one spectrum file per table and the
// connection table.
inline std::string sequence_file_text(const InputSet& input) { return input.sequence + "\n"; }

inline std::string spectrum_file_text(const TableInput& table) {
  std::ostringstream text;
  text << table.peaks.size() << ' ' << table.tolerances.size() << '\n';
  for (const PeakInput& peak : table.peaks) {
    for (const float s : peak.shifts) text << s << ' ';
    for (const float t : table.tolerances) text << t << ' ';
    text << peak.capacity << ' ' << peak.label << '\n';
  }
  return text.str();
}

inline std::string connection_file_text(const InputSet& input) {
  std::ostringstream text;
  text << input.rows.size() << '\n';
  for (const ConnectionRow& row : input.rows) {
    for (const int v : row) text << v << ' ';
    text << '\n';
  }
  return text.str();
}

// A matrix given table by table: columns[t - 1][r - 1] is the peak of table t at residue r.
using Columns = std::vector<std::vector<int>>;

inline Matrix<int> peaks_of(const Columns& columns) {
  const int n_tables = static_cast<int>(columns.size());
  const int n_residues = n_tables == 0 ? 0 : static_cast<int>(columns[0].size());
  Matrix<int> peaks(n_residues, n_tables);
  for (int t = 1; t <= n_tables; ++t) {
    for (int r = 1; r <= n_residues; ++r)
      peaks(r, t) = columns[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(r - 1)];
  }
  return peaks;
}

using ::orvelle::Counts;

// A group whose members carry the given counts; member g's matrix is the 1 x 1 matrix (g), so a
// reordering shows which member went where.
inline RUN_COLLECTIONS group_with_counts(const std::vector<Counts>& counts) {
  const int m = static_cast<int>(counts.size());
  RUN_COLLECTIONS c;
  CREATE_RUN_COLLECTIONS(m, m, 1, 1, c);
  for (int g = 1; g <= m; ++g) {
    const Counts& k = counts[static_cast<std::size_t>(g - 1)];
    ASSIGNMENT& a = c.GROUP(g);
    a.peaks(1, 1) = g;
    a.counts = k;
  }
  return c;
}

inline std::vector<int> member_order(const RUN_COLLECTIONS& c, int m) {
  std::vector<int> order;
  for (int i = 1; i <= m; ++i) order.push_back(c.GROUP(i).peaks(1, 1));
  return order;
}

// The counts a full evaluation gives for the matrix.
inline Counts evaluated_counts(const RUN& run, const Matrix<int>& peaks) {
  return EVALUATE_IDV(peaks, run.tables, run.connections, run.n_tables, run.n_residues, run.connections.n_connections);
}

// GROUP(g) holds the matrix, with the counts of its full evaluation and its hash.
inline void set_member(RUN& run, int g, const Columns& columns) {
  ASSIGNMENT& a = run.collections.GROUP(g);
  a.peaks = peaks_of(columns);
  a.counts = evaluated_counts(run, a.peaks);
  a.hash = PEAKS_HASH(a.peaks);
}

// Number of entries in which two matrices of one shape differ.
inline int entries_differing(const Matrix<int>& a, const Matrix<int>& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.values().size(); ++i) n += a.values()[i] != b.values()[i] ? 1 : 0;
  return n;
}

// The state of a stream seeded with `seed` after `draws` values.
inline std::uint32_t state_after(std::uint32_t seed, long long draws) {
  RandomStream s;
  s.set(seed);
  for (long long i = 0; i < draws; ++i) s.next();
  return s.state();
}

inline std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace orvelle::test
