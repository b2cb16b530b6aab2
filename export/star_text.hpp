#pragma once
// Small pieces of STAR text shared by the NEF and NMR-STAR writers: value quoting, fixed decimals,
// three-letter residue names and the sequence being described.

#include <string>
#include <utility>
#include <vector>

namespace orvelle::exporting {

// The residues an export describes: one-letter codes, the user's number of the first residue and
// the chain code.
struct ExportSequence {
  std::string codes;
  int first_number = 1;
  std::string chain = "A";
  int number_of(int index) const { return first_number + index - 1; }
};

// A STAR value: bare where it can be, else in quotes; `.` for an empty text.
std::string star_value(const std::string& text);

std::string fixed_decimals(double value, int decimals);

// The three-letter name of a one-letter code (`UNK` for a code that is not a standard residue).
std::string three_letter_name(char code);

// A save frame written as text: its tags, then its loops, each row a list of values (quoted by
// the writer). Tag names are given without the category.
struct StarLoop {
  std::string category;  // e.g. `_nef_peak`
  std::vector<std::string> tags;
  std::vector<std::vector<std::string>> rows;
};

struct StarFrame {
  std::string name;      // the frame code, written as `save_<name>`
  std::string category;  // e.g. `_nef_nmr_meta_data`
  std::vector<std::pair<std::string, std::string>> tags;
  std::vector<StarLoop> loops;
};

std::string loop_text(const StarLoop& loop, const std::string& indent);
std::string frame_text(const StarFrame& frame);

}  // namespace orvelle::exporting
