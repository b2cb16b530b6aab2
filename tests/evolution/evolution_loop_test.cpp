#include "evolution/evolution_loop.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>

#include "run/table_files.hpp"
#include "pure/pure_loop.hpp"
#include "tests/support/run_fixture.hpp"

namespace orvelle {
namespace {

using namespace test;

TEST(FinalRanking, HybridRanksByScoreColumnAndSortsByScore) {
  struct Case {
    const char* name;
    std::vector<Counts> counts;
    std::vector<int> order, fronts;
  } const cases[] = {
      // Scores 10 Ng - 20 Nb - 3 Ne + Nu: 20, 5, 8, 5. Members 1 to 3 are incomparable; member 3
      // dominates member 4 (equal Ng, Nu, Nb, higher score). Front 1 sorted by score is 2, 3, 1.
      {"sorted by score within a front",
       {{2, 0, 0, 0}, {0, 0, 0, 5}, {1, 0, 1, 1}, {1, 0, 2, 1}},
       {2, 3, 1, 4},
       {1, 1, 1, 2}},
      // Scores 5 and -2: member 1 dominates member 2 through the score, though it has more edges
      // (a ranking by -Ne would put both in one front, member 2 first).
      {"the fourth column is the score", {{2, 0, 5, 0}, {1, 0, 4, 0}}, {1, 2}, {1, 2}},
  };
  for (const Case& c : cases) {
    const int m = static_cast<int>(c.counts.size());
    RUN run;
    run.parameters.group_size = m;
    run.collections = group_with_counts(c.counts);
    HYBRID_FINAL_RANKING(run);
    EXPECT_EQ(member_order(run.collections, m), c.order) << c.name;
    EXPECT_EQ(run.collections.pareto_order.values(), c.fronts) << c.name;
  }
}

TEST(StepWeights, MoveLinearlyFromOneIncrementAboveTheMinimumToTheMaximum) {
  RUN_PARAMETERS p;
  p.n_steps = 4;
  p.w_min = {1.0f, 2.0f, 0.5f, 1.0f};
  p.w_max = {3.0f, 6.0f, 1.5f, 1.0f};
  EXPECT_EQ(step_weights(p, 1), (std::array<float, 4>{1.5f, 3.0f, 0.75f, 1.0f}));
  EXPECT_EQ(step_weights(p, 2), (std::array<float, 4>{2.0f, 4.0f, 1.0f, 1.0f}));
  EXPECT_EQ(step_weights(p, 4), p.w_max);

  // Bounds that are not exact in binary reach the maximum up to the rounding of the larger
  // bound (a falling weight loses digits when the two terms nearly cancel).
  p.n_steps = 7;
  p.w_min = {0.1f, 0.3f, 0.0f, 2.2f};
  p.w_max = {0.8f, 0.7f, 1.3f, 0.1f};
  const std::array<float, 4> last = step_weights(p, 7);
  for (std::size_t k = 0; k < 4; ++k) {
    const float scale = std::max(std::fabs(p.w_min[k]), std::fabs(p.w_max[k]));
    EXPECT_NEAR(last[k], p.w_max[k], 4.0f * std::numeric_limits<float>::epsilon() * scale) << "weight " << k + 1;
  }

  // Equal bounds: every step uses the same weights.
  p.w_max = p.w_min;
  for (int step = 1; step <= 7; ++step) EXPECT_EQ(step_weights(p, step), p.w_min) << "step " << step;
}

// The ordinary input as files in a scratch folder, and control files for both programs that
// name them by absolute paths.
class WholeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const InputSet input = ordinary_input();
    folder_.write("sequence.txt", sequence_file_text(input));
    folder_.write("intra.txt", spectrum_file_text(input.tables[0]));
    folder_.write("sequential.txt", spectrum_file_text(input.tables[1]));
    folder_.write("connections.txt", connection_file_text(input));
  }

