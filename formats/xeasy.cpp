/*
 * Reads XEASY atom lists and peak lists. read_xeasy_peaks first loads the `.prot` file, when one
 * is given, into a map by atom number, then goes through the peak file once. Header lines fill a
 * Header and the other lines go to PeaksReader, which can place its columns only once the number
 * of dimensions is known. Rows that repeat a peak number become further assignments of one peak.
 */
#include "formats/xeasy.hpp"

#include <cctype>
#include <map>

#include "formats/axes.hpp"
#include "formats/file_text.hpp"
#include "formats/read_error.hpp"

namespace orvelle::formats {
namespace {

// Marks an atom without a shift in the `.prot` file; read_xeasy_prot turns it into an empty
// optional. The exact comparison works because 999 has an exact double representation.
constexpr double NO_SHIFT = 999.0;

// `A12` as chain `A` and number `12`; a field without digits at its end stays whole.
std::pair<std::string, std::string> split_residue(std::string_view field) {
  std::size_t digits = 0;
  while (digits < field.size() && std::isalpha(static_cast<unsigned char>(field[digits]))) ++digits;
  // `A12` gives chain `A` and `12`, `12` gives an empty chain, and `GLY`, with no number, is
  // returned whole with an empty chain.
  if (digits == field.size() || !parse_int(field.substr(digits))) return {"", std::string(field)};
  return {std::string(field.substr(0, digits)), std::string(field.substr(digits))};
}

struct Header {
  // Zero means that the dimensions line has not been seen, and peak rows are refused until it has.
  int dimensions = 0;
  std::map<int, std::string> names;  // #INAME, by 1-based dimension
  std::string experiment;
};

// Takes a header line into `header`; false when the line is no header line.
bool read_header_line(const std::vector<std::string_view>& fields, const std::string& path, int line, Header& header) {
  if (fields[0].front() != '#') return false;
  // `# Number of dimensions 3` splits into five fields, so the count is field 4.
  if (fields.size() >= 5 && fields[0] == "#" && fields[1] == "Number" && fields[3] == "dimensions") {
    const auto n = parse_int(fields[4]);
    // The range also keeps the later conversion to an unsigned size valid.
    if (!n || *n < 1 || *n > 10) throw ReadError(path, line, "a number of dimensions from 1 to 10", fields[4]);
    header.dimensions = *n;
  } else if (fields[0] == "#INAME" && fields.size() >= 3) {
    const auto k = parse_int(fields[1]);
    if (!k) throw ReadError(path, line, "a dimension number after #INAME", fields[1]);
    // A repeated dimension replaces the earlier name, and one outside the declared dimensions is
    // stored but not used.
    header.names[*k] = std::string(fields[2]);
  } else if (fields[0] == "#SPECTRUM" && fields.size() >= 2) {
    header.experiment = std::string(fields[1]);
  }
  return true;  // #FORMAT, #CYANAFORMAT and comments carry nothing the peaks need
}

// Holds references to the path and the atom map, whose pointers lead into the caller's atom
// vector; all of these must outlive the reader.
struct PeaksReader {
  const std::string& path;
  const std::map<int, const ProtAtom*>& atoms;
  bool have_prot;
  Header header;

  AtomLabel label_of(std::string_view field, int line) const {
    // `0` has to be caught before the integer branch, which would look it up as an atom number.
    if (field == "-" || field == "0") return {};
    if (const auto number = parse_int(field)) {
      if (!have_prot)
        throw ReadError(path, line, "atom names (ATOM.RESIDUE); for atom numbers give the .prot file", field);
      const auto found = atoms.find(*number);
      if (found == atoms.end()) throw ReadError(path, line, "an atom number of the .prot file", field);
      return AtomLabel{found->second->chain_code, found->second->sequence_code, "", found->second->atom_name};
    }
    const std::size_t dot = field.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == field.size()) {
      throw ReadError(path, line, "an assignment: an atom number, ATOM.RESIDUE or -", field);
    }
    // `HA.A12` is cut at the first dot into atom `HA` and residue `A12`, which gives chain `A` and
    // code `12`. Neither form of assignment carries a residue name, so that field stays empty.
    const auto [chain, sequence_code] = split_residue(field.substr(dot + 1));
    return AtomLabel{chain, sequence_code, "", std::string(field.substr(0, dot))};
  }

