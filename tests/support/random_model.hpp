#pragma once
// Test helper: spectrum tables, connection rows and individuals built in code, written out by
// hand or drawn at random.
//
// Hand-built pieces:
//   make_table(shifts, tolerances, capacity)     peak p gets row p-1 of shifts and tolerances
//   set_candidates(table, n_residues, residues_of_peak)
//                                                 fills the four candidate lookups from the
//                                                 residues each peak may stand at
//   mark_preassigned(table, residue)              n_candidates(residue) = -1, lookups kept
//   make_connections({{a, b, col_a, col_b, off_a, off_b}, ...})
//   make_individual(n_residues, n_tables, {{residue, table, peak}, ...})
//   uses_of(peaks, n_residues, table, peak)       residues holding the peak in the table
//
// Random pieces draw from the std::mt19937 they are given, never from a run's RandomStream, so
// a test can seed the stream it hands in independently of how its inputs were made:
//   random_model(rng, shape)    a Model of 1..max_residues residues and 1..max_tables tables
//                               (at least 2 when shape.distinct_tables holds);
//                               rows join two different tables unless shape.distinct_tables is
//                               false; some shifts are absent (above 1000), exactly 1000, zero
//                               or negative; shifts lie close together so that rows both agree
//                               and disagree
//   random_individual(model, rng, fill)
//                               pre-assigned entries hold their peak; every other entry is 0 or
//                               (with chance `fill`) a candidate of its residue whose uses in the
//                               table are below its capacity; counts from EVALUATE_IDV
//   evaluate(model, peaks)      the four counts of EVALUATE_IDV as a Counts record

#include <algorithm>
#include <array>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "common/array.hpp"
#include "common/matrix.hpp"
#include "common/text.hpp"
#include "input/connection_table.hpp"
#include "input/spectrum_table.hpp"
#include "model/assignment.hpp"
#include "model/evaluation.hpp"

namespace orvelle {

// The four counts as gtest prints them in a failure.
inline std::ostream& operator<<(std::ostream& out, const Counts& c) {
  return out << "{Ng " << c.Ng << ", Nb " << c.Nb << ", Ne " << c.Ne << ", Nu " << c.Nu << "}";
}

}  // namespace orvelle

