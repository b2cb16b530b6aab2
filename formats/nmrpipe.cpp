/*
 * Reads a peak table line by line, with the first field of a line deciding what it is: axis data,
 * the null string, the column names, or else a row of values. The VARS line must come before the
 * first row, because it fixes which field holds which value. Axis nuclei are gathered along the
 * way and joined to the ppm columns only after the last line, so DATA lines may stand before or
 * after VARS.
 */
#include "formats/nmrpipe.hpp"

#include <array>
#include <map>

#include "formats/axes.hpp"
#include "formats/file_text.hpp"
#include "formats/read_error.hpp"
#include "formats/sparky_list.hpp"

namespace orvelle::formats {
namespace {

// The order sets the dimensions: entry d names the axis of dimension d, both when columns are
// looked up and when the dimensions are built.
constexpr std::array<std::string_view, 4> AXES{"X", "Y", "Z", "A"};

// Where each value sits in a row. The numbers are indices into the fields of a row, which has no
// keyword in front; an unset one means the table lacks that column.
struct Columns {
  std::vector<std::string> names;  // VARS, in order
  std::vector<std::size_t> ppm;    // of X_PPM, Y_PPM, ...
  std::optional<std::size_t> height, volume, index, assignment;
};

std::optional<std::size_t> column_named(const std::vector<std::string>& names, std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  return std::nullopt;
}

Columns columns_of(const std::vector<std::string_view>& fields, const std::string& path, int line) {
  Columns columns;
  // Starts at 1 to skip the word VARS, so that names[0] belongs to the first field of a row.
  for (std::size_t i = 1; i < fields.size(); ++i) columns.names.emplace_back(fields[i]);
  for (const std::string_view axis : AXES) {
    const auto column = column_named(columns.names, std::string(axis) + "_PPM");
    // Stopping at the first missing axis keeps ppm[d] tied to AXES[d]; going on would shift the
    // later axes down by one.
    if (!column) break;
    columns.ppm.push_back(*column);
  }
  if (columns.ppm.empty()) {
    throw ReadError(path, line, "is no peak table: VARS has no X_PPM column (a shift table?); give a peak table");
  }
  columns.height = column_named(columns.names, "HEIGHT");
  columns.volume = column_named(columns.names, "VOL");
  columns.index = column_named(columns.names, "INDEX");
  columns.assignment = column_named(columns.names, "ASS");
  return columns;
}

// Holds what carries over from one line to the next. `path` is a reference, so the string given
// must outlive the reader.
struct TableReader {
  const std::string& path;
  Columns columns;
  std::string null_string = "*";
  PeakList list;

  double number(const std::vector<std::string_view>& fields, std::size_t column, int line) const {
    const auto value = parse_double(fields[column]);
    if (!value) throw ReadError(path, line, "a number in column " + columns.names[column], fields[column]);
    return *value;
  }

  void read_row(const std::vector<std::string_view>& fields, int line) {
    // This check makes every column index valid for the row, as they all are below names.size().
    // Extra fields at the end are allowed and ignored.
    if (fields.size() < columns.names.size()) {
      throw ReadError(path, line, std::to_string(columns.names.size()) + " values as VARS names",
                      std::to_string(fields.size()) + " values");
    }
    check_room_for_peak(list.peaks.size(), path, line);
    Peak peak;
    peak.line = line;
    for (const std::size_t column : columns.ppm) peak.position.push_back(number(fields, column, line));
    if (columns.height) peak.height = number(fields, *columns.height, line);
    if (columns.volume) peak.volume = number(fields, *columns.volume, line);
    if (columns.index) peak.id = std::string(fields[*columns.index]);
    if (columns.assignment) read_assignment(fields[*columns.assignment], line, peak);
    list.peaks.push_back(std::move(peak));
  }

  // `*` and `None` mean no assignment even when the table sets a NULLSTRING of its own. Any other
  // text must split into as many labels as there are ppm columns.
  void read_assignment(std::string_view text, int line, Peak& peak) const {
    if (text == "*" || text == "None" || text == null_string) return;
    const auto labels = parse_sparky_label(text, columns.ppm.size());
    if (!labels) {
      throw ReadError(
          path, line,
          "an ASS label with " + std::to_string(columns.ppm.size()) + " components joined by '-' (or * for none)",
          text);
    }
    // One label with content is enough to keep the whole set, including its empty labels, so that
    // there is still one per dimension. If all are empty the peak stays unassigned.
    for (const AtomLabel& label : *labels) {
      if (!label.empty()) {
        peak.assignments.push_back(*labels);
        return;
      }
    }
  }
};

}  // namespace

PeakList read_nmrpipe_table(const std::string& path) {
  const std::string text = read_regular_file(path);
  TableReader reader{path, {}, "*", {}};
  reader.list.file = path;
  reader.list.format = "nmrpipe";
  reader.list.name = file_stem(path);
  std::map<std::string, Nucleus> axis_nuclei;
  const auto lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    const auto fields = split_fields(lines[i]);
    // The empty test has to come first, since the others look at fields[0].
    if (fields.empty() || fields[0] == "REMARK" || fields[0] == "FORMAT" || fields[0] == "NULLVALUE" ||
        fields[0].front() == '#') {
      continue;
    }
    if (fields[0] == "DATA") {
      // Accepts a one-character axis name followed by `_AXIS`: `DATA X_AXIS 1H` stores the nucleus
      // of `1H` under `X`. DATA lines of another shape fall through without effect.
      if (fields.size() >= 3 && fields[1].size() == 6 && fields[1].substr(1) == "_AXIS") {
        axis_nuclei[std::string(fields[1].substr(0, 1))] = nucleus_of_axis_label(fields[2]);
      }
    } else if (fields[0] == "NULLSTRING") {
      if (fields.size() >= 2) reader.null_string = std::string(fields[1]);
    } else if (fields[0] == "VARS") {
      reader.columns = columns_of(fields, path, line);
    } else if (reader.columns.names.empty()) {
      throw ReadError(path, line, "a VARS line naming the columns before the first row", lines[i]);
    } else {
      reader.read_row(fields, line);
    }
  }
  if (reader.list.peaks.empty()) throw ReadError(path, 0, "holds no peaks; give a peak table with VARS and rows");
  // At least one peak was read, so the columns are known here. An axis without a DATA line gets
  // Nucleus::unknown.
  for (std::size_t d = 0; d < reader.columns.ppm.size(); ++d) {
    const std::string axis(AXES[d]);
    const auto nucleus = axis_nuclei.find(axis);
    reader.list.dimensions.push_back(
        Dimension{nucleus == axis_nuclei.end() ? Nucleus::unknown : nucleus->second, axis + "_PPM"});
  }
  return reader.list;
}

}  // namespace orvelle::formats
