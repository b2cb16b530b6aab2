/*
 * Checks the table files from their smallest pieces upwards: the format string, the file name, the
 * annotation of one residue, the text of a whole file and finally the files on disk. The text
 * tests compare with literal lines in fixed-width fields, where a number that does not fit becomes
 * asterisks. The writing tests then take table_file_text as the reference, so they cover naming,
 * the pairing of members with their Pareto orders, and failures. In the fixtures a peak number of
 * 0 leaves a residue without a peak in that table.
 */
#include "run/table_files.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/run_fixture.hpp"

namespace orvelle {
namespace {

using namespace test;

// The first argument repeats the group for each table and the second the shift columns inside it,
// so 3 tables of 2 columns give 3(i4,2f8.1).
TEST(TableLineFormat, HoldsTheTableAndColumnCounts) {
  EXPECT_EQ(table_line_format(3, 2), "(i4, a2,(3(i4,2f8.1)),a6)");
  EXPECT_EQ(table_line_format(1, 1), "(i4, a2,(1(i4,1f8.1)),a6)");
  EXPECT_EQ(table_line_format(12, 10), "(i4, a2,(12(i4,10f8.1)),a6)");
}

// Blanks on both sides of the name are dropped before the number is added. Three digits are a
// minimum: 42 is padded to 042, while 1000 keeps all four.
TEST(TableFileName, NameThenThreeDigitsOrMore) {
  struct Case {
    std::string name;
    int k;
    std::string file;
  } const cases[] = {
      {"run", 1, "run001.txt"},
      {"run", 42, "run042.txt"},
      {"run", 999, "run999.txt"},
      {"run", 1000, "run1000.txt"},
      {fit_text("  /tmp/out/tab_", FILE_NAME_LENGTH), 7, "/tmp/out/tab_007.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(table_file_name(c.name, c.k), c.file) << c.name << ' ' << c.k;
}

// A note counts only when its parenthesis directly follows the residue's code. Notes are joined in
// table order and each character is kept at its first appearance: "c" from table 1 and "ba" from
// table 2 give "cba", while "ab" and "ba" give "ab".
TEST(ResidueAnnotation, CollectsNotesAfterTheResiduesOwnCode) {
  const std::string long_note = "A(" + std::string(97, 'a') + ")";
  struct Case {
    const char* name;
    std::vector<std::string> labels;  // one table each; an empty label places no peak
    char code;
    std::string expected;
  } const cases[] = {
      {"note of the own code", {"A(a)G(b)"}, 'A', "a"},
      {"note of a later code", {"A(a)G(b)"}, 'G', "b"},
      {"code not in the label", {"A(a)G(b)"}, 'C', ""},
      {"note follows another code", {"AG(x)"}, 'A', ""},
      {"note directly after the code", {"AG(x)"}, 'G', "x"},
      {"no parentheses", {"GA"}, 'A', ""},
      {"a closing parenthesis ends the match", {"A(xy)(z)"}, 'A', "xy"},
      {"unclosed note runs to the end", {"A(ab"}, 'A', "ab"},
      {"repeats within a label", {"A(aab)"}, 'A', "ab"},
      {"ab and ba from two tables", {"A(ab)", "A(ba)"}, 'A', "ab"},
      {"order of collection is kept", {"A(c)", "G(q)A(ba)"}, 'A', "cba"},
      {"an empty place adds nothing", {"", "A(b)"}, 'A', "b"},
      // 97 + 4 characters are collected; only the first 100 are kept, so the e is lost.
      {"at most 100 characters are collected", {long_note, "A(bcde)"}, 'A', "abcd"},
  };
  for (const Case& c : cases) {
    std::vector<TableInput> inputs;
    Columns columns;
    for (const std::string& label : c.labels) {
      // An empty label still needs a table with a peak in it, so a dummy "X" peak is made and the
      // column below places 0 instead of 1.
      inputs.push_back({{0.1f}, {{{1.0f}, label.empty() ? "X" : label, 1}}});
      columns.push_back({label.empty() ? 0 : 1});
    }
    const RUN run = make_run(std::string(1, c.code), inputs, {}, 1, 1);
    EXPECT_EQ(residue_annotation(peaks_of(columns), run.tables, run.n_tables, 1, c.code), c.expected) << c.name;
  }
}

TEST(TableFileText, HeaderAndOneFormattedLinePerResidue) {
  // Table 1 has two columns; table 2 has three (only two are shown), table 3 one (the second
  // shows 0.0). A shift of 1000.0 is absent and shows 0.0; -123456.0 does not fit f8.1.
  const std::vector<TableInput> inputs = {
      {{0.1f, 0.1f}, {{{8.5f, 120.3f}, "A(a)G(b)", 1}, {{7.8f, 1000.0f}, "AG", 1}}},
      {{0.1f, 0.1f, 0.1f}, {{{8.1f, 115.6f, 55.5f}, "A(ba)", 1}, {{999.9f, -123456.0f, 1.0f}, "G(x)C(y)", 1}}},
      {{0.1f}, {{{42.4f}, "C(z)A(ab)", 1}}},
  };
  const RUN run = make_run("AGC", inputs, {}, 1, 1);
  ASSIGNMENT a;
  // There is one column per table, with residues down the column. Residue 1 (A) has peak 1 in all
  // three tables, collecting a, ba and ab, which reduce to "ab". Residue 2 (G) gets only x, from
  // table 2, and residue 3 has no peak at all.
  a.peaks = peaks_of({{1, 2, 0}, {1, 2, 0}, {1, 0, 0}});
  // The counts are set by hand and do not follow from the peaks; the header prints them as given.
  // Ne = 12345 needs five places and shows as asterisks in its field of four.
  a.counts.Ng = 3;
  a.counts.Nb = 0;
  a.counts.Ne = 12345;
  a.counts.Nu = 5;
  const std::string zero = "     0.0";
  auto line = [](std::initializer_list<std::string> fields) {
    std::string text;
    for (const std::string& field : fields) text += field;
    return text + '\n';
  };
  const std::string expected =
      "Ng, Nb, Ne, Nu and Pareto order:    3     0  ****     5    2\n" +
      line({"   1 A", "   1", "     8.5", "   120.3", "   1", "     8.1", "   115.6", "   1", "    42.4", zero,
            "    ab"}) +
      line({"   2 G", "   2", "     7.8", zero, "   2", "   999.9", "********", "   0", zero, zero, "     x"}) +
      line({"   3 C", "   0", zero, zero, "   0", zero, zero, "   0", zero, zero, "      "});
  EXPECT_EQ(table_file_text(a, 2, run.sequence, run.tables, run.n_residues, run.n_tables), expected);
}

TEST(TableFileText, MoreThanNineTablesAndColumnsAndAnOverlongPeakNumber) {
  // Ten tables of ten columns; table 10 holds 10000 peaks and residue 1 holds the last one,
  // whose number does not fit i4.
  std::vector<TableInput> inputs;
  for (int t = 1; t <= 10; ++t) {
    TableInput input{std::vector<float>(10, 0.1f), {}};
    const int n_peaks = t == 10 ? 10000 : 1;
    for (int p = 1; p <= n_peaks; ++p) {
      std::vector<float> shifts;
      // Halves are exact in single precision, so the one printed decimal is .5 without rounding:
      // table 10, column 10 holds 110.5.
      for (int c = 1; c <= 10; ++c) shifts.push_back(static_cast<float>(10 * t + c) + 0.5f);
      // Only the last peak of table 10 carries a note. Seeing q in the output proves that peak
      // 10000 was looked up, although its number prints as asterisks.
      input.peaks.push_back({shifts, p == n_peaks && t == 10 ? "A(q)" : "A", 1});
    }
    inputs.push_back(input);
  }
  const RUN run = make_run("A", inputs, {}, 1, 1);
  ASSIGNMENT a;
  // The third argument fills the matrix with 1, so tables 1 to 9 use their single peak.
  a.peaks = Matrix<int>(1, 10, 1);
  a.peaks(1, 10) = 10000;
  std::string line = "   1 A";
  for (int t = 1; t <= 10; ++t) {
    line += t == 10 ? "****" : "   1";
    for (int c = 1; c <= 10; ++c) {
      const std::string value = std::to_string(10 * t + c) + ".5";
      line += std::string(8 - value.size(), ' ') + value;
    }
  }
  line += "     q";
  const std::vector<std::string> lines =
      lines_of(table_file_text(a, 1, run.sequence, run.tables, run.n_residues, run.n_tables));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], line);
}

TEST(WriteTableFiles, OneFilePerIndividualAndAFailureNamesTheFile) {
  const std::vector<TableInput> inputs = {{{0.1f}, {{{8.5f}, "A(a)", 1}, {{7.5f}, "A", 1}}}};
  RUN run = make_run("AA", inputs, {}, 2, 2);
  set_member(run, 1, {{1, 2}});
  set_member(run, 2, {{0, 1}});
  // The orders equal the member numbers, which lets the loop below pass k both as the member and
  // as its order.
  run.collections.pareto_order(1) = 1;
  run.collections.pareto_order(2) = 2;
  ScratchFolder folder;
  std::string error;
  ASSERT_TRUE(WRITE_TABLE_FILES(folder.file("tab_"), run.collections.GROUP, run.collections.pareto_order, 2,
                                run.sequence, run.tables, run.n_residues, run.n_tables, error))
      << error;
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"tab_001.txt", "tab_002.txt"}));
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(read_file(folder.file("tab_00" + std::to_string(k) + ".txt")),
              table_file_text(run.collections.GROUP(k), k, run.sequence, run.tables, run.n_residues, run.n_tables));
  }

  const std::string missing = folder.file("missing/tab_");
  EXPECT_FALSE(WRITE_TABLE_FILES(missing, run.collections.GROUP, run.collections.pareto_order, 2, run.sequence,
                                 run.tables, run.n_residues, run.n_tables, error));
  // The message must name the complete file, and the first file is the one that fails.
  EXPECT_NE(error.find(missing + "001.txt"), std::string::npos) << error;
}

