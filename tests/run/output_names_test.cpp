/*
 * Runs CHECK_OUTPUT_NAMES on a scratch folder of small real files and checks which output names it
 * refuses. Each case varies the result name, the table prefix and the start file, while the other
 * inputs stay fixed. A refusal must return false, set the stop status and name the clashing file
 * in the console line.
 */
#include "run/output_names.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/scratch_folder.hpp"

namespace orvelle {
namespace {

TEST(CheckOutputNames, RefusesAnOutputThatIsAnInputOrAnotherOutput) {
  // Three table files (three individuals) and two spectra.
  const test::ScratchFolder folder;
  // The inputs exist on disk, but result.txt and the tab_ outputs do not, so names of files still
  // to be created are covered too.
  for (const char* name : {"control.txt", "seq.txt", "a.txt", "t003.txt", "conn.txt", "start.txt"}) {
    folder.write(name, "x\n");
  }
  std::filesystem::create_symlink(folder.file("seq.txt"), folder.file("seq_link.txt"));
  const auto f = [&folder](const char* name) { return folder.file(name); };
  const struct {
    const char* name;
    std::string result;
    std::string tables;
    std::string start;
    // Only a part of the console line, so a case may quote just the file it clashes with.
    std::string clash;  // empty: accepted
  } cases[] = {
      {"distinct_names", f("result.txt"), f("tab_"), f("start.txt"), ""},
      {"result_replaces_its_start", f("start.txt"), f("tab_"), f("start.txt"), ""},
      {"result_is_the_sequence", f("seq.txt"), f("tab_"), "NULL", "the result data file " + f("seq.txt") +
                                                                       " is the same file as the sequence file"},
      {"result_through_a_link", f("seq_link.txt"), f("tab_"), "NULL", "the sequence file"},
      {"result_by_another_path", folder.path().string() + "/./a.txt", f("tab_"), "NULL", "spectrum file 1"},
      {"result_is_the_control_file", f("control.txt"), f("tab_"), "NULL", "the control file"},
      {"result_is_the_connection_table", f("conn.txt"), f("tab_"), "NULL", "the connection table file"},
      {"table_file_is_a_spectrum", f("result.txt"), f("t"), "NULL", "table file 3 " + f("t003.txt") +
                                                                         " is the same file as spectrum file 2"},
      {"table_file_is_the_start", f("result.txt"), f("tab_"), f("tab_001.txt"), "the initial data file"},
      {"two_outputs_alike", f("tab_002.txt"), f("tab_"), "NULL", "table file 2 " + f("tab_002.txt") +
                                                                      " is the same file as the result data file"},
  };
  for (const auto& c : cases) {
    RUN_PARAMETERS p;
    // The blanks around this name and the sequence name must not hide a clash: the control file
    // and sequence cases still expect a refusal.
    p.control_file_name = "  " + f("control.txt");
    p.sequence_file_name = f("seq.txt") + "   ";
    p.n_tables = 2;
    p.spectrum_file_names = {f("a.txt"), f("t003.txt")};
    p.connection_file_name = f("conn.txt");
    p.initial_data_file_name = c.start;
    p.output_data_file_name = c.result;
    p.output_tables_file_name = c.tables;
    Stop stop;
    SCOPED_TRACE(c.name);
    // Three individuals mean table files 001 to 003, so the prefix "t" reaches t003.txt, the
    // second spectrum.
    EXPECT_EQ(CHECK_OUTPUT_NAMES(p, 3, stop), c.clash.empty()) << stop.console_line;
    if (!c.clash.empty()) {
      EXPECT_EQ(stop.status, EXIT_STOP);
      EXPECT_NE(stop.console_line.find(c.clash), std::string::npos) << stop.console_line;
    }
  }
}

}  // namespace
}  // namespace orvelle
