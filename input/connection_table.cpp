#include "input/connection_table.hpp"

#include <fstream>
#include <ostream>

#include "common/console_line.hpp"
#include "common/free_format_reader.hpp"
#include "common/input_file.hpp"
#include "common/text.hpp"

namespace orvelle {

namespace {

// A row that scoring cannot handle is refused here, naming the row.
bool check_row(const Matrix<int>& rows, int r, const Array<SPECTRUM_TABLE>& tables, Stop& stop) {
  const int n_tables = tables.size();
  const std::string row = "connection table row " + std::to_string(r);
  const int table_a = rows(r, TABLE_A);
  const int table_b = rows(r, TABLE_B);
  if (table_a < 1 || table_a > n_tables || table_b < 1 || table_b > n_tables) {
    return stop_with_error(stop, row + " names a table outside 1 to " + std::to_string(n_tables));
  }
  const int columns_a = tables(table_a).n_columns;
  const int columns_b = tables(table_b).n_columns;
  if (rows(r, COLUMN_A) < 1 || rows(r, COLUMN_A) > columns_a || rows(r, COLUMN_B) < 1 ||
      rows(r, COLUMN_B) > columns_b) {
    return stop_with_error(stop, row + " names a column outside its table");
  }
  const long long difference = static_cast<long long>(rows(r, OFFSET_A)) - rows(r, OFFSET_B);
  if (difference < -1 || difference > 1) {
    return stop_with_error(stop, row + ": offset_a - offset_b is outside -1 to 1");
  }
  return true;
}

}  // namespace

bool READ_CONNECTION_TABLE(const std::string& connection_file_name, std::string_view open_failure_text,
                           const Array<SPECTRUM_TABLE>& tables, std::ostream& out,
                           CONNECTION_TABLE& connections, Stop& stop) {
  std::ifstream file;
  if (!open_input_file(connection_file_name, file)) {
    return stop_with(stop, ConsoleLine().text(open_failure_text).text(fit_text(connection_file_name, FILE_NAME_LENGTH)));
  }
  FreeFormatReader reader(file, std::string(trim_blanks(connection_file_name)));
  connections = CONNECTION_TABLE{};
  if (!reader.read(integer_item(connections.n_connections), "the number of rows")) return read_error(stop, reader);
  connections.rows = Matrix<int>(connections.n_connections, 6);
  for (int r = 1; r <= connections.n_connections; ++r) {
    const ReadItem row[] = {integer_item(connections.rows(r, TABLE_A)),  integer_item(connections.rows(r, TABLE_B)),
                            integer_item(connections.rows(r, COLUMN_A)), integer_item(connections.rows(r, COLUMN_B)),
                            integer_item(connections.rows(r, OFFSET_A)), integer_item(connections.rows(r, OFFSET_B))};
    if (!reader.read(row, "row " + std::to_string(r) + ": table_a table_b column_a column_b offset_a offset_b")) {
      return read_error(stop, reader);
    }
    if (!check_row(connections.rows, r, tables, stop)) return false;
  }
  write_line(out, ConsoleLine()
                      .text("Finish reading connection table, which has")
                      .integer(connections.n_connections)
                      .text("rows"));
  return true;
}

}  // namespace orvelle
