#include "input/spectrum_table.hpp"

#include <fstream>
#include <ostream>
#include <vector>

#include "common/console_line.hpp"
#include "common/free_format_reader.hpp"
#include "common/input_file.hpp"
#include "common/text.hpp"

namespace orvelle {

std::string derive_peak_name(const std::string& peak_label) {
  const int last = last_non_blank(peak_label);
  std::string name;
  bool skipping = false;
  for (int i = 0; i < last; ++i) {
    const char c = peak_label[static_cast<std::size_t>(i)];
    if (c == '(') {
      skipping = true;
    } else if (c == ')') {
      skipping = false;
    } else if (!skipping) {
      name += c;
    }
  }
  return fit_text(name, PEAK_NAME_LENGTH);
}

namespace {

void create_peak_arrays(SPECTRUM_TABLE& table, int n_residues) {
  const int peaks = std::max(table.n_peaks, 0);
  const int columns = std::max(table.n_columns, 0);
  table.shift = Matrix<float>(peaks, columns);
  table.tolerance = Matrix<float>(peaks, columns);
  table.capacity = Array<int>(peaks);
  table.peak_name = Array<std::string>(peaks, std::string(PEAK_NAME_LENGTH, ' '));
  table.peak_label = Array<std::string>(peaks, std::string(PEAK_LABEL_LENGTH, ' '));
  table.n_candidates = Array<int>(n_residues);
  table.n_candidate_residues = Array<int>(peaks);
}

bool read_peak(FreeFormatReader& reader, SPECTRUM_TABLE& table, int p, std::vector<ReadItem>& items) {
  items.clear();
  for (int c = 1; c <= table.n_columns; ++c) items.push_back(real_item(table.shift(p, c)));
  for (int c = 1; c <= table.n_columns; ++c) items.push_back(real_item(table.tolerance(p, c)));
  items.push_back(integer_item(table.capacity(p)));
  items.push_back(text_item(table.peak_label(p), PEAK_LABEL_LENGTH));
  return reader.read(items, "the record of peak " + std::to_string(p) + ": shifts, tolerances, capacity, label");
}

}  // namespace

bool READ_SPECTRUM_TABLE(int k, const std::string& file_name, int n_residues, std::ostream& out,
                         SPECTRUM_TABLE& table, Stop& stop) {
  std::ifstream file;
  if (!open_input_file(file_name, file)) {
    return stop_with(stop, ConsoleLine()
                               .text("Fail to open spectrum file ")
                               .integer(k)
                               .text(": ")
                               .text(fit_text(file_name, FILE_NAME_LENGTH)));
  }
  FreeFormatReader reader(file, std::string(trim_blanks(file_name)));
  table = SPECTRUM_TABLE{};
  const ReadItem header[] = {integer_item(table.n_peaks), integer_item(table.n_columns)};
  if (!reader.read(header, "the header: number of peaks and number of shift columns")) {
    return read_error(stop, reader);
  }
  create_peak_arrays(table, n_residues);
  std::vector<ReadItem> items;
  for (int p = 1; p <= table.n_peaks; ++p) {
    if (!read_peak(reader, table, p, items)) return read_error(stop, reader);
    table.peak_name(p) = derive_peak_name(table.peak_label(p));
  }
  write_line(out, ConsoleLine()
                      .text("Finish reading spectrum")
                      .integer(k)
                      .text("(")
                      .integer(table.n_peaks)
                      .text("peaks,")
                      .integer(table.n_columns)
                      .text("chemical shift columns)"));
  return true;
}

}  // namespace orvelle