namespace orvelle::test {

struct ConnectionRow {
  int table_a, table_b, column_a, column_b, offset_a, offset_b;
};

struct Placed {
  int residue, table, peak;
};

using ::orvelle::Counts;


// A table with the given peaks and blank names; its candidate lookups are empty until
// set_candidates fills them.
inline SPECTRUM_TABLE make_table(const std::vector<std::vector<float>>& shifts,
                                 const std::vector<std::vector<float>>& tolerances, const std::vector<int>& capacity) {
  SPECTRUM_TABLE table;
  table.n_peaks = static_cast<int>(shifts.size());
  table.n_columns = shifts.empty() ? 0 : static_cast<int>(shifts.front().size());
  table.shift = Matrix<float>(table.n_peaks, table.n_columns);
  table.tolerance = Matrix<float>(table.n_peaks, table.n_columns);
  table.capacity = Array<int>(table.n_peaks);
  table.peak_name = Array<std::string>(table.n_peaks, std::string(20, ' '));
  table.peak_label = Array<std::string>(table.n_peaks, std::string(100, ' '));
  for (int p = 1; p <= table.n_peaks; ++p) {
    for (int c = 1; c <= table.n_columns; ++c) {
      table.shift(p, c) = shifts[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(c - 1)];
      table.tolerance(p, c) = tolerances[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(c - 1)];
    }
    table.capacity(p) = capacity[static_cast<std::size_t>(p - 1)];
  }
  return table;
}

// A table of n_peaks peaks with one column (shift 50, tolerance 0.1) and the given capacity.
inline SPECTRUM_TABLE make_plain_table(int n_peaks, int capacity = 1) {
  return make_table(std::vector<std::vector<float>>(static_cast<std::size_t>(n_peaks), {50.0f}),
                    std::vector<std::vector<float>>(static_cast<std::size_t>(n_peaks), {0.1f}),
                    std::vector<int>(static_cast<std::size_t>(n_peaks), capacity));
}

// residues_of_peak[p-1] lists the residues peak p is a candidate of. Fills candidates (ascending
// peaks per residue), n_candidates, candidate_residues (ascending residues per peak) and
// n_candidate_residues, with the shapes start-up gives them.
inline void set_candidates(SPECTRUM_TABLE& table, int n_residues,
                           const std::vector<std::vector<int>>& residues_of_peak) {
  std::vector<std::vector<int>> peaks_of_residue(static_cast<std::size_t>(n_residues));
  std::vector<std::vector<int>> residues(static_cast<std::size_t>(table.n_peaks));
  for (int p = 1; p <= table.n_peaks && p <= static_cast<int>(residues_of_peak.size()); ++p) {
    auto list = residues_of_peak[static_cast<std::size_t>(p - 1)];
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    residues[static_cast<std::size_t>(p - 1)] = list;
    for (const int r : list) peaks_of_residue[static_cast<std::size_t>(r - 1)].push_back(p);
  }
  int max_candidates = 0;
  for (const auto& list : peaks_of_residue) max_candidates = std::max(max_candidates, static_cast<int>(list.size()));
  int max_residues = 0;
  for (const auto& list : residues) max_residues = std::max(max_residues, static_cast<int>(list.size()));
  table.n_candidates = Array<int>(n_residues);
  table.candidates = Matrix<int>(max_candidates, n_residues);
  for (int r = 1; r <= n_residues; ++r) {
    const auto& list = peaks_of_residue[static_cast<std::size_t>(r - 1)];
    table.n_candidates(r) = static_cast<int>(list.size());
    for (std::size_t j = 0; j < list.size(); ++j) table.candidates(static_cast<int>(j) + 1, r) = list[j];
  }
  table.n_candidate_residues = Array<int>(table.n_peaks);
  table.candidate_residues = Matrix<int>(max_residues, table.n_peaks);
  for (int p = 1; p <= table.n_peaks; ++p) {
    const auto& list = residues[static_cast<std::size_t>(p - 1)];
    table.n_candidate_residues(p) = static_cast<int>(list.size());
    for (std::size_t j = 0; j < list.size(); ++j) table.candidate_residues(static_cast<int>(j) + 1, p) = list[j];
  }
}

// As start-up marks a residue whose peak is named by its label: only n_candidates changes.
inline void mark_preassigned(SPECTRUM_TABLE& table, int residue) { table.n_candidates(residue) = -1; }

inline CONNECTION_TABLE make_connections(const std::vector<ConnectionRow>& rows) {
  CONNECTION_TABLE connections;
  connections.n_connections = static_cast<int>(rows.size());
  connections.rows = Matrix<int>(connections.n_connections, 6);
  for (int r = 1; r <= connections.n_connections; ++r) {
    const ConnectionRow& row = rows[static_cast<std::size_t>(r - 1)];
    const std::array<int, 6> values = {row.table_a, row.table_b, row.column_a, row.column_b, row.offset_a,
                                       row.offset_b};
    for (int c = 1; c <= 6; ++c) connections.rows(r, c) = values[static_cast<std::size_t>(c - 1)];
  }
  INDEX_CONNECTION_TABLE(connections);
  return connections;
}

// An individual with the listed entries and 0 elsewhere; its counts are left 0, its hash is set.
inline ASSIGNMENT make_individual(int n_residues, int n_tables, const std::vector<Placed>& placed) {
  ASSIGNMENT individual;
  individual.peaks = Matrix<int>(n_residues, n_tables);
  for (const Placed& entry : placed) individual.peaks(entry.residue, entry.table) = entry.peak;
  individual.hash = PEAKS_HASH(individual.peaks);
  return individual;
}

inline int uses_of(const Matrix<int>& peaks, int n_residues, int table, int peak) {
  int count = 0;
  for (int r = 1; r <= n_residues; ++r) count += peaks(r, table) == peak ? 1 : 0;
  return count;
}

inline bool is_candidate_of(const SPECTRUM_TABLE& table, int peak, int residue) {
  for (int j = 1; j <= table.n_candidate_residues(peak); ++j) {
    if (table.candidate_residues(j, peak) == residue) return true;
  }
  return false;
}

struct Model {
  int n_residues = 0;
  int n_tables = 0;
  Array<SPECTRUM_TABLE> tables;
  CONNECTION_TABLE connections;
  Matrix<int> preassigned;  // (residue, table): the pre-assigned peak, 0 where there is none
};

struct RandomModelShape {
  int max_residues = 8;
  int max_tables = 3;  // taken as at least 2 when distinct_tables holds
  int max_peaks = 6;
  int max_columns = 2;
  int max_connections = 6;
  bool distinct_tables = true;     // every row joins two different tables
  double candidate_share = 0.4;    // chance that a peak is a candidate of a residue
  double preassigned_share = 0.1;  // chance that a residue of a table is pre-assigned
  int max_capacity = 2;            // capacities are drawn in 0..max_capacity
};

inline Counts evaluate(const Model& model, const Matrix<int>& peaks) {
  return EVALUATE_IDV(peaks, model.tables, model.connections, model.n_tables, model.n_residues,
                      model.connections.n_connections);
}

namespace detail {

inline int uniform(std::mt19937& rng, int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }
inline bool chance(std::mt19937& rng, double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < p; }

// Shifts on a 0.1 grid around 50 with tolerances up to 0.2, so that rows both agree and
// disagree; now and then an absent shift, exactly 1000, zero or a negative value.
inline float random_shift(std::mt19937& rng) {
  switch (uniform(rng, 0, 19)) {
    case 0: return 1000.5f;
    case 1: return 1000.0f;
    case 2: return 0.0f;
    case 3: return -2.0f;
    default: return 50.0f + 0.1f * static_cast<float>(uniform(rng, 0, 5));
  }
}

inline float random_tolerance(std::mt19937& rng) { return 0.05f * static_cast<float>(uniform(rng, 0, 4)); }

}  // namespace detail

inline Model random_model(std::mt19937& rng, const RandomModelShape& shape = {}) {
  Model model;
  model.n_residues = detail::uniform(rng, 1, shape.max_residues);
  model.n_tables = shape.distinct_tables ? detail::uniform(rng, 2, std::max(shape.max_tables, 2))
                                         : detail::uniform(rng, 1, std::max(shape.max_tables, 1));
  model.tables = Array<SPECTRUM_TABLE>(model.n_tables);
  model.preassigned = Matrix<int>(model.n_residues, model.n_tables);
  for (int t = 1; t <= model.n_tables; ++t) {
    const int n_peaks = detail::uniform(rng, 1, shape.max_peaks);
    const int n_columns = detail::uniform(rng, 1, shape.max_columns);
    std::vector<std::vector<float>> shifts(static_cast<std::size_t>(n_peaks));
    std::vector<std::vector<float>> tolerances(static_cast<std::size_t>(n_peaks));
    std::vector<int> capacity(static_cast<std::size_t>(n_peaks));
    std::vector<std::vector<int>> residues_of_peak(static_cast<std::size_t>(n_peaks));
    for (std::size_t p = 0; p < static_cast<std::size_t>(n_peaks); ++p) {
      for (int c = 0; c < n_columns; ++c) {
        shifts[p].push_back(detail::random_shift(rng));
        tolerances[p].push_back(detail::random_tolerance(rng));
      }
      capacity[p] = detail::uniform(rng, 0, shape.max_capacity);
      for (int r = 1; r <= model.n_residues; ++r) {
        if (detail::chance(rng, shape.candidate_share)) residues_of_peak[p].push_back(r);
      }
    }
    SPECTRUM_TABLE table = make_table(shifts, tolerances, capacity);
    set_candidates(table, model.n_residues, residues_of_peak);
    for (int r = 1; r <= model.n_residues; ++r) {
      if (detail::chance(rng, shape.preassigned_share)) {
        mark_preassigned(table, r);
        model.preassigned(r, t) = detail::uniform(rng, 1, n_peaks);
      }
    }
    model.tables(t) = table;
  }
  std::vector<ConnectionRow> rows;
  const int n_rows = detail::uniform(rng, 1, shape.max_connections);
  for (int k = 0; k < n_rows; ++k) {
    ConnectionRow row{};
    row.table_a = detail::uniform(rng, 1, model.n_tables);
    do {
      row.table_b = detail::uniform(rng, 1, model.n_tables);
    } while (shape.distinct_tables && row.table_b == row.table_a);
    row.column_a = detail::uniform(rng, 1, model.tables(row.table_a).n_columns);
    row.column_b = detail::uniform(rng, 1, model.tables(row.table_b).n_columns);
    row.offset_b = detail::uniform(rng, -1, 1);
    row.offset_a = row.offset_b + detail::uniform(rng, -1, 1);
    rows.push_back(row);
  }
  model.connections = make_connections(rows);
  return model;
}

inline ASSIGNMENT random_individual(const Model& model, std::mt19937& rng, double fill = 0.6) {
  ASSIGNMENT individual;
  individual.peaks = model.preassigned;
  for (int t = 1; t <= model.n_tables; ++t) {
    const SPECTRUM_TABLE& table = model.tables(t);
    for (int r = 1; r <= model.n_residues; ++r) {
      const int nc = table.n_candidates(r);
      if (nc < 1 || !detail::chance(rng, fill)) continue;
      std::vector<int> open;
      for (int j = 1; j <= nc; ++j) {
        const int p = table.candidates(j, r);
        if (uses_of(individual.peaks, model.n_residues, t, p) < table.capacity(p)) open.push_back(p);
      }
      if (!open.empty()) {
        individual.peaks(r, t) = open[static_cast<std::size_t>(detail::uniform(rng, 0, static_cast<int>(open.size()) - 1))];
      }
    }
  }
  const Counts c = evaluate(model, individual.peaks);
  individual.counts = c;
  individual.hash = PEAKS_HASH(individual.peaks);
  return individual;
}

// A table holding only what the candidate tables need: its peaks' names (derived from the
// labels as the reader does) and the per-residue and per-peak arrays sized as the reader sizes them.
inline SPECTRUM_TABLE labelled_table(const std::vector<std::string>& labels, int n_residues) {
  SPECTRUM_TABLE table;
  table.n_peaks = static_cast<int>(labels.size());
  table.n_columns = 1;
  table.peak_label = Array<std::string>(table.n_peaks);
  table.peak_name = Array<std::string>(table.n_peaks);
  for (int p = 1; p <= table.n_peaks; ++p) {
    table.peak_label(p) = fit_text(labels[static_cast<std::size_t>(p - 1)], PEAK_LABEL_LENGTH);
    table.peak_name(p) = derive_peak_name(table.peak_label(p));
  }
  table.n_candidates = Array<int>(n_residues);
  table.n_candidate_residues = Array<int>(table.n_peaks);
  return table;
}

// A group of individuals with empty matrices, n_residues x n_tables.
inline Array<ASSIGNMENT> empty_group(int group_size, int n_residues, int n_tables) {
  Array<ASSIGNMENT> group(group_size);
  for (ASSIGNMENT& a : group) a.peaks = Matrix<int>(n_residues, n_tables);
  return group;
}

}  // namespace orvelle::test
