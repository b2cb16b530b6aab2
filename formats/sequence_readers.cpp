#include "formats/sequence_readers.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "formats/file_text.hpp"
#include "formats/nmr_star.hpp"
#include "formats/read_error.hpp"
#include "formats/residue_names.hpp"

namespace orvelle::formats {
namespace {

// Collects residues across lines: next_number carries over, so with a first number of 5 the lines
// `MK` and `V` give 5, 6 and 7. The path is held by reference and must outlive the object.
struct Letters {
  const std::string& path;
  Sequence sequence;
  int next_number;

  // Appends the codes of one line; column is 1-based in the line as the file has it.
  void add_line(std::string_view text, int line) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == ' ' || c == '\t') continue;
      const auto name = three_letter_name(c);
      if (!name) {
        throw ReadError(path, line, "a one-letter residue code at column " + std::to_string(i + 1),
                        std::string_view(&text[i], 1));
      }
      // Going from code to name and back stores the table's upper-case letter, so `m` becomes `M`
      // with the name `MET`. The dereference cannot fail, since the name came from the same table.
      sequence.residues.push_back(Residue{next_number++, *one_letter_code(*name), *name, "", ""});
    }
  }

  // Moves the sequence out, so call it once, after the last add_line.
  Sequence finish() {
    if (sequence.residues.empty()) throw ReadError(path, 0, "holds no residues; give the protein's sequence");
    return std::move(sequence);
  }
};

std::string lower_extension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// `12` or `A12`: the chain letters and the number, nothing when it is neither.
std::optional<std::pair<std::string, int>> residue_id(std::string_view field) {
  // The leading letters are the chain: `A12` has one, leaving `12` to parse, and `12` has none and
  // gets an empty chain.
  std::size_t digits = 0;
  while (digits < field.size() && std::isalpha(static_cast<unsigned char>(field[digits]))) ++digits;
  const auto number = parse_int(field.substr(digits));
  if (!number) return std::nullopt;
  return std::make_pair(std::string(field.substr(0, digits)), *number);
}

std::optional<char> xeasy_residue_code(std::string_view name) {
  // The exact name is tried first; a four-character name is then cut to three, so `CYSS` is looked
  // up as `CYS` and gives `C`. The fourth character may be anything.
  if (const auto code = one_letter_code(name)) return code;
  if (name.size() == 4) return one_letter_code(name.substr(0, 3));  // CYSS, HIST, ASP-, LYS+
  return std::nullopt;
}

}  // namespace

Sequence read_fasta(const std::string& path, int first_number) {
  const std::string text = read_regular_file(path);
  Letters letters{path, Sequence{path, {}}, first_number};
  bool in_record = false;
  const auto lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const int number = static_cast<int>(i) + 1;
    if (!line.empty() && line.front() == '>') {
      if (in_record) break;  // the first record only
      in_record = true;
    } else if (in_record) {
      // A closing `*` ends the sequence: `MKV*` adds three residues and the lines after it are not
      // read. The `*` is cut off first because add_line would reject it as a residue code.
      const bool stop = !line.empty() && line.back() == '*';
      letters.add_line(stop ? line.substr(0, line.size() - 1) : line, number);
      // Before the first header only blank lines are accepted, so a file without a header is
      // reported at its first line of text.
      if (stop) break;
    } else if (!split_fields(line).empty()) {
      throw ReadError(path, number, "a FASTA header line beginning with '>'", line);
    }
  }
  return letters.finish();
}

Sequence read_one_letter_text(const std::string& path, int first_number) {
  const std::string text = read_regular_file(path);
  Letters letters{path, Sequence{path, {}}, first_number};
  const auto lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) letters.add_line(lines[i], static_cast<int>(i) + 1);
  return letters.finish();
}

