// The spin-system file: one tab-separated record per line after the version line.

#include "spin_systems/spin_system_file.hpp"

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "common/output_file.hpp"

namespace orvelle::spin_systems {
namespace {

// Turns a SpinSystemFile into tab-separated text and back. Writing builds the whole text in memory
// through RecordWriter before it is handed to write_file_whole. Reading goes line by line: the
// line is split at tabs, wrapped in a RecordReader, and read_record picks the target by the first
// field. The order of fields is fixed in two places, file_text and read_record, so a change to a
// record has to be made in both. Numbers that refer to other records, such as a table or system
// number, are read as plain integers and not looked up.
constexpr std::string_view VERSION_LINE = "ORVELLE_SPIN_SYSTEMS 1";

// A text field as written: "." stands for an empty text; tabs and line ends cannot be held.
std::string text_field(const std::string& text, const std::string& path) {
  // The format has no escapes: a tab would shift the later fields of the record, and a line end
  // would cut it in two.
  if (text.find_first_of("\t\r\n") != std::string::npos)
    throw std::runtime_error(path + ": the text \"" + text +
                             "\" holds a tab or a line end and cannot be written into the spin-system file");
  return text.empty() ? "." : text;
}

// Puts the separator between parts but not after the last: H, N, C with ',' gives "H,N,C".
std::string joined(const std::vector<std::string>& parts, char separator) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += separator;
    text += parts[i];
  }
  return text;
}

// Keeps empty pieces, so that fields hold their positions: "a", tab, tab, "b" gives three parts,
// the middle one empty. An empty text gives one empty part, so the result has at least one
// element, and RecordReader::kind() relies on that.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The shortest text that reads back as the same double.
std::string number_text(double value) {
  // The shortest round-trip form of a double takes at most 24 characters, as in
  // -2.2250738585072014e-308, so 32 suffice and the error code needs no test.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating zero; the end of the text comes from result.ptr.
  return std::string(buffer, result.ptr);
}

class RecordWriter {
 public:
  explicit RecordWriter(std::string path) : path_(std::move(path)) {}
  // Writes the kind, then a tab and the text of every argument. The comma fold runs left to right,
  // so the fields stand in argument order, and the overloads of field() choose the form by the
  // argument's type.
  template <typename... Fields>
  void record(std::string_view kind, const Fields&... fields) {
    text_ += kind;
    ((text_ += '\t', text_ += field(fields)), ...);
    text_ += '\n';
  }
  void comment(std::string_view line) { (text_ += "# ", text_ += line) += '\n'; }
  const std::string& text() const { return text_; }

 private:
  std::string field(int value) const { return std::to_string(value); }
  std::string field(double value) const { return number_text(value); }
  std::string field(const std::string& value) const { return text_field(value, path_); }
  std::string path_;
  std::string text_;
};

std::string file_text(const std::string& path, const SpinSystemFile& file) {
  RecordWriter out(path);
  // The reader skips lines that start with '#', so this hint for a human costs the format nothing.
  out.comment("records: sequence, list, table, system, row, shift, peak, label (docs/spin-system-file.md)");
  out.record("sequence", file.first_residue_number, file.sequence);
  for (const ListRecord& r : file.lists)
    out.record("list", r.list, r.format, r.name, r.experiment, joined(r.nuclei, ','), r.path);
  for (const TableRecord& r : file.tables) out.record("table", r.table, r.file, joined(r.columns, ','));
  for (const SystemRecord& r : file.systems) out.record("system", r.system, r.h, r.n, r.status);
  for (const RowRecord& r : file.rows) out.record("row", r.table, r.row, r.system);
  for (const ShiftRecord& r : file.shifts) out.record("shift", r.table, r.row, r.column, r.list, r.peak);
  for (const PeakRecord& r : file.peaks) out.record("peak", r.list, r.peak, r.line, r.id, r.role, r.system);
  for (const LabelRecord& r : file.labels) {
    std::vector<std::string> labels;
    // Labels are checked one by one, which turns an empty one into "." before joining. The label
    // of a dimension thus keeps its place: an empty second label of three gives "a . c".
    for (const std::string& label : r.labels) labels.push_back(text_field(label, path));
    out.record("label", r.list, r.peak, joined(labels, ' '));
  }
  // The version line goes ahead of the comment because the reader accepts nothing else as the
  // first line.
  return std::string(VERSION_LINE) + "\n" + out.text();
}

// The fields of one record line with the position they came from, for messages.
class RecordReader {
 public:
  RecordReader(const std::string& path, int line_number, std::vector<std::string> fields)
      : path_(path), line_(line_number), fields_(std::move(fields)) {}

