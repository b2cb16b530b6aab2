/*
 * Checks that column names are inferred from the numbers in the tables and the connections between
 * them. The parameters give the file contents; the test writes a full input set, reads it through
 * read_input_set and compares the names of both tables at once.
 */
#include "export/table_columns.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "export/input_set.hpp"
#include "tests/support/scratch_folder.hpp"

namespace orvelle::exporting {
namespace {

using test::lines_text;

// Each of the first three lists is one file, line by line, its header or count first; `expected`
// has one list per table, in control-file order.
struct ColumnsCase {
  const char* name;
  std::vector<std::string> intra, sequential, connections;
  std::vector<std::vector<std::string>> expected;
};

class InferredColumns : public ::testing::TestWithParam<ColumnsCase> {};

TEST_P(InferredColumns, FollowShiftRangesAndConnections) {
  const ColumnsCase& c = GetParam();
  test::ScratchFolder folder;
  folder.write("control.txt", lines_text({"ORVELLE_ANNEAL t", "files", "sequence.txt", "2", "intra.txt",
                                          "sequential.txt", "connections.txt", "NULL", "r.txt", "t_"}));
  folder.write("sequence.txt", "GKAS\n");
  folder.write("intra.txt", lines_text(c.intra));
  folder.write("sequential.txt", lines_text(c.sequential));
  folder.write("connections.txt", lines_text(c.connections));
  const InputSet set = read_input_set(folder.file("control.txt"));
  EXPECT_EQ(infer_table_columns(set.tables, set.connections), c.expected);
}

// In the first case two of three rows have CA above CB, and the third, 58.0 against 64.0, must not
// swap the names; the -1 at the end of the last two connections adds the suffix. In the second,
// column 1 of table 1 meets column 2 of table 2, both N, with offset 0, so CA stays without a
// suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, InferredColumns,
    ::testing::Values(
        // HNCACB and CBCA(CO)NH: CA above CB in most rows, i-1 through the connections.
        ColumnsCase{"hncacb_cbcaconh",
                    {"3 4", "8.1 120.0 56.0 33.0 .04 .4 .4 .4 1 K", "8.3 121.0 52.5 19.0 .04 .4 .4 .4 1 A",
                     "8.5 110.0 58.0 64.0 .04 .4 .4 .4 1 S"},
                    {"3 4", "8.1 120.0 45.0 9999 .04 .4 .4 .4 1 K", "8.3 121.0 56.1 33.0 .04 .4 .4 .4 1 A",
                     "8.5 110.0 52.4 19.1 .04 .4 .4 .4 1 S"},
                    {"4", "1 2 1 1 0 0", "1 2 2 2 0 0", "1 2 3 3 0 -1", "1 2 4 4 0 -1"},
                    {{"H", "N", "CA", "CB"}, {"H", "N", "CA-1", "CB-1"}}},
        // Columns in another order, a carbonyl column and a table joined through its N only.
        ColumnsCase{"carbonyl_and_order",
                    {"2 3", "120.0 8.1 176.0 .4 .04 .4 1 K", "121.0 8.3 178.0 .4 .04 .4 1 A"},
                    {"2 3", "8.1 120.0 55.0 .04 .4 .4 1 K", "8.3 121.0 54.0 .04 .4 .4 1 A"},
                    {"1", "1 2 1 2 0 0"},
                    {{"N", "H", "C"}, {"H", "N", "CA"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvelle::exporting