Sequence read_xeasy_seq(const std::string& path, int first_number) {
  const std::string text = read_regular_file(path);
  Sequence sequence{path, {}};
  const auto lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    const auto fields = split_fields(lines[i]);
    if (fields.empty() || fields[0].front() == '#') continue;
    const auto code = xeasy_residue_code(fields[0]);
    if (!code) throw ReadError(path, line, "a three-letter amino-acid name", fields[0]);
    // The expected number is worked out first and stands when the row gives none. The name is
    // taken from the code, so `CYSS` is stored as `CYS`.
    Residue residue{sequence.residues.empty() ? first_number : sequence.residues.back().number + 1, *code,
                    *three_letter_name(*code), "", ""};
    if (fields.size() > 1) {
      const auto id = residue_id(fields[1]);
      if (!id) throw ReadError(path, line, "a residue number such as 12 or A12", fields[1]);
      // Only the first residue may set its number freely, and it then overrides first_number. `MET
      // 12`, `LYS`, `VAL 14` read as 12, 13 and 14, whereas `VAL 15` in the third row is an error
      // that expects 14.
      if (!sequence.residues.empty() && id->second != residue.number) {
        throw ReadError(path, line, "residue number " + std::to_string(residue.number) + " (numbers increase by one)",
                        fields[1]);
      }
      residue.number = id->second;
      residue.chain_code = id->first;
    }
    sequence.residues.push_back(std::move(residue));
  }
  if (sequence.residues.empty()) throw ReadError(path, 0, "holds no residues; give one residue name per line");
  return sequence;
}

Sequence nef_chain_sequence(const NefProject& project, const std::string& chain_code) {
  const std::string& path = project.sequence.file;
  if (project.sequence.residues.empty()) {
    throw ReadError(path, 0, "has no nef_molecular_system; give the sequence in a file of its own");
  }
  // Reading the front residue relies on the empty check above.
  const std::string chain = chain_code.empty() ? project.sequence.residues.front().chain_code : chain_code;
  Sequence sequence{path, {}};
  for (const Residue& residue : project.sequence.residues) {
    if (residue.chain_code != chain) continue;
    const std::string where = "residue " + residue.sequence_code + " of chain " + chain;
    if (!parse_int(residue.sequence_code))
      throw ReadError(path, 0, "an integer sequence code for " + where, residue.sequence_code);
    if (!is_standard_code(residue.code) || residue.code == 'X') {
      throw ReadError(path, 0, "a standard amino acid for " + where, residue.name);
    }
    // The comparison is with the last residue kept, not the last one in the project, so residues
    // of other chains may lie between: A1, A2, B1, A3 is a valid chain A.
    if (!sequence.residues.empty() && residue.number != sequence.residues.back().number + 1) {
      throw ReadError(path, 0, "sequence codes increasing by one in chain " + chain, residue.sequence_code);
    }
    sequence.residues.push_back(residue);
  }
  // Reached only when the caller named a chain, since the default is taken from a residue that is
  // present.
  if (sequence.residues.empty()) throw ReadError(path, 0, "has no chain " + chain + "; name one of the file's chains");
  return sequence;
}

Sequence read_sequence_file(const std::string& path, int first_number) {
  const std::string extension = lower_extension(path);
  if (extension == ".fasta" || extension == ".fa") return read_fasta(path, first_number);
  if (extension == ".seq") return read_xeasy_seq(path, first_number);
  // NEF and NMR-STAR carry their own numbers, so first_number is not passed on; for NEF the first
  // chain is taken.
  if (extension == ".nef") return nef_chain_sequence(read_nef(path));
  if (extension == ".str" || extension == ".nmrstar") {
    Sequence sequence = read_nmr_star(path).sequence;
    if (sequence.residues.empty())
      throw ReadError(path, 0, "holds no entity sequence; give the sequence in a file of its own");
    return sequence;
  }
  const std::string text = read_regular_file(path);
  // Leading blanks and empty lines are skipped to find the deciding character. A file of nothing
  // but blanks falls through to the one-letter reader, which reports that it holds no residues.
  // The text read here serves only this choice; the chosen reader opens the path again.
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && text[first] == '>') return read_fasta(path, first_number);
  return read_one_letter_text(path, first_number);
}

}  // namespace orvelle::formats