  // `count` leaves out the kind, hence the + 1: a row record has 3 fields but 4 parts. Missing and
  // surplus fields are both refused. This must run before the getters below, which index fields_
  // without a bounds check.
  void expect_fields(std::size_t count, std::string_view layout) const {
    if (fields_.size() != count + 1)
      fail("a " + fields_[0] + " record with " + std::to_string(count) + " fields (" + std::string(layout) +
           "), found " + std::to_string(fields_.size() - 1));
  }
  // The number must fill the whole field: "12a" stops at the 'a' and is refused, as are an empty
  // field, a leading blank or '+', and a value too large for an int.
  int integer(std::size_t i, std::string_view what) const {
    int value = 0;
    const std::string& text = fields_[i];
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
      fail(std::string(what) + " as a whole number, found \"" + text + "\"");
    return value;
  }
  // Follows the same whole-field rule as integer(). from_chars ignores the locale, so the decimal
  // point written by number_text is understood under any user setting.
  double number(std::size_t i, std::string_view what) const {
    double value = 0.0;
    const std::string& text = fields_[i];
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
      fail(std::string(what) + " as a number, found \"" + text + "\"");
    return value;
  }
  // Undoes the "." that text_field writes for an empty text.
  std::string text(std::size_t i) const { return fields_[i] == "." ? std::string() : fields_[i]; }
  // Returns the field unchanged. The peak id is read this way, so "." stays in the record as its
  // mark for no id.
  const std::string& raw(std::size_t i) const { return fields_[i]; }
  std::vector<std::string> list(std::size_t i, char separator) const {
    return fields_[i].empty() ? std::vector<std::string>{} : split(fields_[i], separator);
  }
  const std::string& kind() const { return fields_[0]; }

  [[noreturn]] void fail(const std::string& expected) const {
    throw std::runtime_error(path_ + ", line " + std::to_string(line_) + ": expected " + expected +
                             "; the file is written by orvelle_prepare: make it anew rather than edit it");
  }

 private:
  // A reference, not a copy: the path must outlive the reader. Here it is the caller's argument,
  // and readers last for one statement.
  const std::string& path_;
  int line_;
  std::vector<std::string> fields_;
};

// Appends one record to its vector, so kinds may come in any order, while a second sequence record
// replaces the first. The braces fill the structs by position, so the getters must follow the
// order of the members. Braces also fix evaluation from left to right, so the leftmost bad field
// is the one reported.
void read_record(const RecordReader& r, SpinSystemFile& file) {
  const std::string& kind = r.kind();
  if (kind == "sequence") {
    r.expect_fields(2, "first number, codes");
    file.first_residue_number = r.integer(1, "the first residue number");
    file.sequence = r.text(2);
  } else if (kind == "list") {
    r.expect_fields(6, "list, format, name, experiment, nuclei, path");
    file.lists.push_back({r.integer(1, "the list number"), r.text(2), r.text(3), r.text(4), r.list(5, ','), r.text(6)});
  } else if (kind == "table") {
    r.expect_fields(3, "table, file, columns");
    file.tables.push_back({r.integer(1, "the table number"), r.text(2), r.list(3, ',')});
  } else if (kind == "system") {
    r.expect_fields(4, "system, H, N, status");
    file.systems.push_back(
        {r.integer(1, "the spin-system number"), r.number(2, "the H shift"), r.number(3, "the N shift"), r.text(4)});
  } else if (kind == "row") {
    r.expect_fields(3, "table, row, system");
    file.rows.push_back({r.integer(1, "the table number"), r.integer(2, "the row number"),
                         r.integer(3, "the spin-system number")});
  } else if (kind == "shift") {
    r.expect_fields(5, "table, row, column, list, peak");
    file.shifts.push_back({r.integer(1, "the table number"), r.integer(2, "the row number"),
                           r.integer(3, "the column number"), r.integer(4, "the list number"),
                           r.integer(5, "the peak number")});
  } else if (kind == "peak") {
    r.expect_fields(6, "list, peak, line, id, role, system");
    file.peaks.push_back({r.integer(1, "the list number"), r.integer(2, "the peak number"),
                          r.integer(3, "the line number"), r.raw(4), r.text(5),
                          r.integer(6, "the spin-system number")});
  } else if (kind == "label") {
    r.expect_fields(3, "list, peak, labels");
    file.labels.push_back({r.integer(1, "the list number"), r.integer(2, "the peak number"), r.list(3, ' ')});
  } else {
    // A line that begins with a tab has an empty kind and ends here too.
    r.fail("a record sequence, list, table, system, row, shift, peak or label, found \"" + kind + "\"");
  }
}

}  // namespace

void write_spin_system_file(const std::string& path, const SpinSystemFile& file) {
  std::string error;
  // file_text runs before write_file_whole is entered, so a text that cannot be held throws before
  // any file is touched.
  if (!write_file_whole(path, file_text(path, file), error))
    throw std::runtime_error(error + "; check that the folder exists and can be written");
}

SpinSystemFile read_spin_system_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open the spin-system file; check its name and folder");
  SpinSystemFile file;
  std::string line;
  int line_number = 0;
  bool version_seen = false;
  while (std::getline(in, line)) {
    ++line_number;
    // The stream is binary, so the '\r' of a Windows line end arrives here; left in place it would
    // spoil the version line or the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!version_seen) {
      if (line != VERSION_LINE)
        RecordReader(path, line_number, {"?"}).fail("the first line \"" + std::string(VERSION_LINE) + "\"");
      version_seen = true;
      continue;
    }
    // Skipped lines have already been counted, so messages give the line number an editor shows.
    if (line.empty() || line[0] == '#') continue;
    read_record(RecordReader(path, line_number, split(line, '\t')), file);
  }
  // Reached when the file holds no line at all, since any first line either sets version_seen or
  // throws.
  if (!version_seen) RecordReader(path, 1, {"?"}).fail("the first line \"" + std::string(VERSION_LINE) + "\"");
  return file;
}

}  // namespace orvelle::spin_systems