  // Reads one peak row; a row with the number of an earlier peak adds an alternative to that peak.
  void read_row(const std::vector<std::string_view>& all_fields, int line, PeakList& list,
                std::map<std::string, std::size_t>& index_of_id) const {
    std::vector<std::string_view> fields;
    for (const auto field : all_fields) {
      // A trailing comment is cut off before the fields are counted, so its words cannot stand in
      // for missing columns.
      if (field.front() == '#') break;
      fields.push_back(field);
    }
    const std::size_t n = static_cast<std::size_t>(header.dimensions);
    // For three dimensions a row needs 13 fields: the number at 0, shifts at 1 to 3, six fixed
    // columns at 4 to 9 and assignments at 10 to 12. The volume is the third fixed column, at 1 +
    // n + 2 = 6.
    if (fields.size() < 1 + n + 6 + n) {
      throw ReadError(path, line,
                      "a peak number, " + std::to_string(n) + " shifts, colour, type, volume, error, method, 0 and " +
                          std::to_string(n) + " assignments",
                      "only " + std::to_string(fields.size()) + " fields");
    }
    if (!parse_int(fields[0])) throw ReadError(path, line, "a peak number", fields[0]);
    const std::string id(fields[0]);
    std::vector<AtomLabel> labels;
    bool any = false;
    for (std::size_t d = 0; d < n; ++d) {
      labels.push_back(label_of(fields[1 + n + 6 + d], line));
      any = any || !labels.back().empty();
    }
    // The current list size is the index the new peak gets when it is pushed below. For a known
    // number try_emplace keeps the stored index. Indices are used because growing the vector would
    // invalidate pointers to peaks.
    auto [found, is_new] = index_of_id.try_emplace(id, list.peaks.size());
    // Shifts and volume come from the first row of a peak; in a repeated row these fields are not
    // parsed, and only its labels count.
    if (is_new) {
      check_room_for_peak(list.peaks.size(), path, line);
      Peak peak;
      peak.id = id;
      peak.line = line;
      for (std::size_t d = 0; d < n; ++d) {
        const auto value = parse_double(fields[1 + d]);
        if (!value) throw ReadError(path, line, "a ppm value in dimension " + std::to_string(d + 1), fields[1 + d]);
        peak.position.push_back(*value);
      }
      const auto volume = parse_double(fields[1 + n + 2]);
      if (!volume) throw ReadError(path, line, "a volume", fields[1 + n + 2]);
      peak.volume = *volume;
      list.peaks.push_back(std::move(peak));
    }
    // A row with no assigned dimension adds no alternative, while one with at least one keeps its
    // empty labels in place so that positions still match dimensions.
    if (any) list.peaks[found->second].assignments.push_back(std::move(labels));
  }
};

}  // namespace

std::vector<ProtAtom> read_xeasy_prot(const std::string& path) {
  const std::string text = read_regular_file(path);
  std::vector<ProtAtom> atoms;
  const auto lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    const auto fields = split_fields(lines[i]);
    if (fields.empty() || fields[0].front() == '#') continue;
    // Fields after the fifth are ignored.
    if (fields.size() < 5)
      throw ReadError(path, line, "atom number, shift, deviation, atom name and residue number", lines[i]);
    const auto number = parse_int(fields[0]);
    const auto shift = parse_double(fields[1]);
    const auto deviation = parse_double(fields[2]);
    if (!number) throw ReadError(path, line, "an atom number", fields[0]);
    if (!shift) throw ReadError(path, line, "a shift in ppm", fields[1]);
    if (!deviation) throw ReadError(path, line, "a shift deviation", fields[2]);
    const auto [chain, sequence_code] = split_residue(fields[4]);
    atoms.push_back(ProtAtom{*number, *shift == NO_SHIFT ? std::nullopt : shift, *deviation, std::string(fields[3]),
                             chain, sequence_code});
  }
  if (atoms.empty()) throw ReadError(path, 0, "holds no atoms; give the .prot file the peak list was assigned with");
  return atoms;
}

PeakList read_xeasy_peaks(const std::string& path, const std::string& prot_path) {
  // The map below points into this vector, so it must not grow once the map is filled.
  std::vector<ProtAtom> prot;
  if (!prot_path.empty()) prot = read_xeasy_prot(prot_path);
  std::map<int, const ProtAtom*> atoms;
  // When an atom number occurs twice, the later row wins.
  for (const ProtAtom& atom : prot) atoms[atom.number] = &atom;
  PeaksReader reader{path, atoms, !prot_path.empty(), {}};

  const std::string text = read_regular_file(path);
  PeakList list;
  list.file = path;
  list.format = "xeasy";
  list.name = file_stem(path);
  std::map<std::string, std::size_t> index_of_id;
  const auto lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    const auto fields = split_fields(lines[i]);
    // The empty test must come first, because read_header_line looks at field 0 at once. Header
    // and comment lines may also stand between peaks.
    if (fields.empty() || read_header_line(fields, path, line, reader.header)) continue;
    if (reader.header.dimensions == 0) {
      throw ReadError(path, line, "the header line '# Number of dimensions N' before the peaks", lines[i]);
    }
    reader.read_row(fields, line, list, index_of_id);
  }
  if (list.peaks.empty()) throw ReadError(path, 0, "holds no peaks; give an XEASY .peaks list");
  list.experiment = reader.header.experiment;
  // Counts from 1 to match the `#INAME` keys. A dimension without a name still gets an entry, so
  // the list has one for each declared dimension.
  for (int d = 1; d <= reader.header.dimensions; ++d) {
    const auto name = reader.header.names.find(d);
    if (name == reader.header.names.end()) {
      list.dimensions.push_back(Dimension{Nucleus::unknown, ""});
    } else {
      list.dimensions.push_back(Dimension{nucleus_of_axis_label(name->second), name->second});
    }
  }
  return list;
}

}  // namespace orvelle::formats
