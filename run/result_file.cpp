/*
 * Turns the group's peak numbers into the text of the result data file, reusing one buffer for
 * every record. WRITE_RESULT_FILE writes that text by itself, while END_RUN in run/run.cpp takes
 * the text and writes it together with the table files.
 */
#include "run/result_file.hpp"

#include <algorithm>
#include <vector>

#include "common/console_line.hpp"
#include "common/output_file.hpp"
#include "common/text.hpp"

namespace orvelle {

std::string result_file_text(const Array<ASSIGNMENT>& GROUP, int group_size, int n_residues, int n_tables) {
  std::string text = ConsoleLine().text("Output_data").str() + '\n';
  // Each record is a console line of integers: its leading blank, every entry, the line end,
  // written into room for the widest entries.
  const std::string lead = ConsoleLine().str();
  // put_console_integer is given no end of the buffer, so this size is what bounds the writing;
  // the 1 is for the line end.
  std::vector<char> record(lead.size() + static_cast<std::size_t>(std::max(n_residues, 0)) * kWidestConsoleInteger + 1);
  for (int g = 1; g <= group_size; ++g) {
    for (int t = 1; t <= n_tables; ++t) {
      char* out = std::copy(lead.begin(), lead.end(), record.data());
      // The pointer starts at residue 1, so the 0-based r reads residue r + 1.
      const int* column = GROUP(g).peaks.column(t);
      for (int r = 0; r < n_residues; ++r) out = put_console_integer(out, column[r]);
      *out++ = '\n';
      text.append(record.data(), out);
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
