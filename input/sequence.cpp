/*
 * Gathers the residue codes of a sequence file into one string, value by value, then reports their
 * number and the codes on `out`. The number of residues is set only once reading is over and the
 * limit has held.
 */
#include "input/sequence.hpp"

#include <fstream>
#include <ostream>

#include "common/console_line.hpp"
#include "common/free_format_reader.hpp"
#include "common/input_file.hpp"
#include "common/text.hpp"

namespace orvelle {

bool READ_SEQUENCE(const std::string& sequence_file_name, std::ostream& out, std::string& sequence, int& n_residues,
                   Stop& stop) {
  std::ifstream file;
  if (!open_input_file(sequence_file_name, file)) {
    return stop_with(stop, ConsoleLine()
                               .text("Fail to open sequence file: ")
                               .text(fit_text(sequence_file_name, FILE_NAME_LENGTH)));
  }
  FreeFormatReader reader(file, std::string(trim_blanks(sequence_file_name)));
  sequence.clear();
  // A null value keeps what the value held before, as every free-format read does.
  std::string value;
  while (reader.read(text_item(value, 0), "residue codes")) {
    // Trailing blanks are cut, since a blank would count as a residue and shift the numbers after
    // it. Codes may be split over several values: "MKV" and then "LT" give "MKVLT", 5 residues.
    sequence.append(value, 0, static_cast<std::size_t>(last_non_blank(value)));
    // Tested after each value, so an oversized file stops early; 500 residues pass, 501 do not.
    if (static_cast<int>(sequence.size()) > MAX_RESIDUES) {
      return stop_with_error(stop, "the sequence has more than " + std::to_string(MAX_RESIDUES) +
                                       " residues (the limit is " + std::to_string(MAX_RESIDUES) + ")");
    }
  }
  n_residues = static_cast<int>(sequence.size());
  ConsoleLine line;
  line.text("Input sequence has ").integer(n_residues).text(" residues: ");
  for (const char code : sequence) line.text(std::string_view(&code, 1));
  write_line(out, line);
  return true;
}

}  // namespace orvelle
