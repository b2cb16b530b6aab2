/*
 * Reads a Sparky peak list row by row against a Layout that is fixed by the first non-blank line,
 * either a header or the first peak itself. The layout has to exist before a row is read, because
 * it says how many ppm columns follow the label and what comes after them. Labels are split at
 * `-`, and a component without a residue takes the one before it. Reader gathers the peaks, and
 * the axis descriptions are added at the end.
 */
#include "formats/sparky_list.hpp"

#include <algorithm>
#include <cctype>

#include "formats/file_text.hpp"
#include "formats/read_error.hpp"

namespace orvelle::formats {
namespace {

// Signal-to-noise and line width are listed so that their fields are stepped over in the right
// order; their values are not stored. Notes marks the point where column reading stops.
enum class Column { height, signal_to_noise, volume, line_width, notes };

struct Layout {
  std::size_t dimensions = 0;
  std::vector<Column> optional_columns;  // after the ppm columns, in the header's order
};

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
// Upper case only. This test decides whether what follows letters and digits is an atom of a new
// residue.
bool begins_atom(char c) { return c == 'H' || c == 'C' || c == 'N' || c == 'Q' || c == 'M'; }

// Where the atom begins in a component that carries its residue (`Y3CA`: at 2), else 0: the
// component is an atom of the previous residue (`CA`, `H8`).
std::size_t atom_start(std::string_view component) {
  std::size_t pos = 0;
  while (pos < component.size() && is_letter(component[pos])) ++pos;
  const std::size_t digits_start = pos;
  while (pos < component.size() && is_digit(component[pos])) ++pos;
  // The text must be letters, then digits, then something more. `CA` has no digits and `H8` ends
  // with them, so both give 0. Zero is free to mean "no residue" because a real atom starts at 2
  // or later.
  if (digits_start == 0 || pos == digits_start || pos == component.size()) return 0;
  // `H5'` has the right shape, but `'` begins no atom name, so the whole text stays an atom of the
  // previous residue.
  return begins_atom(component[pos]) ? pos : 0;
}

AtomLabel parse_component(std::string_view component, const AtomLabel& previous) {
  AtomLabel label;
  if (component == "?") return label;
  const std::size_t atom = atom_start(component);
  if (atom == 0) {
    // Copies the residue of the previous label and replaces only the atom. For a first component
    // there is nothing to inherit, so the residue stays empty.
    label = previous;
    label.atom_name = std::string(component);
    return label;
  }
  // The loop needs no bounds check, since a non-zero atom start proves that a digit follows the
  // letters. `Y3CA` has its atom at 2 and one letter, giving `Y`, `3` and `CA`.
  std::size_t digits = 0;
  while (is_letter(component[digits])) ++digits;
  label.residue_name = std::string(component.substr(0, digits));
  label.sequence_code = std::string(component.substr(digits, atom - digits));
  label.atom_name = std::string(component.substr(atom));
  return label;
}

bool all_empty(const std::vector<AtomLabel>& labels) {
  return std::all_of(labels.begin(), labels.end(), [](const AtomLabel& l) { return l.empty(); });
}

// `w1`, `w2`, ...: built by appending, which also keeps GCC 12's -Wrestrict false alarm away.
std::string axis_title(std::size_t dimension) {
  std::string title(1, 'w');
  title += std::to_string(dimension);
  return title;
}

bool is_ppm_title(std::string_view title, std::size_t dimension) { return title == axis_title(dimension); }

Layout layout_from_header(const std::vector<std::string_view>& titles) {
  Layout layout;
  std::size_t pos = 1;  // after `Assignment`
  // The ppm titles must run w1, w2, ... without a gap. A header that starts with `w2` gives zero
  // dimensions, which read_sparky_list rejects.
  while (pos < titles.size() && is_ppm_title(titles[pos], layout.dimensions + 1)) {
    ++layout.dimensions;
    ++pos;
  }
  while (pos < titles.size()) {
    const std::string_view title = titles[pos++];
    // Titles were split at blanks, so `Data Height` arrives as two entries and both must be
    // consumed to make one column.
    if (title == "Data" && pos < titles.size() && titles[pos] == "Height") {
      ++pos;
      layout.optional_columns.push_back(Column::height);
    } else if (title == "S/N") {
      layout.optional_columns.push_back(Column::signal_to_noise);
    } else if (title == "Volume") {
      layout.optional_columns.push_back(Column::volume);
    } else if (title.size() > 2 && title.substr(0, 2) == "lw") {
      if (pos < titles.size() && titles[pos].front() == '(') ++pos;  // the unit, `(hz)`
      layout.optional_columns.push_back(Column::line_width);
    } else {
      // An unknown title is taken as notes and ends the scan: notes are free text of varying
      // length, so no column behind them could be located.
      layout.optional_columns.push_back(Column::notes);
      break;
    }
  }
  return layout;
}

struct Reader {
  const std::string& path;
  Layout layout;
  PeakList list;

  double number_at(const std::vector<std::string_view>& fields, std::size_t index, int line,
                   const std::string& what) const {
    if (index >= fields.size()) throw ReadError(path, line, what, "the end of the line");
    const auto value = parse_double(fields[index]);
    if (!value) throw ReadError(path, line, what, fields[index]);
    return *value;
  }