  std::string control_text(Program program, const std::string& initial, const std::string& result,
                           const std::string& tables, int n_steps, int n_nsga_attempts = 2,
                           int n_mc_attempts = 3) const {
    std::ostringstream text;
    text << (program == Program::hybrid ? "ORVELLE_HY_PLAN" : "ORVELLE_PLAN") << " unit-test run\n"
         << "input files\n"
         << folder_.file("sequence.txt") << "\n2\n"
         << folder_.file("intra.txt") << '\n'
         << folder_.file("sequential.txt") << '\n'
         << folder_.file("connections.txt") << '\n'
         << (initial == "NULL" ? initial : folder_.file(initial)) << '\n'
         << folder_.file(result) << '\n'
         << folder_.file(tables) << '\n'
         << "parameters\n"
         << group_size_ << " group_size\n5 pool_size\n"
         << n_steps << " n_steps\n"
         << n_nsga_attempts << " n_nsga_attempts\n";
    if (program == Program::hybrid) text << n_mc_attempts << " n_mc_attempts\n";
    text << "2 n_free_steps\n0.8\n0.5\n0.8\n0.1\n";
    if (program == Program::hybrid) text << "1.0\n2.0\n0.5\n1.0\n3.0\n6.0\n1.5\n1.0\n";
    return text.str();
  }

  // Runs a program with its control file written under `control_name`; the seed is always 12345.
  int run(Program program, const std::string& control_name, const std::string& control) {
    folder_.write(control_name, control);
    std::istringstream console(folder_.file(control_name) + "\n12345\n");
    out_.str("");
    err_.str("");
    return program == Program::hybrid ? RUN_HY_PLAN(console, out_, err_) : RUN_PLAN(console, out_, err_);
  }

  // The individuals of a result file (their records joined), sorted.
  std::vector<std::string> individuals_of(const std::string& result) const {
    const std::vector<std::string> lines = lines_of(read_file(folder_.file(result)));
    EXPECT_EQ(lines.size(), 1u + 2u * static_cast<std::size_t>(group_size_)) << result;
    EXPECT_EQ(lines.empty() ? "" : lines[0], " Output_data") << result;
    std::vector<std::string> individuals;
    for (std::size_t i = 1; i + 1 < lines.size(); i += 2) individuals.push_back(lines[i] + '\n' + lines[i + 1]);
    std::sort(individuals.begin(), individuals.end());
    return individuals;
  }

  std::vector<std::string> table_files_of(const std::string& tables) const {
    std::vector<std::string> texts;
    for (int k = 1; k <= group_size_; ++k) texts.push_back(read_file(folder_.file(table_file_name(tables, k))));
    return texts;
  }

  // Pareto order and score of each table file, from its header line.
  static std::vector<std::pair<int, int>> orders_and_scores(const std::vector<std::string>& texts) {
    std::vector<std::pair<int, int>> result;
    for (const std::string& text : texts) {
      std::istringstream header(text.substr(text.find(':') + 1));
      int Ng = 0, Nb = 0, Ne = 0, Nu = 0, order = 0;
      header >> Ng >> Nb >> Ne >> Nu >> order;
      result.emplace_back(order, 10 * Ng - 20 * Nb - 3 * Ne + Nu);
    }
    return result;
  }

  static std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }

  ScratchFolder folder_;
  std::ostringstream out_, err_;
  int group_size_ = 8;
};