// A group whose members repeat and mix the same rows, more kinds of row per residue than the
// writer keeps annotations for: every file is what the member gives written alone.
TEST(WriteTableFiles, RepeatedRowsAnnotatedAsEachMemberWrittenAlone) {
  const std::vector<TableInput> inputs = {
      {{0.1f}, {{{8.5f}, "A(a)G(g)", 1}, {{7.5f}, "A(b)", 1}, {{7.9f}, "G(c)A(d)", 1}}},
      {{0.1f}, {{{8.1f}, "A(e)", 1}, {{7.2f}, "G(f)A(a)", 1}, {{7.7f}, "A", 1}}}};
  const int group_size = 14;
  RUN run = make_run("AGA", inputs, {}, group_size, 2);
  for (int g = 1; g <= group_size; ++g) {
    // Values run from 0 to 3, so some places stay empty. Residue 1 gets the pair (a, b) in tables
    // 1 and 2: (1, 0) for member 1, (2, 1) for member 2, up to eight different pairs, before
    // member 9 repeats member 1.
    const int a = g % 4, b = (g / 2) % 4, c = (g * 5) % 4;
    set_member(run, g, {{a, b, c}, {b, c, a}});
    run.collections.pareto_order(g) = g;
  }
  ScratchFolder folder;
  std::string error;
  ASSERT_TRUE(WRITE_TABLE_FILES(folder.file("tab_"), run.collections.GROUP, run.collections.pareto_order, group_size,
                                run.sequence, run.tables, run.n_residues, run.n_tables, error))
      << error;
  // Each file is compared with text built for that member alone, so an annotation carried over
  // from another member's row would show up here.
  for (int k = 1; k <= group_size; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "tab_%03d.txt", k);
    EXPECT_EQ(read_file(folder.file(name)),
              table_file_text(run.collections.GROUP(k), k, run.sequence, run.tables, run.n_residues, run.n_tables))
        << name;
  }
}

}  // namespace
}  // namespace orvelle
