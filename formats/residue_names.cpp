/*
 * Converts between three-letter names and one-letter codes by scanning one constant table, so the
 * two directions cannot disagree. Input is upper-cased before comparing and the answer is the
 * table's own spelling, so a round trip also normalises case.
 */
#include "formats/residue_names.hpp"

#include <array>
#include <cctype>

namespace orvelle::formats {
namespace {

struct ResidueName {
  char code;
  std::string_view name;
};

constexpr std::array<ResidueName, 20> STANDARD_RESIDUES{{
    {'A', "ALA"}, {'R', "ARG"}, {'N', "ASN"}, {'D', "ASP"}, {'C', "CYS"}, {'Q', "GLN"}, {'E', "GLU"},
    {'G', "GLY"}, {'H', "HIS"}, {'I', "ILE"}, {'L', "LEU"}, {'K', "LYS"}, {'M', "MET"}, {'F', "PHE"},
    {'P', "PRO"}, {'S', "SER"}, {'T', "THR"}, {'W', "TRP"}, {'Y', "TYR"}, {'V', "VAL"},
}};

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

std::optional<char> one_letter_code(std::string_view three_letter_name) {
  // The length is settled first because the loop indexes characters 0 to 2 directly; `AL` and
  // `CYSS` both stop here.
  if (three_letter_name.size() != 3) return std::nullopt;
  for (const ResidueName& residue : STANDARD_RESIDUES) {
    if (upper(three_letter_name[0]) == residue.name[0] && upper(three_letter_name[1]) == residue.name[1] &&
        upper(three_letter_name[2]) == residue.name[2]) {
      return residue.code;
    }
  }
  return std::nullopt;
}

std::optional<std::string> three_letter_name(char one_letter_code) {
  for (const ResidueName& residue : STANDARD_RESIDUES) {
    if (residue.code == upper(one_letter_code)) return std::string(residue.name);
  }
  return std::nullopt;
}

// `X` is not in the table, so an unknown residue counts as non-standard.
bool is_standard_code(char one_letter_code) { return three_letter_name(one_letter_code).has_value(); }

}  // namespace orvelle::formats
