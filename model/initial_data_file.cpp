#include "model/initial_data_file.hpp"

#include <fstream>
#include <ostream>
#include <vector>

#include "common/console_line.hpp"
#include "common/free_format_reader.hpp"
#include "common/input_file.hpp"
#include "common/text.hpp"

namespace orvelle {

bool initial_title_accepted(Program program, const std::string& title) {
  const std::string buffer = fit_text(title, FILE_NAME_LENGTH);
  if (program == Program::hybrid) return buffer.compare(0, 11, "Output_data") == 0;
  return trim_blanks(buffer) == "Output_data";
}

bool READ_INITIAL_DATA_FILE(Program program, const std::string& initial_data_file_name,
                            const Array<SPECTRUM_TABLE>& tables, int n_residues, int n_tables, int group_size,
                            std::ostream& out, RUN_COLLECTIONS& run, Stop& stop) {
  const std::string name128 = fit_text(initial_data_file_name, FILE_NAME_LENGTH);
  write_line(out, ConsoleLine().text("Initialize the group using the input file: ").text(name128));
  std::ifstream file;
  if (!open_input_file(initial_data_file_name, file)) {
    return stop_with(stop, ConsoleLine().text("Fail to open the initializing file: ").text(name128));
  }
  const std::string source(trim_blanks(initial_data_file_name));
  FreeFormatReader reader(file, source);
  std::string title(FILE_NAME_LENGTH, ' ');
  if (!reader.read(text_item(title, FILE_NAME_LENGTH), "the title Output_data")) return read_error(stop, reader);
  if (!initial_title_accepted(program, title)) {
    return stop_with(stop, ConsoleLine().text(
                               "The title of the input initial data file does not begin with \"Output_data\", "
                               "please check."));
  }
  std::vector<ReadItem> items;
  for (int g = 1; g <= group_size; ++g) {
    Matrix<int>& peaks = run.GROUP(g).peaks;
    for (int t = 1; t <= n_tables; ++t) {
      items.clear();
      for (int r = 1; r <= n_residues; ++r) items.push_back(integer_item(peaks(r, t)));
      if (!reader.read(items, "individual " + std::to_string(g) + ", table " + std::to_string(t) + ": " +
                                  std::to_string(n_residues) + " peak numbers")) {
        return read_error(stop, reader);
      }
      for (int r = 1; r <= n_residues; ++r) {
        const int p = peaks(r, t);
        if (p < 0 || p > tables(t).n_peaks) {
          return stop_with_error(stop, source + ": individual " + std::to_string(g) + ", table " +
                                           std::to_string(t) + ", residue " + std::to_string(r) + ": " +
                                           std::to_string(p) + " is not a peak of the table (it has " +
                                           std::to_string(tables(t).n_peaks) + ")");
        }
      }
    }
  }
  return true;
}

}  // namespace orvelle
