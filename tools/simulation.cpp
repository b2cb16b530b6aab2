/*
 * Builds artificial peak tables from an assigned shift list and writes them with the sequence,
 * connection, control, answer and truth files. SIMULATE checks the options, cuts out the residue
 * range, fills the tables, labels the peaks, sets the anchors and counts the true pairs;
 * WRITE_SIMULATED_SET only formats the finished set. One random stream runs through all tables and
 * then the anchors, so the order of the draws is part of the result for a seed. Residues are
 * numbered from 1 within the selected range, not as in the full list.
 */
#include "tools/simulation.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string_view>

#include "tools/peak_list_files.hpp"
#include "tools/random_stream.hpp"

namespace orvelle::tools {
namespace {

constexpr std::string_view ALL_BUT_PROLINE = "ACDEFGHIKLMNQRSTVWY";
constexpr std::string_view ALL_BUT_GLYCINE_AND_PROLINE = "ACDEFHIKLMNQRSTVWY";
constexpr std::string_view REST = "CDEFHIKLMNQRVWY";  // neither G, A, S, T nor P
constexpr std::size_t MAX_LABEL = 100;
constexpr std::size_t MAX_NAME = 20;

// Borders of the classification, ppm. Glycine CA lies near 45 and has no CB; alanine CB near 19;
// serine and threonine CB near 64 and 70, above their CA; the rest has CB from about 26 to 50.
constexpr double GLYCINE_CA_MAX = 48.5;
constexpr double NON_GLYCINE_CA_MIN = 50.0;
constexpr double ALANINE_CB_MAX = 26.0;
// The CB ranges overlap, at 24 to 26 for alanine and the rest and at 54 to 58 for the rest and
// Ser/Thr. They leave no gap, so a present CB gets at least one letter.
constexpr double REST_CB_MIN = 24.0;
constexpr double REST_CB_MAX = 58.0;
constexpr double SER_THR_CB_MIN = 54.0;

// Columns 1 and 2 of each table are H and N of residue i, which amides_agree and amide_distance
// rely on. The order of the tables fixes the numbers 1 to 4 used in connection_rows.
std::vector<SimulatedTable> table_layouts(const SimulationOptions& options) {
  auto tolerance_of = [&](Nucleus nucleus) {
    // The floor of 0.001 ppm, the rounding step of the shifts, keeps a zero sigma from giving a
    // zero tolerance: SHIFTS_AGREE compares strictly and amide_distance divides by the tolerances.
    return std::max(options.tolerance_factor * options.sigma[static_cast<std::size_t>(nucleus)], 0.001);
  };
  auto table = [&](std::string file, std::string description, std::vector<ColumnSource> columns) {
    SimulatedTable t;
    t.file_name = std::move(file);
    t.description = std::move(description);
    t.columns = std::move(columns);
    for (const ColumnSource& c : t.columns) t.tolerance.push_back(tolerance_of(c.nucleus));
    return t;
  };
  std::vector<SimulatedTable> tables;
  tables.push_back(table("intra.txt", "H, N, CA, CB of residue i",
                         {{NUCLEUS_H, 0}, {NUCLEUS_N, 0}, {NUCLEUS_CA, 0}, {NUCLEUS_CB, 0}}));
  tables.push_back(table("sequential.txt", "H, N of residue i, CA, CB of residue i-1",
                         {{NUCLEUS_H, 0}, {NUCLEUS_N, 0}, {NUCLEUS_CA, -1}, {NUCLEUS_CB, -1}}));
  if (options.carbonyl) {
    tables.push_back(table("carbonyl_intra.txt", "H, N, C of residue i", {{NUCLEUS_H, 0}, {NUCLEUS_N, 0}, {NUCLEUS_C, 0}}));
    tables.push_back(
        table("carbonyl_sequential.txt", "H, N of residue i, C of residue i-1", {{NUCLEUS_H, 0}, {NUCLEUS_N, 0}, {NUCLEUS_C, -1}}));
  }
  return tables;
}

// Tables and columns count from 1. A row links residue i in table_a with residue i + offset_a -
// offset_b in table_b: for CA, with offsets 0 and -1, residue 10 of the intra table goes with
// residue 11 of the sequential one. The rows for tables 3 and 4 need the carbonyl tables, so
// table_layouts must see the same option.
std::vector<ConnectionRow> connection_rows(bool carbonyl) {
  std::vector<ConnectionRow> rows = {
      {1, 2, 1, 1, 0, 0, "H of residue i: intra at i, sequential at i"},
      {1, 2, 2, 2, 0, 0, "N of residue i: intra at i, sequential at i"},
      {1, 2, 3, 3, 0, -1, "CA of residue i: intra at i, sequential at i+1"},
      {1, 2, 4, 4, 0, -1, "CB of residue i: intra at i, sequential at i+1"},
  };
  if (carbonyl) {
    rows.push_back({1, 3, 1, 1, 0, 0, "H: intra and carbonyl intra at i"});
    rows.push_back({1, 3, 2, 2, 0, 0, "N: intra and carbonyl intra at i"});
    rows.push_back({1, 4, 1, 1, 0, 0, "H: intra and carbonyl sequential at i"});
    rows.push_back({1, 4, 2, 2, 0, 0, "N: intra and carbonyl sequential at i"});
    rows.push_back({3, 4, 3, 3, 0, -1, "C of residue i: carbonyl intra at i, carbonyl sequential at i+1"});
  }
  return rows;
}

// Three decimals, as spectrum_text prints them, so that labels and pair counts are worked out on
// the very values the files show.
double rounded(double ppm) { return std::round(ppm * 1000.0) / 1000.0; }

double true_shift(const std::vector<ResidueShifts>& residues, int residue, const ColumnSource& column) {
  const int source = residue + column.offset;
  // A neighbour outside the selected range counts as absent even if the full list has it, so the
  // first residue of the range gets no sequential peak.
  if (source < 1 || source > static_cast<int>(residues.size())) return ABSENT_SHIFT;
  return residues[static_cast<std::size_t>(source - 1)].shift[static_cast<std::size_t>(column.nucleus)];
}

// The peak of residue i in a table exists when the residue has its amide H and N and at least one
// other column of the table has a shift.
bool make_true_peak(const std::vector<ResidueShifts>& residues, const SimulatedTable& table, int residue,
                    SimulatedPeak& peak) {
  peak = SimulatedPeak();
  peak.residue = residue;
  bool amide = true;
  bool other = false;
  for (const ColumnSource& column : table.columns) {
    const double shift = true_shift(residues, residue, column);
    peak.shift.push_back(shift);
    const bool is_amide = column.offset == 0 && (column.nucleus == NUCLEUS_H || column.nucleus == NUCLEUS_N);
    // An absent H or N rules the peak out. Any other absent shift stays in its column as
    // ABSENT_SHIFT, so the columns keep their places.
    if (is_amide) amide = amide && is_present(shift);
    if (!is_amide && is_present(shift)) other = true;
  }
  return amide && other;
}

void add_noise(const SimulationOptions& options, const SimulatedTable& table, SimulatedPeak& peak,
               RandomStream& random) {
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    // Absent values are skipped, which keeps them exactly at the marker and uses up no random
    // draws.
    if (!is_present(peak.shift[c])) continue;
    const double sigma = options.sigma[static_cast<std::size_t>(table.columns[c].nucleus)];
    peak.shift[c] = rounded(peak.shift[c] + sigma * gaussian(random));
  }
}

// A noise peak takes each shift from a residue drawn at random, so that it lies where real peaks
// lie (a CB drawn from a glycine stays absent; for any other nucleus an absent value is drawn
// again), and then gets the noise of a real peak.
SimulatedPeak noise_peak(const SimulationOptions& options, const std::vector<ResidueShifts>& residues,
                         const SimulatedTable& table, RandomStream& random) {
  // Bounds the redraws: if a nucleus has no shift in the whole range, its column stays absent
  // instead of looping forever.
  constexpr int MAX_DRAWS = 100;
  SimulatedPeak peak;
  for (const ColumnSource& column : table.columns) {
    double shift = ABSENT_SHIFT;
    for (int draw = 0; draw < MAX_DRAWS; ++draw) {
      // Each column draws a residue of its own, so one noise peak can mix the shifts of several.
      // The residue list must not be empty; SIMULATE's range check sees to that.
      const int r = index_below(random, static_cast<int>(residues.size()));
      shift = residues[static_cast<std::size_t>(r)].shift[static_cast<std::size_t>(column.nucleus)];
      if (is_present(shift) || column.nucleus == NUCLEUS_CB) break;
    }
    peak.shift.push_back(shift);
  }
  add_noise(options, table, peak, random);
  return peak;
}

template <typename T>
void shuffle_in_place(std::vector<T>& items, RandomStream& random) {
  // Fisher-Yates from the back: item k - 1 swaps with a random one of the first k, itself
  // included, so every order can come up.
  for (std::size_t k = items.size(); k > 1; --k) {
    const std::size_t j = static_cast<std::size_t>(index_below(random, static_cast<int>(k)));
    std::swap(items[k - 1], items[j]);
  }
}

void build_table(const SimulationOptions& options, const std::vector<ResidueShifts>& residues, SimulatedTable& table,
                 RandomStream& random) {
  std::vector<SimulatedPeak> peaks;
  for (int r = 1; r <= static_cast<int>(residues.size()); ++r) {
    SimulatedPeak peak;
    if (make_true_peak(residues, table, r, peak)) peaks.push_back(peak);
  }
  // Rounded to the nearest count: 0.05 of 48 true peaks is 2.4, so 2 are dropped. The shuffle
  // below makes the erased front part a random choice.
  table.n_missing = static_cast<int>(std::lround(options.missing_fraction * static_cast<double>(peaks.size())));
  table.n_missing = std::clamp(table.n_missing, 0, static_cast<int>(peaks.size()));
  shuffle_in_place(peaks, random);
  peaks.erase(peaks.begin(), peaks.begin() + table.n_missing);
  for (SimulatedPeak& peak : peaks) add_noise(options, table, peak, random);
  for (int k = 0; k < options.noise_peaks; ++k) peaks.push_back(noise_peak(options, residues, table, random));
  // Mixes the noise peaks, appended last, among the true ones. From here on a peak's position is
  // its number in the truth file, so the order must not change again.
  shuffle_in_place(peaks, random);
  table.peaks = std::move(peaks);
}

bool amides_agree(const SimulatedTable& a, const SimulatedPeak& p, const SimulatedTable& b, const SimulatedPeak& q) {
  for (std::size_t c = 0; c < 2; ++c) {
    if (!SHIFTS_AGREE(p.shift[c], a.tolerance[c], q.shift[c], b.tolerance[c])) return false;
  }
  return true;
}

// Squared distance in units of the combined tolerance. For tolerances 0.03 and 0.04 the unit is
// 0.05 ppm, so peaks 0.025 ppm apart in H with equal N give 0.25. Both peaks need H and N, which
// label_by_amide ensures by calling amides_agree first.
double amide_distance(const SimulatedTable& a, const SimulatedPeak& p, const SimulatedTable& b,
                      const SimulatedPeak& q) {
  double d = 0.0;
  for (std::size_t c = 0; c < 2; ++c) {
    const double scaled = (p.shift[c] - q.shift[c]) / std::hypot(a.tolerance[c], b.tolerance[c]);
    d += scaled * scaled;
  }
  return d;
}

// A peak without CA/CB of its own residue: the types of the intra-residue peaks whose H and N agree
// with it, nearest first, each letter tagged with the spin system of the nearest peak that has it.
void label_by_amide(const SimulatedTable& intra, const SimulatedTable& table, SimulatedPeak& peak,
                    int& next_spin_system) {
  std::vector<std::pair<double, int>> matches;
  for (std::size_t q = 0; q < intra.peaks.size(); ++q) {
    if (amides_agree(table, peak, intra, intra.peaks[q])) {
      matches.emplace_back(amide_distance(table, peak, intra, intra.peaks[q]), static_cast<int>(q));
    }
  }
  // Pairs sort by distance and then by index, so equal distances resolve to the earlier peak.
  std::sort(matches.begin(), matches.end());
  std::array<std::string, 128> tag_of_letter;
  for (const auto& [distance, q] : matches) {
    const SimulatedPeak& match = intra.peaks[static_cast<std::size_t>(q)];
    for (const char letter : match.letters) {
      std::string& tag = tag_of_letter[static_cast<unsigned char>(letter)];
      // Matches come nearest first, so the first tag stays. If the nearest peak, system 1, allows
      // A and the next, system 2, allows A and S, the label becomes A(1)S(2).
      if (tag.empty()) tag = SPIN_SYSTEM_TAG(match.spin_system);
    }
  }
  if (matches.empty()) {
    // Nothing agrees, so the peak opens a new spin system and may be any type but proline, which
    // has no amide H. The counter is shared with label_tables, so the number is still unused.
    peak.spin_system = next_spin_system++;
    peak.letters = std::string(ALL_BUT_PROLINE);
    for (const char letter : peak.letters) tag_of_letter[static_cast<unsigned char>(letter)] = SPIN_SYSTEM_TAG(peak.spin_system);
  } else {
    peak.spin_system = intra.peaks[static_cast<std::size_t>(matches.front().second)].spin_system;
    peak.letters.clear();
    // Walking the fixed alphabet gives the letters in order and once each, however the matches
    // were sorted.
    for (const char letter : ALL_BUT_PROLINE) {
      if (!tag_of_letter[static_cast<unsigned char>(letter)].empty()) peak.letters += letter;
    }
  }
  std::vector<std::string> tags;
  for (const char letter : peak.letters) tags.push_back(tag_of_letter[static_cast<unsigned char>(letter)]);
  peak.label = TAGGED_LABEL(peak.letters, tags);
}

// Each intra peak, noise included, opens its own spin system, and that one tag goes on all of its
// letters. The other tables borrow from these peaks, so they have to wait for the first loop.
void label_tables(SimulatedSet& set) {
  SimulatedTable& intra = set.tables.front();
  int next_spin_system = 1;
  for (SimulatedPeak& peak : intra.peaks) {
    peak.spin_system = next_spin_system++;
    peak.letters = RESIDUE_TYPES(peak.shift[2], peak.shift[3]);
    peak.label = TAGGED_LABEL(peak.letters, std::vector<std::string>(peak.letters.size(), SPIN_SYSTEM_TAG(peak.spin_system)));
  }
  for (std::size_t t = 1; t < set.tables.size(); ++t) {
    for (SimulatedPeak& peak : set.tables[t].peaks) label_by_amide(intra, set.tables[t], peak, next_spin_system);
  }
}

// Anchors: residues whose peaks the user already knows. Their labels name the true type with the
// residue number after it, which pre-assigns the peak to that residue.
void apply_anchors(int n_anchors, SimulatedSet& set, RandomStream& random) {
  std::vector<int> candidates;
  for (const SimulatedPeak& peak : set.tables.front().peaks) {
    // Only residues whose true peak survived in the intra table can become anchors.
    if (peak.residue > 0) candidates.push_back(peak.residue);
  }
  // Sorting removes the shuffled order of the table, so the choice depends only on which residues
  // are present and on the random stream.
  std::sort(candidates.begin(), candidates.end());
  shuffle_in_place(candidates, random);
  // A negative request counts as 0, and one that is too large takes all candidates.
  candidates.resize(std::min(candidates.size(), static_cast<std::size_t>(std::max(n_anchors, 0))));
  std::sort(candidates.begin(), candidates.end());
  set.anchored_residues = candidates;
  for (const int r : candidates) {
    const char code = set.sequence[static_cast<std::size_t>(r - 1)];
    for (SimulatedTable& table : set.tables) {
      for (SimulatedPeak& peak : table.peaks) {
        if (peak.residue != r) continue;
        peak.letters = std::string(1, code);
        // The peak keeps its spin system tag: residue 12, an alanine in system 5, gets A(5)12. The
        // true letter replaces the candidate letters even where the shifts did not suggest it.
        peak.label = TAGGED_LABEL(peak.letters, {SPIN_SYSTEM_TAG(peak.spin_system)}) + std::to_string(r);
      }
    }
  }
}

void count_true_pairs(SimulatedSet& set) {
  set.n_true_pairs = 0;
  set.n_true_pairs_mismatch = 0;
  for (const ConnectionRow& row : set.connections) {
    const SimulatedTable& a = set.tables[static_cast<std::size_t>(row.table_a - 1)];
    const SimulatedTable& b = set.tables[static_cast<std::size_t>(row.table_b - 1)];
    const std::size_t ca = static_cast<std::size_t>(row.column_a - 1);
    const std::size_t cb = static_cast<std::size_t>(row.column_b - 1);
    for (const SimulatedPeak& p : a.peaks) {
      if (p.residue == 0 || !is_present(p.shift[ca])) continue;
      // With the offsets in use the partner is at least 1, so a noise peak, whose residue is 0, is
      // not taken for a partner.
      const int partner = p.residue + row.offset_a - row.offset_b;
      for (const SimulatedPeak& q : b.peaks) {
        if (q.residue != partner || !is_present(q.shift[cb])) continue;
        ++set.n_true_pairs;
        if (!SHIFTS_AGREE(p.shift[ca], a.tolerance[ca], q.shift[cb], b.tolerance[cb])) ++set.n_true_pairs_mismatch;
      }
    }
  }
}

// The name the programs derive from a label: the label without its parenthesised parts.
std::string name_of_label(const std::string& label) {
  std::string name;
  bool inside = false;
  for (const char c : label) {
    if (c == '(') inside = true;
    else if (c == ')') inside = false;
    else if (!inside) name += c;
  }
  return name;
}

bool check_label_lengths(const SimulatedSet& set, std::string& error) {
  for (const SimulatedTable& table : set.tables) {
    for (std::size_t p = 0; p < table.peaks.size(); ++p) {
      const std::string& label = table.peaks[p].label;
      // An unanchored label can name up to 19 types, so its name fits into 20. With two-character
      // tags the label has 19 x 5 = 95 characters; three-character tags, from spin system 1296 on,
      // would make 114 and fail.
      if (label.size() > MAX_LABEL || name_of_label(label).size() > MAX_NAME) {
        error = table.file_name + ": the label of peak " + std::to_string(p + 1) + " would be longer than " +
                std::to_string(MAX_LABEL) + " characters or its name longer than " + std::to_string(MAX_NAME);
        return false;
      }
    }
  }
  return true;
}

std::string fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The tolerances belong to the table but are repeated on every peak line. An absent shift prints
// as 9999.000, which fits the column width of 10.
std::string spectrum_text(const SimulatedTable& table) {
  std::string text = padded(std::to_string(table.peaks.size()), 4) + " " + std::to_string(table.columns.size()) +
                     "      peaks and shift columns: " + table.description + "\n";
  for (const SimulatedPeak& peak : table.peaks) {
    for (const double shift : peak.shift) text += padded(fixed(shift, 3), 10);
    text += "  ";
    for (const double tolerance : table.tolerance) text += padded(fixed(tolerance, 3), 7);
    text += "   1  " + peak.label + "\n";
  }
  return text;
}

std::string sequence_text(const std::string& sequence) {
  std::string text;
  for (std::size_t start = 0; start < sequence.size(); start += 60) text += sequence.substr(start, 60) + "\n";
  return text;
}

std::string connection_text(const std::vector<ConnectionRow>& rows) {
  std::string text = std::to_string(rows.size()) + "      rows: table_a table_b column_a column_b offset_a offset_b\n";
  for (const ConnectionRow& row : rows) {
    text += std::to_string(row.table_a) + " " + std::to_string(row.table_b) + " " + std::to_string(row.column_a) +
            " " + std::to_string(row.column_b) + " " + padded(std::to_string(row.offset_a), 2) + " " +
            padded(std::to_string(row.offset_b), 2) + "      " + row.comment + "\n";
  }
  return text;
}

// %g prints 1.0 as 1, so the added .0 keeps it recognisable as a real number. 0.05 and 1e-05
// already have a point or an exponent and stay as they are.
std::string number(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  std::string text = buffer;
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// One parameter line of a control file: the value, then its name as a comment.
std::string parameter(const std::string& value, const std::string& name) {
  return value + std::string(value.size() < 10 ? 10 - value.size() : 1, ' ') + name + "\n";
}

std::string control_head(const std::string& title_word, const SimulationOptions& options, const SimulatedSet& set,
                         const std::string& result_name, const std::string& tables_name) {
  const std::string title = options.title.empty() ? "simulated from " + std::filesystem::path(options.shifts_file).filename().string() : options.title;
  std::string text = title_word + "   " + title + "\ninput files\nsequence.txt\n";
  text += parameter(std::to_string(set.tables.size()), "number of tables");
  for (const SimulatedTable& table : set.tables) text += table.file_name + "\n";
  text += "connections.txt\nNULL\n" + result_name + "\n" + tables_name + "\nparameters\n";
  return text;
}

std::string hybrid_control_text(const SimulationOptions& options, const SimulatedSet& set) {
  const RunSettings& r = options.run;
  std::string text = control_head("ORVELLE_HY_PLAN", options, set, "result_hybrid.txt", "table_hybrid_");
  text += parameter(std::to_string(r.group_size), "group_size");
  text += parameter(std::to_string(r.pool_size), "pool_size");
  text += parameter(std::to_string(r.n_steps), "n_steps");
  text += parameter(std::to_string(r.n_nsga_attempts), "n_nsga_attempts");
  text += parameter(std::to_string(r.n_mc_attempts), "n_mc_attempts");
  text += parameter(std::to_string(r.n_free_steps), "n_free_steps");
  text += parameter(number(r.mutation_rate), "mutation_rate");
  text += parameter(number(r.add_mutation_rate), "add_mutation_rate");
  text += parameter(number(r.crossover_rate), "crossover_rate");
  text += parameter(number(r.null_probability), "null_probability");
  const char* names[4] = {"good connections", "bad connections", "edges", "used peaks"};
  for (int k = 0; k < 4; ++k) {
    text += parameter(number(r.w_min[static_cast<std::size_t>(k)]), "w_min(" + std::to_string(k + 1) + "): " + names[k]);
  }
  for (int k = 0; k < 4; ++k) {
    text += parameter(number(r.w_max[static_cast<std::size_t>(k)]), "w_max(" + std::to_string(k + 1) + "): " + names[k]);
  }
  return text;
}

std::string pure_control_text(const SimulationOptions& options, const SimulatedSet& set) {
  const RunSettings& r = options.run;
  std::string text = control_head("ORVELLE_PLAN", options, set, "result_pure.txt", "table_pure_");
  text += parameter(std::to_string(r.group_size), "group_size");
  text += parameter(std::to_string(r.pool_size), "pool_size");
  text += parameter(std::to_string(r.n_steps), "n_steps");
  // The pure run has an attempt count of its own, written under the same name as in the hybrid
  // file. It gets no n_mc_attempts line and no weights.
  text += parameter(std::to_string(r.pure_attempts), "n_nsga_attempts");
  text += parameter(std::to_string(r.n_free_steps), "n_free_steps");
  text += parameter(number(r.mutation_rate), "mutation_rate");
  text += parameter(number(r.add_mutation_rate), "add_mutation_rate");
  text += parameter(number(r.crossover_rate), "crossover_rate");
  text += parameter(number(r.null_probability), "null_probability");
  return text;
}

// Has to stay in step with READ_TRUTH, which skips the # line, wants the sizes next and then each
// table's peaks numbered from 1 without gaps.
std::string truth_text(const SimulatedSet& set) {
  std::string text = "# true residue of every peak: table, peak, residue (0: a noise peak)\n";
  text += "residues " + std::to_string(set.sequence.size()) + " tables " + std::to_string(set.tables.size()) + "\n";
  for (std::size_t t = 0; t < set.tables.size(); ++t) {
    for (std::size_t p = 0; p < set.tables[t].peaks.size(); ++p) {
      text += std::to_string(t + 1) + " " + std::to_string(p + 1) + " " + std::to_string(set.tables[t].peaks[p].residue) + "\n";
    }
  }
  return text;
}

bool write_text(const std::filesystem::path& path, const std::string& text, std::string& error) {
  if (auto failure = write_file_whole(path.string(), text)) {
    error = *failure;
    return false;
  }
  return true;
}

}  // namespace

// With a CB present the CA is ignored: 19 gives A, 25 gives A and the rest, 56 gives the rest with
// S and T, 64 gives ST. Without a CB, a CA of 45 gives G, 49 or an absent CA gives all types but
// P, and 56 all but G and P.
std::string RESIDUE_TYPES(double ca, double cb) {
  if (!is_present(cb)) {
    if (is_present(ca) && ca < GLYCINE_CA_MAX) return "G";
    if (is_present(ca) && ca >= NON_GLYCINE_CA_MIN) return std::string(ALL_BUT_GLYCINE_AND_PROLINE);
    return std::string(ALL_BUT_PROLINE);
  }
  std::string letters;
  if (cb < ALANINE_CB_MAX) letters += 'A';
  if (cb >= REST_CB_MIN && cb < REST_CB_MAX) letters += REST;
  if (cb >= SER_THR_CB_MIN) letters += "ST";
  std::sort(letters.begin(), letters.end());
  return letters;
}

// Writes the number in base 36, last digit first and each inserted at the front: 40 leaves 4, then
// 1, and becomes 14. The do loop gives 0 a digit as well. The number must not be negative, as the
// remainder is used as an index.
std::string SPIN_SYSTEM_TAG(int spin_system) {
  constexpr std::string_view DIGITS = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string tag;
  do {
    tag.insert(tag.begin(), DIGITS[static_cast<std::size_t>(spin_system % 36)]);
    spin_system /= 36;
  } while (spin_system > 0);
  return tag;
}

std::string TAGGED_LABEL(const std::string& letters, const std::vector<std::string>& tags) {
  std::string label;
  // tags needs one entry per letter. The inner parentheses build a string first; a char plus the
  // literal "(" alone would be pointer arithmetic.
  for (std::size_t k = 0; k < letters.size(); ++k) label += letters[k] + ("(" + tags[k] + ")");
  return label;
}

// Compares squares to avoid a root: tolerances 0.03 and 0.04 allow differences below 0.05 ppm. A
// difference equal to the limit does not agree.
bool SHIFTS_AGREE(double a, double tolerance_a, double b, double tolerance_b) {
  if (!is_present(a) || !is_present(b)) return false;
  return (a - b) * (a - b) < tolerance_a * tolerance_a + tolerance_b * tolerance_b;
}

bool SIMULATE(const SimulationOptions& options, const std::vector<ResidueShifts>& all_residues, SimulatedSet& set,
              std::string& error) {
  set = SimulatedSet();
  const int n_list = static_cast<int>(all_residues.size());
  // A last residue of 0 stands for the end of the list. An empty list fails the range test below,
  // so residues is not empty later.
  const int last = options.last_residue == 0 ? n_list : options.last_residue;
  if (options.first_residue < 1 || last > n_list || options.first_residue > last) {
    error = "the residue range " + std::to_string(options.first_residue) + " to " + std::to_string(last) +
            " is not within 1 to " + std::to_string(n_list);
    return false;
  }
  if (last - options.first_residue + 1 > 500) {
    error = "the sequence would have more than 500 residues; choose a range with --first and --last";
    return false;
  }
  if (options.missing_fraction < 0.0 || options.missing_fraction > 1.0 || options.noise_peaks < 0) {
    error = "the missing fraction must lie in 0 to 1 and the number of noise peaks must not be negative";
    return false;
  }
  // last counts from 1 and is included, so it serves unchanged as the end position: 20 to 120
  // copies the indices 19 to 119, 101 residues.
  const std::vector<ResidueShifts> residues(all_residues.begin() + (options.first_residue - 1),
                                            all_residues.begin() + last);
  for (const ResidueShifts& residue : residues) set.sequence += residue.code;
  RandomStream random{options.seed};
  set.tables = table_layouts(options);
  // Each table draws on from where the previous one stopped. The carbonyl tables come last, so
  // switching them on leaves the peaks of the first two unchanged.
  for (SimulatedTable& table : set.tables) build_table(options, residues, table, random);
  label_tables(set);
  set.connections = connection_rows(options.carbonyl);
  // Anchors reuse the spin systems and overwrite the labels, so they follow label_tables and
  // precede the length check. Drawing them after the tables keeps the peaks the same for any
  // number of anchors.
  apply_anchors(options.anchors, set, random);
  count_true_pairs(set);
  return check_label_lengths(set, error);
}

bool WRITE_SIMULATED_SET(const SimulationOptions& options, const SimulatedSet& set, std::string& error) {
  const std::filesystem::path folder(options.output_folder);
  std::error_code code;
  std::filesystem::create_directories(folder, code);
  if (code) {
    error = "cannot create the folder " + folder.string() + ": " + code.message();
    return false;
  }
  if (!write_text(folder / "sequence.txt", sequence_text(set.sequence), error)) return false;
  for (const SimulatedTable& table : set.tables) {
    if (!write_text(folder / table.file_name, spectrum_text(table), error)) return false;
  }
  // The answer files carry the seed of the later run, options.run.seed, not options.seed, which
  // drew the peaks.
  const std::string seed = std::to_string(options.run.seed) + "\n";
  // The chain stops at the first failure, so error keeps that message; files already written stay
  // in the folder.
  return write_text(folder / "connections.txt", connection_text(set.connections), error) &&
         write_text(folder / "control_hybrid.txt", hybrid_control_text(options, set), error) &&
         write_text(folder / "control_pure.txt", pure_control_text(options, set), error) &&
         write_text(folder / "answers_hybrid.txt", "control_hybrid.txt\n" + seed, error) &&
         write_text(folder / "answers_pure.txt", "control_pure.txt\n" + seed, error) &&
         write_text(folder / "truth.txt", truth_text(set), error);
}

}  // namespace orvelle::tools
