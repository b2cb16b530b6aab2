/*
 * Builds the result data file as one string and hands it over to be written whole. The title is
 * followed by one line per table for each member in group order, the layout that the consensus
 * reader relies on when it takes the first lines as the best individual.
 */
#include "evolution/result_file.hpp"

#include "common/console_line.hpp"
#include "common/output_file.hpp"
#include "common/text.hpp"

namespace orvelle {

std::string result_file_text(const Array<ASSIGNMENT>& GROUP, int group_size, int n_residues, int n_tables) {
  std::string text = ConsoleLine().text("Output_data").str() + '\n';
  // Each record is a console line of integers: its leading blank, then every entry.
  for (int g = 1; g <= group_size; ++g) {
    for (int t = 1; t <= n_tables; ++t) {
      text += ConsoleLine().str();
      for (int r = 1; r <= n_residues; ++r) append_console_integer(text, GROUP(g).peaks(r, t));
      text += '\n';
    }
  }
  return text;
}

bool WRITE_RESULT_FILE(const std::string& output_data_file_name, const Array<ASSIGNMENT>& GROUP, int group_size,
                       int n_residues, int n_tables, std::string& error) {
  return write_file_whole(std::string(trim_blanks(output_data_file_name)),
                          result_file_text(GROUP, group_size, n_residues, n_tables), error);
}

}  // namespace orvelle
