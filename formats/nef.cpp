/*
 * Turns a NEF text into a project: the parsed document is walked save frame by save frame, and the
 * category of a frame sends it to the sequence, shift-list or spectrum reader, while other frames
 * are passed over. The readers ask for a loop by its tag prefix and a list of column names, then
 * address the cells of a row by their place in that list, so names and indices must change
 * together. Within a spectrum the axes are read before the peaks, because their number decides
 * which peak columns are asked for.
 */
#include "formats/nef.hpp"

#include <map>

#include "formats/file_text.hpp"
#include "formats/read_error.hpp"
#include "formats/residue_names.hpp"
#include "formats/star_document.hpp"

namespace orvelle::formats {
namespace {

using gemmi::cif::Block;

// The match is exact, so an axis code in another spelling gives Nucleus::unknown rather than an
// error; the code itself is still kept as the axis name by read_dimensions.
Nucleus nucleus_of_axis_code(const std::string& axis_code) {
  if (axis_code == "1H") return Nucleus::H;
  if (axis_code == "15N") return Nucleus::N;
  if (axis_code == "13C") return Nucleus::C;
  return Nucleus::unknown;
}

// The number a sequence code begins with (24 for `24B`, -3 for `-3`), 0 when it has none.
int leading_integer(const std::string& code) {
  // A leading minus is stepped over so that the digit scan can start behind it. A code such as
  // `@13` stops the scan at once, and the empty prefix is no number, so the result is 0.
  std::size_t end = code.empty() || code[0] != '-' ? 0 : 1;
  while (end < code.size() && code[end] >= '0' && code[end] <= '9') ++end;
  return parse_int(std::string_view(code).substr(0, end)).value_or(0);
}

Sequence read_sequence(Block& frame, const std::string& path) {
  Sequence sequence;
  sequence.file = path;
  gemmi::cif::Table table = find_table(frame, "_nef_sequence.", {"chain_code", "sequence_code", "residue_name"}, path);
  for (std::size_t i = 0; i < table.length(); ++i) {
    const auto row = table[static_cast<int>(i)];
    Residue residue;
    residue.chain_code = star_text(row[0]);
    residue.sequence_code = star_text(row[1]);
    residue.number = leading_integer(residue.sequence_code);
    residue.name = star_text(row[2]);
    // A residue name without a one-letter code is kept under `X` instead of failing the whole
    // file.
    residue.code = one_letter_code(residue.name).value_or('X');
    sequence.residues.push_back(std::move(residue));
  }
  return sequence;
}

ShiftList read_shift_list(Block& frame, const std::string& path) {
  ShiftList list;
  list.name = frame.name;
  gemmi::cif::Table table =
      find_table(frame, "_nef_chemical_shift.",
                 {"chain_code", "sequence_code", "residue_name", "atom_name", "value", "?value_uncertainty"}, path);
  // This one line number stands for all rows of the loop in the errors below.
  const int line = loop_line(frame, "_nef_chemical_shift.value");
  for (std::size_t i = 0; i < table.length(); ++i) {
    const auto row = table[static_cast<int>(i)];
    ShiftEntry entry{star_text(row[0]), star_text(row[1]), star_text(row[2]), star_text(row[3]), 0.0, std::nullopt};
    const auto value = star_number(row[4], path, line, "a ppm value in _nef_chemical_shift.value");
    // The whole entry is dropped here, before it reaches the list, so the 0.0 put in above is not
    // taken for a shift.
    if (!value) continue;  // a shift not yet measured
    entry.value = *value;
    if (row.has(5)) entry.uncertainty = star_number(row[5], path, line, "a number in value_uncertainty");
    list.entries.push_back(std::move(entry));
  }
  return list;
}

// Fills list.dimensions in row order, which is the order the peak columns are matched against
// later, and then the one-bond pairs. Needs list.file to be set, as it names the file in errors.
void read_dimensions(Block& frame, PeakList& list) {
  const std::string& path = list.file;
  gemmi::cif::Table table = find_table(frame, "_nef_spectrum_dimension.", {"dimension_id", "axis_code"}, path);
  for (std::size_t i = 0; i < table.length(); ++i) {
    const auto row = table[static_cast<int>(i)];
    const std::string axis_code = star_text(row[1]);
    list.dimensions.push_back(Dimension{nucleus_of_axis_code(axis_code), axis_code});
  }
  gemmi::cif::Table transfers =
      find_table(frame, "_nef_spectrum_dimension_transfer.", {"dimension_1", "dimension_2", "transfer_type"}, path);
  for (std::size_t i = 0; i < transfers.length(); ++i) {
    const auto row = transfers[static_cast<int>(i)];
    const auto first = parse_int(star_text(row[0]));
    const auto second = parse_int(star_text(row[1]));
    // The file counts dimensions from 1 and the list from 0, so a transfer between 1 and 2 is
    // stored as (0, 1). Transfers of another type, or with a dimension that is no integer, are
    // left out without an error.
    if (star_text(row[2]) == "onebond" && first && second) list.onebond_transfers.emplace_back(*first - 1, *second - 1);
  }
}

// The order built here is the column layout that read_peaks and row_labels count on: three columns
// for the peak, then five for each dimension. Tags with a leading `?` may be absent from the loop,
// which is why their cells are tested with row.has before use.
std::vector<std::string> peak_tags(std::size_t dimensions) {
  std::vector<std::string> tags{"peak_id", "?volume", "?height"};
  for (std::size_t d = 1; d <= dimensions; ++d) {
    const std::string k = std::to_string(d);
    for (const char* field : {"position_", "?chain_code_", "?sequence_code_", "?residue_name_", "?atom_name_"}) {
      tags.push_back(field + k);
    }
  }
  return tags;
}

// The labels of one row, one per dimension, or an empty vector when the row assigns nothing. If
// only some dimensions are assigned, the others stay in place as empty labels, so that the index
// of a label is still its dimension.
std::vector<AtomLabel> row_labels(const gemmi::cif::Table::Row& row, std::size_t dimensions) {
  std::vector<AtomLabel> labels(dimensions);
  bool any = false;
  for (std::size_t d = 0; d < dimensions; ++d) {
    // The position column of dimension d, with its four label columns right behind it: for d = 1
    // the position is column 8 and the labels are columns 9 to 12.
    const std::size_t base = 3 + 5 * d;
    auto text_at = [&](std::size_t n) { return row.has(n) ? star_text(row[n]) : std::string(); };
    labels[d] = AtomLabel{text_at(base + 1), text_at(base + 2), text_at(base + 3), text_at(base + 4)};
    // A label counts as empty without a sequence code and an atom name, so a row that gives just
    // chain codes or residue names is unassigned.
    any = any || !labels[d].empty();
  }
  if (!any) labels.clear();
  return labels;
}

// Merges the rows that share a peak_id into one peak. The first such row supplies volume, height
// and positions; later ones add only their labels, and they need not follow it directly.
void read_peaks(Block& frame, const std::string& path, PeakList& list) {
  const std::size_t dimensions = list.dimensions.size();
  gemmi::cif::Table table = find_table(frame, "_nef_peak.", peak_tags(dimensions), path);
  const int line = loop_line(frame, "_nef_peak.peak_id");
  std::map<std::string, std::size_t> index_of_id;
  for (std::size_t i = 0; i < table.length(); ++i) {
    const auto row = table[static_cast<int>(i)];
    const std::string id = star_text(row[0]);
    if (id.empty()) throw ReadError(path, line, "a peak_id in every _nef_peak row", row[0]);
    // The size before the push is the index the new peak will get, so the map leads from an id to
    // its place in list.peaks. For an id already seen nothing is inserted and `found` points at
    // the earlier peak.
    auto [found, is_new] = index_of_id.try_emplace(id, list.peaks.size());
    if (is_new) {
      check_room_for_peak(list.peaks.size(), path, line);
      Peak peak;
      peak.id = id;
      if (row.has(1)) peak.volume = star_number(row[1], path, line, "a number in _nef_peak.volume of peak " + id);
      if (row.has(2)) peak.height = star_number(row[2], path, line, "a number in _nef_peak.height of peak " + id);
      for (std::size_t d = 0; d < dimensions; ++d) {
        const std::string what = "a ppm value in _nef_peak.position_" + std::to_string(d + 1) + " of peak " + id;
        const auto position = star_number(row[3 + 5 * d], path, line, what);
        // Volume and height may be missing, but a position may not: each peak must have one
        // coordinate per dimension.
        if (!position) throw ReadError(path, line, what, ".");
        peak.position.push_back(*position);
      }
      list.peaks.push_back(std::move(peak));
    }
    std::vector<AtomLabel> labels = row_labels(row, dimensions);
    if (!labels.empty()) list.peaks[found->second].assignments.push_back(std::move(labels));
  }
}

PeakList read_spectrum(Block& frame, const std::string& path) {
  PeakList list;
  list.file = path;
  list.format = "nef";
  list.name = frame.name;
  const std::string* classification = frame.find_value("_nef_nmr_spectrum.experiment_classification");
  const std::string* type = frame.find_value("_nef_nmr_spectrum.experiment_type");
  list.experiment = classification ? star_text(*classification) : "";
  if (list.experiment.empty() && type) list.experiment = star_text(*type);
  read_dimensions(frame, list);
  if (list.dimensions.empty()) {
    throw ReadError(path, 0, "spectrum frame " + frame.name + " has no _nef_spectrum_dimension loop; add its axes");
  }
  read_peaks(frame, path, list);
  return list;
}

// A category stated inside the frame decides alone, even when the frame's name suggests another.
// Only a frame that states none is judged by whether its name begins with the category.
bool in_category(Block& frame, const std::string& category) {
  const std::string named = frame_category(frame, "_" + category + ".");
  if (!named.empty()) return named == category;
  return frame.name.rfind(category, 0) == 0;
}

}  // namespace

NefProject read_nef(const std::string& path) {
  const std::string text = read_regular_file(path);
  gemmi::cif::Document document = parse_star_text(text, path);
  NefProject project;
  // Set ahead of the loop so that the sequence names its file even when no molecular system is
  // found.
  project.sequence.file = path;
  for (Block* frame : save_frames(document)) {
    if (in_category(*frame, "nef_molecular_system")) {
      project.sequence = read_sequence(*frame, path);
    } else if (in_category(*frame, "nef_chemical_shift_list")) {
      project.shift_lists.push_back(read_shift_list(*frame, path));
    } else if (in_category(*frame, "nef_nmr_spectrum")) {
      project.spectra.push_back(read_spectrum(*frame, path));
    }
  }
  // A shift list or spectrum counts as soon as its frame was read, even with no entries in it; a
  // molecular system counts only with residues.
  if (project.sequence.residues.empty() && project.shift_lists.empty() && project.spectra.empty()) {
    throw ReadError(path, 0, "holds no molecular system, shift list or spectrum; is it a NEF file?");
  }
  return project;
}

}  // namespace orvelle::formats
