/*
 * Loads one spectrum file into a SPECTRUM_TABLE: a header with two counts, then one record per
 * peak. READ_SPECTRUM_TABLE checks the counts before it uses them, has read_peak fill a PeakRecord
 * for each peak, and only then lets create_peak_arrays size the table and store_peak copy the
 * records in. The order matters, because records are sized by the column count and the arrays by
 * both counts. Peaks and columns are numbered from 1 in the table and from 0 in the records.
 */
#include "input/spectrum_table.hpp"

#include <algorithm>
#include <fstream>
#include <ostream>
#include <utility>
#include <vector>

#include "common/console_line.hpp"
#include "common/free_format_reader.hpp"
#include "common/input_file.hpp"
#include "common/text.hpp"
#include "input/limits.hpp"

namespace orvelle {

// A flag set by '(' and cleared by ')' decides whether a character is kept; the parentheses
// themselves never are. "12(HA)N" gives "12N". An unclosed '(' drops the rest of the label.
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

// One peak record as read, before the table's arrays exist.
struct PeakRecord {
  std::vector<float> shift;
  std::vector<float> tolerance;
  int capacity = 0;
  std::string label;
};

bool read_peak(FreeFormatReader& reader, int n_columns, int p, PeakRecord& record, std::vector<ReadItem>& items) {
  const auto columns = static_cast<std::size_t>(std::max(n_columns, 0));
  // The defaults count: a null value in the record leaves its target as set here, so it ends as 0
  // or a blank label. The vectors must also have their final size before the items are made, since
  // the items refer to their elements.
  record.shift.assign(columns, 0.0f);
  record.tolerance.assign(columns, 0.0f);
  record.capacity = 0;
  record.label.assign(static_cast<std::size_t>(PEAK_LABEL_LENGTH), ' ');
  // The list is reused from peak to peak, and its old items refer to the previous record.
  items.clear();
  for (float& shift : record.shift) items.push_back(real_item(shift));
  for (float& tolerance : record.tolerance) items.push_back(real_item(tolerance));
  // With 2 columns the record is 6 items long: 2 shifts, 2 tolerances, the capacity and the label.
  items.push_back(integer_item(record.capacity));
  items.push_back(text_item(record.label, PEAK_LABEL_LENGTH));
  return reader.read(items, "the record of peak " + std::to_string(p) + ": shifts, tolerances, capacity, label");
}

// Of the candidate lookups only the counts get room here, one by residue and one by peak; the two
// matrices of candidates stay as they were.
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

void store_peak(const PeakRecord& record, int p, SPECTRUM_TABLE& table) {
  for (int c = 1; c <= table.n_columns; ++c) {
    table.shift(p, c) = record.shift[static_cast<std::size_t>(c - 1)];
    table.tolerance(p, c) = record.tolerance[static_cast<std::size_t>(c - 1)];
  }
  table.capacity(p) = record.capacity;
  table.peak_label(p) = record.label;
  table.peak_name(p) = derive_peak_name(record.label);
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
  // Clearing the table first makes a null header value count as 0 and drops whatever an earlier
  // read left in it.
  table = SPECTRUM_TABLE{};
  const ReadItem header[] = {integer_item(table.n_peaks), integer_item(table.n_columns)};
  if (!reader.read(header, "the header: number of peaks and number of shift columns")) {
    return read_error(stop, reader);
  }
  // Must come before the loop, which sizes each record by n_columns and runs n_peaks times. Zero
  // is accepted for both.
  if (!check_count(stop, reader, "the number of peaks", table.n_peaks, MAX_PEAKS) ||
      !check_count(stop, reader, "the number of shift columns", table.n_columns, MAX_COLUMNS)) {
    return false;
  }
  // The records are collected as they are read and the arrays made once all are in, so that a
  // wrong, very large peak count ends at the end of the file with a read error instead of
  // reserving room for peaks that are not there.
  std::vector<PeakRecord> records;
  std::vector<ReadItem> items;
  for (int p = 1; p <= table.n_peaks; ++p) {
    PeakRecord record;
    if (!read_peak(reader, table.n_columns, p, record, items)) return read_error(stop, reader);
    records.push_back(std::move(record));
  }
  create_peak_arrays(table, n_residues);
  // All records are in by now, so a failed read never leaves a table with only some of its peaks
  // stored.
  for (int p = 1; p <= table.n_peaks; ++p) store_peak(records[static_cast<std::size_t>(p - 1)], p, table);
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
