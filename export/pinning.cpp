/*
 * Turns a consensus into a copy of the input set whose peak labels already name their residues.
 * `rows_to_pin` selects, for each table, the peaks to fix and their residue index;
 * `pinned_table_text` prints a table with those labels changed; `pinned_set_files` adds the
 * control, sequence and connection files as they are. The result maps file names to contents, and
 * nothing is written to disk here. Peaks and residues count from 1, the vectors over tables from
 * 0.
 */
#include "export/pinning.hpp"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/text.hpp"

namespace orvelle::exporting {

namespace {

// The notes that follow the first `code` outside parentheses in the label: `(1a)` of `K(1a)R(1a)`.
std::string notes_after(const std::string& label, char code) {
  // Codes inside parentheses are passed over by keeping the depth. For `K(1a)R(1b)` and `R` the
  // match is at 5, the group closes at 9 and `(1b)` is returned. Several groups in a row are taken
  // together; an unclosed one ends the search.
  int depth = 0;
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label[i] == '(') ++depth;
    if (label[i] == ')') --depth;
    if (depth != 0 || label[i] != code) continue;
    std::size_t end = i + 1;
    while (end < label.size() && label[end] == '(') {
      const std::size_t close = label.find(')', end);
      if (close == std::string::npos) break;
      end = close + 1;
    }
    return label.substr(i + 1, end - i - 1);
  }
  return "";
}

std::string float_text(float value) {
  char text[32];
  // Without a precision `to_chars` gives the shortest text that reads back as the same float, so
  // shifts and tolerances are not changed by the copy.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path + " to copy it into the pinned set: check the file");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The name a file of the set gets in the pinned folder; the pinned set keeps the control file's
// names, so they must stay inside the set's folder.
std::string name_in_set(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(name).lexically_normal();
  // The check works on the normalized name without looking at the disk: `a/../b` passes as `b`,
  // `../b` is refused. The test for empty must precede the look at the first element.
  if (path.is_absolute() || path.empty() || *path.begin() == "..") {
    throw std::runtime_error("the control file names " + name +
                             " outside its folder; pinning copies the set under the same names, so keep every file of "
                             "the set in the control file's folder");
  }
  return path.string();
}

bool is_control_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string first;
  in >> first;
  for (const char* title : {"ORVELLE_HY_PLAN", "ORVELLE_PLAN", "ORVELLE_ANNEAL"}) {
    if (first.rfind(title, 0) == 0) return true;
  }
  return false;
}

}  // namespace

std::string pinned_label(const std::string& label, char code, int index) {
  // A label whose derived name holds a digit is kept as it is. Otherwise `K(1a)R(1a)` with code
  // `R` and index 17 becomes `R(1a)17`.
  if (derive_peak_name(label).find_first_of("0123456789") != std::string::npos) return label;
  return std::string(1, code) + notes_after(label, code) + std::to_string(index);
}

std::vector<std::map<int, int>> rows_to_pin(const consensus::Consensus& consensus, consensus::Confidence least) {
  std::vector<std::map<int, int>> pins;
  for (const consensus::ResidueConsensus& residue : consensus.residues) {
    // Classes compare by enumerator value, and those above `least` are passed over; `none` is
    // excluded whatever `least` is.
    if (residue.confidence == consensus::Confidence::none || residue.confidence > least) continue;
    if (pins.size() < residue.tables.size()) pins.resize(residue.tables.size());
    for (std::size_t t = 0; t < residue.tables.size(); ++t) {
      // Peak 0 means that the table has no peak for the residue. `emplace` keeps the first residue
      // when a peak turns up twice.
      if (residue.tables[t].peak != 0) pins[t].emplace(residue.tables[t].peak, residue.index);
    }
  }
  return pins;
}

std::string pinned_table_text(const SPECTRUM_TABLE& table, const std::map<int, int>& pins, const std::string& sequence) {
  std::string text = std::to_string(table.n_peaks) + " " + std::to_string(table.n_columns) +
                     "      peaks and shift columns\n";
  for (int p = 1; p <= table.n_peaks; ++p) {
    std::string line;
    for (int c = 1; c <= table.n_columns; ++c) (line += " ") += float_text(table.shift(p, c));
    for (int c = 1; c <= table.n_columns; ++c) (line += " ") += float_text(table.tolerance(p, c));
    (line += " ") += std::to_string(table.capacity(p));
    std::string label(trim_blanks(table.peak_label(p)));
    const auto pin = pins.find(p);
    if (pin != pins.end()) label = pinned_label(label, sequence[static_cast<std::size_t>(pin->second - 1)], pin->second);
    (line += " ") += label;
    (text += line) += "\n";
  }
  return text;
}

std::map<std::string, std::string> pinned_set_files(const InputSet& set, const consensus::Consensus& consensus,
                                                    consensus::Confidence least) {
  std::map<std::string, std::string> files;
  const std::filesystem::path folder = set.folder.empty() ? "." : set.folder;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file() && is_control_file(entry.path())) {
      files[entry.path().filename().string()] = file_text(entry.path().string());
    }
  }
  for (const std::string& name : {set.names.sequence_file_name, set.names.connection_file_name}) {
    files[name_in_set(name)] = file_text(set.path_of(name));
  }
  const auto pins = rows_to_pin(consensus, least);
  for (int k = 1; k <= set.tables.size(); ++k) {
    const auto t = static_cast<std::size_t>(k - 1);
    // `pins` may be shorter than the list of tables, even empty; such a table is written with its
    // labels unchanged.
    files[name_in_set(set.names.spectrum_file_names[t])] =
        pinned_table_text(set.tables(k), t < pins.size() ? pins[t] : std::map<int, int>{}, set.sequence);
  }
  return files;
}

}  // namespace orvelle::exporting