TEST_F(WholeRun, HybridStepsPrintBothReportsAndTheFinalSummary) {
  ASSERT_EQ(run(Program::hybrid, "control.txt", control_text(Program::hybrid, "NULL", "result.txt", "tab_", 2)), 0)
      << err_.str();
  const std::vector<std::string> lines = lines_of(out_.str());
  const auto begin = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.rfind(" Begin the evolution at: ", 0) == 0; });
  ASSERT_NE(begin, lines.end()) << out_.str();
  // One letter per line from the start line to the cost line; a line that starts with none of
  // these texts is a final row.
  const std::pair<const char*, char> kinds[] = {
      {" Begin the evolution at: ", 'B'},
      {" --------------------------", '-'},
      {" After initialization: ", 'I'},
      {" number of ", 'R'},
      {" Finish Monte-Carlo attemps on step:   ", 'M'},
      {" Finish NSGA-II attempts on step:   ", 'N'},
      {" --------- final results ------------", 'F'},
      {" Ng,    Nb,    Ne,    Nu,    Pareto order", 'H'},
      {" Stop at: ", 'S'},
      {" Cost time: ", 'C'},
  };
  std::string shape;
  for (auto line = begin; line != lines.end(); ++line) {
    char letter = 'r';
    for (const auto& [start, kind] : kinds) {
      if (line->rfind(start, 0) == 0) {
        letter = kind;
        break;
      }
    }
    shape += letter;
  }
  const std::string ranges = "RRRR";
  const std::string step = "-M" + ranges + "-N" + ranges;
  EXPECT_EQ(shape, "B-I" + ranges + step + step + "FH" + std::string(8, 'r') + "SC");
  EXPECT_NE(out_.str().find(" Finish NSGA-II attempts on step:   2\n"), std::string::npos);

  // The final order: fronts ascending, scores ascending within a front; the result file and
  // the table files list the individuals in that order.
  const std::vector<std::pair<int, int>> ranked = orders_and_scores(table_files_of("tab_"));
  EXPECT_TRUE(std::is_sorted(ranked.begin(), ranked.end())) << "final order by front, then score";
  const std::vector<std::string> result = lines_of(read_file(folder_.file("result.txt")));
  ASSERT_EQ(result.size(), 1u + 2u * 8u);
  for (int k = 1; k <= 8; ++k) {
    const std::vector<std::string> table_file = lines_of(read_file(folder_.file(table_file_name("tab_", k))));
    ASSERT_EQ(table_file.size(), 1u + 10u) << "file " << k;
    for (int t = 1; t <= 2; ++t) {
      std::string record;  // the peak numbers of table t as the table file shows them
      for (int r = 1; r <= 10; ++r) {
        const std::string field =
            table_file[static_cast<std::size_t>(r)].substr(6 + 20 * static_cast<std::size_t>(t - 1), 4);
        record += "  " + std::string(trim_blanks(field));
      }
      EXPECT_EQ(" " + record, result[static_cast<std::size_t>(2 * k + t - 2)]) << "individual " << k << ", table " << t;
    }
  }
}

TEST_F(WholeRun, StepsWithoutAttemptsReportTheStartingRangesUnchanged) {
  ASSERT_EQ(run(Program::hybrid, "control.txt", control_text(Program::hybrid, "NULL", "result.txt", "tab_", 2, 0, 0)),
            0)
      << err_.str();
  std::vector<std::vector<std::string>> reports;  // the four range lines of each report
  const std::vector<std::string> lines = lines_of(out_.str());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(" number of good connections range: [", 0) != 0 || i + 4 > lines.size()) continue;
    reports.emplace_back(lines.begin() + static_cast<std::ptrdiff_t>(i),
                         lines.begin() + static_cast<std::ptrdiff_t>(i + 4));
  }
  ASSERT_EQ(reports.size(), 1u + 2u * 2u) << out_.str();
  for (std::size_t k = 1; k < reports.size(); ++k) EXPECT_EQ(reports[k], reports[0]) << "report " << k + 1;
}

TEST_F(WholeRun, EitherProgramRestartsFromEitherProgramsResult) {
  const Program programs[] = {Program::hybrid, Program::pure};
  for (const Program first : programs) {
    const std::string tag = first == Program::hybrid ? "hybrid" : "pure";
    ASSERT_EQ(run(first, tag + "_control.txt", control_text(first, "NULL", tag + "_result.txt", tag + "_tab_", 3)), 0)
        << tag << ": " << err_.str();
    const std::vector<std::string> written = individuals_of(tag + "_result.txt");
    const std::vector<std::string> tables = table_files_of(tag + "_tab_");
    for (const Program second : programs) {
      const std::string again = tag + (second == Program::hybrid ? "_then_hybrid" : "_then_pure");
      ASSERT_EQ(run(second, again + "_control.txt",
                    control_text(second, tag + "_result.txt", again + "_result.txt", again + "_tab_", 0)),
                0)
          << again << ": " << out_.str() << err_.str();
      EXPECT_NE(out_.str().find(" Initialize the group using the input file: " + folder_.file(tag + "_result.txt")),
                std::string::npos)
          << again;
      EXPECT_EQ(out_.str().find(" on step: "), std::string::npos) << again << ": no step with n_steps = 0";
      EXPECT_EQ(out_.str().find(" Finish step: "), std::string::npos) << again << ": no step with n_steps = 0";
      // The group read back is the group written. The final ranking may reorder members of one
      // front with equal scores, so the files are compared as sets of individuals.
      EXPECT_EQ(individuals_of(again + "_result.txt"), written) << again;
      if (second == first) {
        // Recounting in full gives the counts the run kept by increments, and each position
        // keeps its front and score.
        const std::vector<std::string> tables_again = table_files_of(again + "_tab_");
        EXPECT_EQ(orders_and_scores(tables_again), orders_and_scores(tables)) << again;
        EXPECT_EQ(sorted(tables_again), sorted(tables)) << again;
      }
    }
  }
}

