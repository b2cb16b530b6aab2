/*
 * Turns grouped spin systems into the text files the three programs read. make_input_set labels
 * the systems once, builds the spectrum tables with those labels, and renders tables, connections,
 * control and answer files as text in an InputSet, without touching the disk. The order of the
 * tables matters: connection rows, control files and spin-system records refer to them by their
 * 1-based place in the set. write_input_set then writes the finished set to a temporary folder and
 * renames it into place, so problems in the data are found before any file is written.
 */
#include "prepare/input_set.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

#include "common/output_file.hpp"
#include "input/sequence.hpp"
#include "prepare/residue_types.hpp"

namespace orvelle::prepare {
namespace {

using spin_systems::Grouping;
using spin_systems::PeakRef;
using spin_systems::Slot;
using spin_systems::SpectrumInput;
using spin_systems::SpinSystem;

// Stands in a table row for a shift the system does not have; table_text prints it as 9999.000 in
// the usual ten-character field, so the columns stay aligned.
constexpr double ABSENT = 9999.0;

// The format must take exactly one double; text beyond 63 characters would be cut off by snprintf.
std::string formatted(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// The slot a column names, nothing for H and N.
std::optional<Slot> slot_of_column(const std::string& column) {
  // Built once, on the first call. H and N are left out on purpose: make_table takes an empty
  // result to mean a root shift, and reads any such column other than H as N.
  static const std::map<std::string, Slot> slots = {{"CA", spin_systems::CA},           {"CB", spin_systems::CB},
                                                    {"C", spin_systems::C},             {"CA-1", spin_systems::CA_PREVIOUS},
                                                    {"CB-1", spin_systems::CB_PREVIOUS}, {"C-1", spin_systems::C_PREVIOUS}};
  const auto it = slots.find(column);
  return it == slots.end() ? std::nullopt : std::optional<Slot>(it->second);
}

// The peaks of every spin system: its roots and the 3D peaks attached to it.
std::vector<std::vector<PeakRef>> members_of_systems(const Grouping& grouping) {
  // Indexed by the 0-based system number. Peaks with a negative system number belong to no system
  // and are passed over; the others are added list by list, in peak order.
  std::vector<std::vector<PeakRef>> members(grouping.systems.size());
  for (int l = 0; l < static_cast<int>(grouping.system_of_peak.size()); ++l)
    for (int p = 0; p < static_cast<int>(grouping.system_of_peak[l].size()); ++p)
      if (grouping.system_of_peak[l][p] >= 0) members[grouping.system_of_peak[l][p]].push_back({l, p});
  return members;
}

// The sequence position (1-based) most of a system's peaks are assigned to in their H
// dimension, from the file's residue numbers; nothing when none is.
std::optional<int> assigned_position(const std::vector<PeakRef>& members, const std::vector<SpectrumInput>& spectra,
                                     int first_number) {
  // One vote per peak, keyed by 1-based sequence position.
  std::map<int, int> votes;
  for (const PeakRef& ref : members) {
    const SpectrumInput& s = spectra[ref.list];
    const formats::Peak& peak = s.list.peaks[ref.peak];
    // Only the first assignment of a peak is looked at, and only its label in the H dimension.
    if (peak.assignments.empty()) continue;
    const auto& labels = peak.assignments.front();
    if (static_cast<int>(labels.size()) <= s.axes.h) continue;
    const std::string& code = labels[s.axes.h].sequence_code;
    // Codes with other characters than digits and minus signs cast no vote. What passes but still
    // cannot be converted, such as a lone minus sign or a number too large for int, is dropped by
    // the catch below.
    if (code.empty() || code.find_first_not_of("-0123456789") != std::string::npos) continue;
    try {
      // With a first residue number of 5, the code 12 votes for position 12 - 5 + 1 = 8. The
      // result may lie outside the sequence; system_labels checks that.
      ++votes[std::stoi(code) - first_number + 1];
    } catch (const std::exception&) {
    }
  }
  if (votes.empty()) return std::nullopt;
  // The map is sorted by position and max_element returns the first maximum, so a tie goes to the
  // lowest position.
  return std::max_element(votes.begin(), votes.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;
}

// What sets one table apart from another: its file name, the description for its header and its
// columns in order. The pointers are not owned, so they must outlive the shape, as string literals
// do.
struct TableShape {
  const char* file;
  const char* description;
  std::vector<std::string> columns;
};

// Columns other than H and N are all carbons, of residue i or i-1, and share one tolerance.
double tolerance_of_column(const std::string& column, const spin_systems::Tolerances& t) {
  return column == "H" ? t.h : column == "N" ? t.n : t.c;
}

// The rows of one table: every spin system that has a shift in one of its carbon columns.
Table make_table(const TableShape& shape, const Grouping& grouping, const std::vector<std::string>& labels) {
  // Tolerances and rows start empty. The tolerances are filled in column order, so tolerance[c]
  // belongs to columns[c].
  Table table{shape.file, shape.description, shape.columns, {}, {}};
  for (const std::string& column : shape.columns) table.tolerance.push_back(tolerance_of_column(column, grouping.tolerance));
  for (int s = 0; s < static_cast<int>(grouping.systems.size()); ++s) {
    const SpinSystem& system = grouping.systems[s];
    TableRow row;
    // Systems without a carbon here get no row, so row and system numbers drift apart; this index
    // keeps the link that spin_system_records writes out.
    row.system = s;
    row.label = labels[s];
    bool has_carbon = false;
    for (const std::string& column : shape.columns) {
      const std::optional<Slot> slot = slot_of_column(column);
      if (!slot) {
        // Exactly one shift and one source list are pushed per column, here or below, so both
        // vectors stay parallel to shape.columns.
        row.shift.push_back(column == "H" ? system.h : system.n);
        row.sources.push_back(system.roots);
        continue;
      }
      row.shift.push_back(system.shift[*slot]);
      row.sources.push_back(system.carbons[*slot]);
      // One carbon is enough: a system with CA but no CB still gets a row in intra.txt, with the
      // absent value under CB. A system with neither is left out of that table.
      has_carbon = has_carbon || system.shift[*slot].has_value();
    }
    // Without an HSQC the root's H and N come from the carbon peaks themselves.
    for (std::size_t c = 0; c < row.sources.size(); ++c)
      if (!slot_of_column(shape.columns[c]) && row.sources[c].empty())
        for (const auto& slot : row.sources) row.sources[c].insert(row.sources[c].end(), slot.begin(), slot.end());
    if (has_carbon) table.rows.push_back(row);
  }
  return table;
}

std::string table_text(const Table& table) {
  char header[32];
  // The row count comes first, then the number of shift columns: 120 rows of intra.txt give 120
  // and 4.
  std::snprintf(header, sizeof header, "%8zu %zu", table.rows.size(), table.columns.size());
  std::string text = std::string(header) + "      peaks and shift columns: " + table.description + "\n";
  for (const TableRow& row : table.rows) {
    for (const auto& shift : row.shift) text += formatted("%10.3f", shift.value_or(ABSENT));
    text += "  ";
    // The table's tolerances are repeated on each row, one per shift and in the same order.
    for (const double tolerance : table.tolerance) text += formatted(" %.4f", tolerance);
    text += "   1  " + row.label + "\n";
  }
  return text;
}

// One shift that two tables share. Tables and columns count from 1. The offsets say which residue
// a row's shift belongs to, relative to the row's own: 0 for the same residue, -1 for the one
// before.
struct ConnectionRow {
  int table_a, table_b, column_a, column_b, offset_a, offset_b;
  const char* note;
};

std::string connection_text(const std::vector<ConnectionRow>& rows) {
  std::string text = std::to_string(rows.size()) + "      rows: table_a table_b column_a column_b offset_a offset_b\n";
  for (const ConnectionRow& r : rows) {
    // A row that does not fit the buffer would be cut and lose its line end, so the notes have to
    // stay short.
    char line[160];
    std::snprintf(line, sizeof line, "%d %d %d %d %2d %2d      %s\n", r.table_a, r.table_b, r.column_a, r.column_b,
                  r.offset_a, r.offset_b, r.note);
    text += line;
  }
  return text;
}

std::string sequence_text(const std::string& codes) {
  std::string text;
  // Lines of 60 codes, the last one shorter: 130 residues give lines of 60, 60 and 10. substr
  // stops at the end of the string by itself.
  for (std::size_t i = 0; i < codes.size(); i += 60) text += codes.substr(i, 60) + "\n";
  return text;
}

// The part the three control files have in common. The count has to match the table names that
// follow it, so both come from the same vector. NULL is a name is_random_start accepts as the
// request for a random start.
std::string file_names_block(const std::vector<Table>& tables, const std::string& result, const std::string& table_prefix) {
  std::string text = "input files\nsequence.txt\n" + std::to_string(tables.size()) + "         number of tables\n";
  for (const Table& table : tables) text += table.file + "\n";
  return text + "connections.txt\nNULL\n" + result + "\n" + table_prefix + "\nparameters\n";
}

// Each program gets its own result file and table prefix, so all three can run in the same folder
// without overwriting each other's results.
std::string control_hybrid(const std::vector<Table>& tables, const std::string& title) {
  return "ORVELLE_HY_PLAN   " + title + "\n" + file_names_block(tables, "result_hybrid.txt", "table_hybrid_") +
         "40        group_size\n20        pool_size\n200       n_steps\n2         n_nsga_attempts\n"
         "500       n_mc_attempts\n10        n_free_steps\n0.8       mutation_rate\n0.5       add_mutation_rate\n"
         "0.8       crossover_rate\n0.1       null_probability\n1.0       w_min(1): good connections\n"
         "2.0       w_min(2): bad connections\n0.5       w_min(3): edges\n1.0       w_min(4): used peaks\n"
         "3.0       w_max(1): good connections\n6.0       w_max(2): bad connections\n1.5       w_max(3): edges\n"
         "1.0       w_max(4): used peaks\n";
}

// Differs from the hybrid plan in its attempt counts and in having no Monte Carlo attempts and no
// w_min or w_max weights.
std::string control_pure(const std::vector<Table>& tables, const std::string& title) {
  return "ORVELLE_PLAN   " + title + "\n" + file_names_block(tables, "result_pure.txt", "table_pure_") +
         "40        group_size\n20        pool_size\n200       n_steps\n20        n_nsga_attempts\n"
         "10        n_free_steps\n0.8       mutation_rate\n0.5       add_mutation_rate\n0.8       crossover_rate\n"
         "0.1       null_probability\n";
}

// Unlike the other two, this plan ends with two lines per table that say where its CA and CB
// stand, so its length grows with the number of tables.
std::string control_anneal(const std::vector<Table>& tables, const std::string& title) {
  std::string text = "ORVELLE_ANNEAL   " + title + "\n" + file_names_block(tables, "result_anneal.txt", "table_anneal_") +
                     "0         run time in seconds (0: the run is measured in sweeps)\n"
                     "30000     number of sweeps\n3.0       start temperature\n0.75      end temperature\n"
                     "2         number of replicas\n2         number of threads\n10        number of final assignments\n"
                     "likelihood  objective\n1.0         residue-type weight\n";
  for (const Table& table : tables) {
    // Finds the 1-based place of a column, or 0 when the table has none of that exact name: CA and
    // CB give 3 and 4 for intra.txt, but 0 and 0 for sequential.txt, whose carbons are named CA-1
    // and CB-1.
    const auto column = [&](const char* name) {
      const auto it = std::find(table.columns.begin(), table.columns.end(), name);
      return it == table.columns.end() ? 0 : static_cast<int>(it - table.columns.begin()) + 1;
    };
    text += std::to_string(column("CA")) + "           CA column of " + table.file + "\n";
    text += std::to_string(column("CB")) + "           CB column of " + table.file + "\n";
  }
  return text;
}

// The labels of every system: the types its CA and CB allow, tagged with its number; a system
// whose peaks carry an assignment (when kept) names its residue's type and number instead. Only
// a complete system's carbons restrict its types: a partial or ambiguous system's carbons are
// wrong five to ten times as often (a CA of residue i-1 taken for residue i's where one list misses
// a peak, a peak of a neighbouring root), and a label that leaves out the true type keeps the
// system from its residue; the likelihood's residue-type term still weighs its shifts.
std::vector<std::string> system_labels(const formats::Sequence& sequence, const std::string& codes,
                                       const std::vector<SpectrumInput>& spectra, const Grouping& grouping,
                                       const PrepareOptions& options, int& preassigned) {
  const std::vector<std::vector<PeakRef>> members = members_of_systems(grouping);
  std::vector<std::string> labels;
  for (int s = 0; s < static_cast<int>(grouping.systems.size()); ++s) {
    const SpinSystem& system = grouping.systems[s];
    // Tags count from 1, as the system numbers in the spin-system file do, so a label can be
    // traced back to its record.
    const std::string tag = spin_system_tag(s + 1);
    const std::optional<int> position =
        options.keep_assignments ? assigned_position(members[s], spectra, sequence.first_number()) : std::nullopt;
    if (position) {
      // The position is turned back into the file's numbering for the message: with a first number
      // of 5 and 100 residues, position 101 is reported as residue 105, outside 5 to 104.
      if (*position < 1 || *position > static_cast<int>(codes.size()))
        throw std::runtime_error("a kept assignment names residue " + std::to_string(*position + sequence.first_number() - 1) +
                                 ", outside the sequence (" + std::to_string(sequence.first_number()) + " to " +
                                 std::to_string(sequence.first_number() + static_cast<int>(codes.size()) - 1) +
                                 "); check --first-number or leave out --keep-assignments");
      labels.push_back(tagged_label(std::string(1, codes[*position - 1]), tag, std::to_string(*position)));
      ++preassigned;
      continue;
    }
    const bool carbons_trusted = system.complete && !system.ambiguous;
    std::string letters =
        carbons_trusted ? residue_types(system.shift[spin_systems::CA], system.shift[spin_systems::CB], codes) : "";
    // No letters means that the carbons were not used or that no type fits them. The types are
    // then asked for without shifts, so the carbons restrict nothing.
    if (letters.empty()) letters = residue_types(std::nullopt, std::nullopt, codes);
    labels.push_back(tagged_label(letters, tag));
  }
  return labels;
}

// Empty fields become a dot so that a label keeps its four parts: no chain, code 12, ALA and H
// give .:12:ALA:H.
std::string atom_label_text(const formats::AtomLabel& label) {
  const auto field = [](const std::string& text) { return text.empty() ? std::string(".") : text; };
  return field(label.chain_code) + ":" + field(label.sequence_code) + ":" + field(label.residue_name) + ":" + field(label.atom_name);
}

// Records where each table entry came from, as flat lists that refer to each other by number.
// Indices are 0-based in memory and 1-based in the file, hence the + 1 on each of them.
spin_systems::SpinSystemFile spin_system_records(const std::string& codes, int first_number,
                                                 const std::vector<SpectrumInput>& spectra, const Grouping& grouping,
                                                 const std::vector<Table>& tables) {
  spin_systems::SpinSystemFile file;
  file.first_residue_number = first_number;
  file.sequence = codes;
  for (int l = 0; l < static_cast<int>(spectra.size()); ++l) {
    const SpectrumInput& s = spectra[l];
    // Dimensions start as carbon, then the H and N axes are overwritten; both axes must be valid
    // dimension indices of the list.
    std::vector<std::string> nuclei(s.list.dimensions.size(), "C");
    nuclei[s.axes.h] = "H", nuclei[s.axes.n] = "N";
    std::error_code ignored;
    // If the path cannot be made absolute, the error code overload returns an empty path instead
    // of throwing, and the record is written without one.
    const std::string path = std::filesystem::absolute(s.list.file, ignored).lexically_normal().string();
    file.lists.push_back({l + 1, s.list.format, s.list.name, canonical_name(s.experiment), nuclei, path});
    for (int p = 0; p < static_cast<int>(s.list.peaks.size()); ++p) {
      const formats::Peak& peak = s.list.peaks[p];
      // Adding 1 to the system number turns the -1 of a peak without a system into 0, which no
      // system has.
      file.peaks.push_back({l + 1, p + 1, peak.line, peak.id.empty() ? "." : peak.id,
                            role_name(grouping.roles[l][p]), grouping.system_of_peak[l][p] + 1});
      if (peak.assignments.empty()) continue;
      spin_systems::LabelRecord label{l + 1, p + 1, {}};
      for (const formats::AtomLabel& atom : peak.assignments.front()) label.labels.push_back(atom_label_text(atom));
      file.labels.push_back(label);
    }
  }
  for (int s = 0; s < static_cast<int>(grouping.systems.size()); ++s)
    file.systems.push_back({s + 1, grouping.systems[s].h, grouping.systems[s].n, grouping.systems[s].status()});
  for (int t = 0; t < static_cast<int>(tables.size()); ++t) {
    file.tables.push_back({t + 1, tables[t].file, tables[t].columns});
    for (int r = 0; r < static_cast<int>(tables[t].rows.size()); ++r) {
      const TableRow& row = tables[t].rows[r];
      // Rows are numbered in the order table_text prints them, so this number is also the row's
      // place in the table file.
      file.rows.push_back({t + 1, r + 1, row.system + 1});
      for (int c = 0; c < static_cast<int>(row.sources.size()); ++c)
        for (const PeakRef& ref : row.sources[c]) file.shifts.push_back({t + 1, r + 1, c + 1, ref.list + 1, ref.peak + 1});
    }
  }
  return file;
}

bool has_experiment(const std::vector<SpectrumInput>& spectra, spin_systems::Experiment experiment) {
  return std::any_of(spectra.begin(), spectra.end(), [&](const SpectrumInput& s) { return s.experiment == experiment; });
}

}  // namespace

// Checks come before rendering: a sequence that is empty or too long, a kept assignment outside
// it, or an empty main table throws, and no set is returned.
InputSet make_input_set(const formats::Sequence& sequence, const std::vector<SpectrumInput>& spectra,
                        const Grouping& grouping, const PrepareOptions& options) {
  std::string codes;
  for (const formats::Residue& residue : sequence.residues) codes += residue.code;
  if (codes.empty()) throw std::runtime_error(sequence.file + ": the sequence holds no residues; give a file with the one-letter codes");
  if (static_cast<int>(codes.size()) > MAX_RESIDUES)
    throw std::runtime_error(sequence.file + ": the sequence has " + std::to_string(codes.size()) +
                             " residues, the programs take at most " + std::to_string(MAX_RESIDUES) +
                             "; give the part of the sequence the spectra cover");
  InputSet set;
  // Made once for all tables, so a system has the same label in each of them and a pre-assigned
  // system is counted once.
  const std::vector<std::string> labels = system_labels(sequence, codes, spectra, grouping, options, set.preassigned_systems);
  // intra.txt has to be table 1 and sequential.txt table 2, since the connection rows below name
  // them by number.
  set.tables.push_back(make_table({"intra.txt", "H, N, CA, CB of residue i", {"H", "N", "CA", "CB"}}, grouping, labels));
  set.tables.push_back(
      make_table({"sequential.txt", "H, N of residue i, CA, CB of residue i-1", {"H", "N", "CA-1", "CB-1"}}, grouping, labels));
  for (const Table& table : set.tables)
    if (table.rows.empty())
      throw std::runtime_error("no spin system has a shift for " + table.file + " (" + table.description +
                               "); check that the experiments named for the lists are the right ones");
  // A sequential row at residue i+1 holds the CA and CB of residue i, so the offset -1 leads back
  // to i. H and N belong to the row's own residue in both tables and have offset 0.
  std::vector<ConnectionRow> connections = {{1, 2, 1, 1, 0, 0, "H of residue i: intra at i, sequential at i"},
                                            {1, 2, 2, 2, 0, 0, "N of residue i: intra at i, sequential at i"},
                                            {1, 2, 3, 3, 0, -1, "CA of residue i: intra at i, sequential at i+1"},
                                            {1, 2, 4, 4, 0, -1, "CB of residue i: intra at i, sequential at i+1"}};
  if (has_experiment(spectra, spin_systems::Experiment::hncaco)) {
    Table intra = make_table({"carbonyl_intra.txt", "H, N, C of residue i", {"H", "N", "C"}}, grouping, labels);
    Table sequential = make_table({"carbonyl_sequential.txt", "H, N of residue i, C of residue i-1", {"H", "N", "C-1"}}, grouping, labels);
    // The carbonyl tables go in together or not at all, because the rows below need both as tables
    // 3 and 4. If either is empty the set simply does without them, whereas an empty main table is
    // refused.
    if (!intra.rows.empty() && !sequential.rows.empty()) {
      set.tables.push_back(std::move(intra));
      set.tables.push_back(std::move(sequential));
      connections.insert(connections.end(), {{1, 3, 1, 1, 0, 0, "H: intra and carbonyl intra at i"},
                                             {1, 3, 2, 2, 0, 0, "N: intra and carbonyl intra at i"},
                                             {1, 4, 1, 1, 0, 0, "H: intra and carbonyl sequential at i"},
                                             {1, 4, 2, 2, 0, 0, "N: intra and carbonyl sequential at i"},
                                             {3, 4, 3, 3, 0, -1, "C of residue i: carbonyl intra at i, carbonyl sequential at i+1"}});
    }
  }
  const std::string title = options.title.empty() ? "prepared from peak lists" : options.title;
  set.files.push_back({"sequence.txt", sequence_text(codes)});
  for (const Table& table : set.tables) set.files.push_back({table.file, table_text(table)});
  set.files.push_back({"connections.txt", connection_text(connections)});
  set.files.push_back({"control_hybrid.txt", control_hybrid(set.tables, title)});
  set.files.push_back({"control_pure.txt", control_pure(set.tables, title)});
  set.files.push_back({"control_anneal.txt", control_anneal(set.tables, title)});
  // An answer file is what is typed at the console: the control file name on the first line, then
  // the seed that READ_SEED asks for.
  const std::string seed = std::to_string(options.seed) + "\n";
  set.files.push_back({"answers_hybrid.txt", "control_hybrid.txt\n" + seed});
  set.files.push_back({"answers_pure.txt", "control_pure.txt\n" + seed});
  set.files.push_back({"answers_anneal.txt", "control_anneal.txt\n" + seed});
  // Comes after the last change to set.tables, so that the table numbers in the records match the
  // files.
  set.spin_systems = spin_system_records(codes, sequence.first_number(), spectra, grouping, set.tables);
  return set;
}

namespace {

namespace fs = std::filesystem;

// The folder must exist already. The first file that fails throws and leaves the earlier ones in
// place; clearing them away is left to the caller.
void write_all(const fs::path& folder, const InputSet& set, const std::string& summary) {
  std::string error;
  for (const OutputFile& file : set.files)
    if (!write_file_whole((folder / file.name).string(), file.text, error, false)) throw std::runtime_error(error);
  if (!write_file_whole((folder / "summary.txt").string(), summary, error, false)) throw std::runtime_error(error);
  spin_systems::write_spin_system_file((folder / "spin_systems.txt").string(), set.spin_systems);
}

}  // namespace

void write_input_set(const std::string& folder, const InputSet& set, const std::string& summary, bool force) {
  fs::path target = fs::path(folder).lexically_normal();
  if (target.filename().empty()) target = target.parent_path();  // "out/" names the folder "out"
  std::error_code code;
  // The checks use the error code overloads, so a failing query does not throw an exception of its
  // own.
  const bool exists = fs::exists(target, code);
  if (exists && !fs::is_directory(target, code))
    throw std::runtime_error(target.string() + " exists and is not a folder; give another --out");
  if (exists && !fs::is_empty(target, code) && !force)
    throw std::runtime_error(target.string() + " exists and is not empty; give another --out, or --force to replace it");
  const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // Both names sit beside the target, so the renames stay within one parent folder, and the
  // process number keeps runs at the same time apart: out and process 4321 give .out.tmp-4321.
  const std::string stem = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid());
  const fs::path temporary = parent / stem, old = parent / (stem + "-old");
  fs::create_directory(temporary, code);
  if (code) throw std::runtime_error("cannot make the folder " + temporary.string() + ": " + code.message() +
                                     "; check that " + parent.string() + " exists and can be written");
  try {
    write_all(temporary, set, summary);
    // The old folder is moved aside only after the new one is fully written, and it must go first
    // because a folder cannot be renamed onto one that still has files in it.
    if (exists) fs::rename(target, old);
    fs::rename(temporary, target);
  } catch (const std::exception& error) {
    fs::remove_all(temporary, code);
    // If the old folder was moved aside but the new one did not arrive, the old one is put back.
    // The error code is ignored so that the first error is the one reported.
    if (exists && !fs::exists(target, code)) fs::rename(old, target, code);
    throw std::runtime_error(std::string(error.what()) + "; nothing was written to " + target.string());
  }
  // The replaced folder goes last, once the new one is in place. Without a previous folder there
  // is nothing to remove, and a failure here does not undo the finished set.
  fs::remove_all(old, code);
}

}  // namespace orvelle::prepare