  // The optional columns a row has; a row may stop early (Sparky leaves fits out it did not make).
  void read_optional_columns(const std::vector<std::string_view>& fields, std::size_t index, Peak& peak) const {
    // Walks the columns in header order, and the index advances only past a field that is a
    // number. The first field that is not one ends the row's optional values without an error,
    // unlike the ppm columns, which are required.
    for (const Column column : layout.optional_columns) {
      if (index >= fields.size() || column == Column::notes) return;
      const auto value = parse_double(fields[index]);
      if (!value) return;  // a column left blank (no fit made); what follows is notes
      ++index;
      if (column == Column::height) peak.height = *value;
      if (column == Column::volume) {
        peak.volume = *value;
        // With `Volume lw1 (hz)` in the header, `5000 ga 18.2` stores 5000, skips `ga` and leaves
        // 18.2 for the line width. Without the word the next field is a number and stays in place
        // for the next column.
        if (index < fields.size() && !parse_double(fields[index])) ++index;  // the fit-method word
      }
    }
  }

  void read_row(std::string_view text, int line) {
    const std::vector<std::string_view> fields = split_fields(text);
    check_room_for_peak(list.peaks.size(), path, line);
    Peak peak;
    peak.line = line;
    // fields[0] exists because the caller skips blank lines.
    const auto labels = parse_sparky_label(fields[0], layout.dimensions);
    if (!labels) {
      throw ReadError(
          path, line,
          "an assignment label with " + std::to_string(layout.dimensions) + " components joined by '-' (or ? for none)",
          fields[0]);
    }
    // Field 0 is the label, so dimension d, counted from 0, sits in field d + 1 and the optional
    // columns begin at dimensions + 1.
    for (std::size_t d = 0; d < layout.dimensions; ++d) {
      peak.position.push_back(number_at(fields, d + 1, line, "a ppm value in column " + axis_title(d + 1)));
    }
    read_optional_columns(fields, layout.dimensions + 1, peak);
    // A partly assigned peak such as `Y3N-?-H` keeps its assignment, with an empty label in the
    // second place.
    if (!all_empty(*labels)) peak.assignments.push_back(*labels);
    list.peaks.push_back(std::move(peak));
  }
};

std::size_t leading_numbers(const std::vector<std::string_view>& fields) {
  // Counts the numbers directly after the label and stops at the first other field: `Y3N-H 118.2
  // 8.31 note` gives 2.
  std::size_t count = 0;
  while (count + 1 < fields.size() && parse_double(fields[count + 1])) ++count;
  return count;
}

}  // namespace

std::optional<std::vector<AtomLabel>> parse_sparky_label(std::string_view label, std::size_t dimensions) {
  if (label == "?") return std::vector<AtomLabel>(dimensions);
  std::vector<AtomLabel> labels;
  AtomLabel previous;
  std::size_t start = 0;
  while (true) {
    // When no `-` is left, find returns npos and min turns it into the label's end, which is also
    // the sign to stop.
    const std::size_t end = std::min(label.find('-', start), label.size());
    const std::string_view component = label.substr(start, end - start);
    // Catches an empty label, a doubled `-` and one at either end.
    if (component.empty()) return std::nullopt;
    labels.push_back(parse_component(component, previous));
    // A `?` does not replace the remembered residue, so in `Y3N-?-H` the `H` still belongs to
    // `Y3`.
    if (!labels.back().empty()) previous = labels.back();
    if (end == label.size()) break;
    start = end + 1;
  }
  if (labels.size() != dimensions) return std::nullopt;
  return labels;
}

PeakList read_sparky_list(const std::string& path) {
  const std::string text = read_regular_file(path);
  const std::vector<std::string_view> lines = split_lines(text);
  Reader reader{path, {}, {}};
  reader.list.file = path;
  reader.list.format = "sparky";
  reader.list.name = file_stem(path);
  bool have_layout = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    const std::vector<std::string_view> fields = split_fields(lines[i]);
    if (fields.empty()) continue;
    if (!have_layout) {
      if (fields[0] == "Assignment") {
        reader.layout = layout_from_header(fields);
        if (reader.layout.dimensions == 0) throw ReadError(path, line, "the column titles w1, w2, ...", lines[i]);
        have_layout = true;
        continue;
      }
      // Without a header this line is itself a peak, so it sets the number of dimensions and then
      // goes on to read_row instead of being skipped. Later rows need at least as many numbers;
      // anything beyond them is ignored, as there are no optional columns.
      reader.layout.dimensions = leading_numbers(fields);
      if (reader.layout.dimensions < 2) {
        throw ReadError(path, line, "a header `Assignment w1 w2 ...` or a label and at least 2 ppm columns", lines[i]);
      }
      have_layout = true;
    }
    reader.read_row(lines[i], line);
  }
  if (reader.list.peaks.empty())
    throw ReadError(path, 0, "holds no peaks; save the peak list again from the peak-list window");
  // The titles give only a position, not an isotope, so the nucleus is left unknown.
  for (std::size_t d = 0; d < reader.layout.dimensions; ++d) {
    reader.list.dimensions.push_back(Dimension{Nucleus::unknown, axis_title(d + 1)});
  }
  return reader.list;
}

}  // namespace orvelle::formats