TEST_F(WholeRun, OutputThatCannotBeWrittenFailsWithoutLeavingAPartialFile) {
  std::filesystem::create_directory(folder_.file("a_folder"));
  std::filesystem::create_directory(folder_.file("a_001.txt"));
  struct Case {
    const char* name;
    std::string result, tables;
    std::string named_in_error;
    std::vector<std::string> new_entries;
  } const cases[] = {
      {"result in a missing folder", "missing/result.txt", "tab_", folder_.file("missing/result.txt"), {}},
      // The outputs are one unit: a table file that cannot be written leaves the result data file
      // as it was.
      {"tables in a missing folder", "result.txt", "missing/tab_", folder_.file("missing/tab_001.txt"), {}},
      {"a table file named like a folder", "result.txt", "a_", folder_.file("a_001.txt"), {}},
      {"result named like a folder", "a_folder", "tab_", folder_.file("a_folder"), {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected = folder_.names();
    expected.push_back("control.txt");
    for (const std::string& entry : c.new_entries) expected.push_back(entry);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());

    EXPECT_NE(run(Program::hybrid, "control.txt", control_text(Program::hybrid, "NULL", c.result, c.tables, 1)), 0)
        << c.name;
    EXPECT_NE(err_.str().find(c.named_in_error), std::string::npos) << c.name << ": " << err_.str();
    EXPECT_EQ(folder_.names(), expected) << c.name;
    EXPECT_TRUE(std::filesystem::is_empty(folder_.file("a_folder"))) << c.name;
    EXPECT_TRUE(std::filesystem::is_empty(folder_.file("a_001.txt"))) << c.name;
    std::filesystem::remove(folder_.file("result.txt"));
  }
}

// A console that cannot be written (standard output on a full disk) fails the run, after the files.
TEST_F(WholeRun, AConsoleThatCannotBeWrittenFailsTheRun) {
  for (const Program program : {Program::hybrid, Program::pure}) {
    const std::string control = control_text(program, "NULL", "result.txt", "tab_", 1);
    folder_.write("control.txt", control);
    std::istringstream console(folder_.file("control.txt") + "\n12345\n");
    std::ostream full(nullptr);  // every write fails
    std::ostringstream err;
    const int status = program == Program::hybrid ? RUN_HY_PLAN(console, full, err) : RUN_PLAN(console, full, err);
    EXPECT_EQ(status, EXIT_OUTPUT_ERROR);
    EXPECT_NE(err.str().find("cannot write the console report"), std::string::npos) << err.str();
    EXPECT_TRUE(std::filesystem::exists(folder_.file("result.txt")));
    std::filesystem::remove(folder_.file("result.txt"));
  }
}

// A table whose header gives a negative or huge count once ended both programs with a crash and
// lost the echo; it is a read error after the echo, naming the file, the line and the limit.
TEST_F(WholeRun, AHostileCountIsAReadErrorAfterTheEcho) {
  for (const char* header : {"-1 4", "-4 4", "100000000 2", "2 2147483647"}) {
    folder_.write("sequential.txt", std::string(header) + "\n1 2 3 4 1 A\n");
    for (const Program program : {Program::hybrid, Program::pure}) {
      SCOPED_TRACE(header);
      EXPECT_EQ(run(program, "control.txt", control_text(program, "NULL", "result.txt", "tab_", 1)),
                EXIT_READ_ERROR);
      EXPECT_NE(out_.str().find(" Finish reading spectrum  1"), std::string::npos) << out_.str();
      EXPECT_NE(err_.str().find(folder_.file("sequential.txt") + ", line 1: the number of"), std::string::npos)
          << err_.str();
      EXPECT_FALSE(std::filesystem::exists(folder_.file("result.txt")));
    }
  }
}

}  // namespace
}  // namespace orvelle
