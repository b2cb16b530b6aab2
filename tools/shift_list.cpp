/*
 * Parses a CSV shift list strictly, line by line: the reader strips line ends and skips blank
 * lines, and parse_row splits, trims and checks one row. A residue number has to equal the count
 * of rows so far, so position and number stay in step. The first bad line ends the reading with a
 * message that names it.
 */
#include "tools/shift_list.hpp"

#include <charconv>
#include <fstream>
#include <string_view>

namespace orvelle::tools {
namespace {

constexpr std::string_view HEADER = "seq_id,residue,H,N,CA,CB,C";

// Empty fields are kept: "1,A,,118.2" gives four fields, and a trailing comma adds an empty last
// one. The views point into the caller's line, which must outlive them.
std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool parse_number(std::string_view text, double& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

bool parse_row(std::string_view line, int expected_number, ResidueShifts& residue, std::string& what) {
  const std::vector<std::string_view> fields = split_fields(line);
  if (fields.size() != 7) {
    what = "7 comma-separated fields, found " + std::to_string(fields.size());
    return false;
  }
  double number = 0.0;
  if (!parse_number(trimmed(fields[0]), number) || number != expected_number) {
    what = "seq_id " + std::to_string(expected_number) + ", found \"" + std::string(fields[0]) + "\"";
    return false;
  }
  const std::string_view code = trimmed(fields[1]);
  if (code.size() != 1) {
    what = "a one-letter residue code, found \"" + std::string(fields[1]) + "\"";
    return false;
  }
  residue.number = expected_number;
  residue.code = code[0];
  for (int k = 0; k < N_NUCLEI; ++k) {
    const std::string_view field = trimmed(fields[static_cast<std::size_t>(k + 2)]);
    // An empty field leaves the ABSENT_SHIFT that a new ResidueShifts starts with.
    if (field.empty()) continue;
    double value = 0.0;
    // Zero, negative values and 1000 ppm or more are refused; the last would otherwise pass for an
    // absent shift later on.
    if (!parse_number(field, value) || !is_present(value) || value <= 0.0) {
      what = "a shift in ppm or an empty field, found \"" + std::string(field) + "\"";
      return false;
    }
    residue.shift[static_cast<std::size_t>(k)] = value;
  }
  return true;
}

}  // namespace

bool READ_SHIFT_LIST(const std::string& path, std::vector<ResidueShifts>& residues, std::string& error) {
  residues.clear();
  std::ifstream file(path);
  if (!file) {
    error = "cannot open the shift list " + path;
    return false;
  }
  std::string line;
  int line_number = 0;
  while (std::getline(file, line)) {
    ++line_number;
    // getline leaves the carriage return of a Windows line end, which would spoil the exact header
    // comparison.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line_number == 1) {
      if (line != HEADER) {
        error = path + ", line 1: expected the header " + std::string(HEADER);
        return false;
      }
      continue;
    }
    if (trimmed(line).empty()) continue;
    ResidueShifts residue;
    std::string what;
    if (!parse_row(line, static_cast<int>(residues.size()) + 1, residue, what)) {
      error = path + ", line " + std::to_string(line_number) + ": expected " + what;
      return false;
    }
    residues.push_back(residue);
  }
  // No line could be read at all; a file with only the header succeeds and gives no residues.
  if (line_number == 0) {
    error = path + ": the file is empty where the header " + std::string(HEADER) + " was expected";
    return false;
  }
  return true;
}

}  // namespace orvelle::tools
