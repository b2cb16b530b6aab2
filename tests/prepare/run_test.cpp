/*
 * Runs the prepare command from start to end on files in a scratch folder, checking its exit
 * status, its two text streams and the output folder. The fixture first writes simulated peak
 * lists and a sequence, then command() builds a command that works, and tests alter a copy of it
 * to provoke one error at a time. A run leaves its text in members that the next run overwrites,
 * so assertions must follow the run they belong to.
 */
#include "prepare/run.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/support/scratch_folder.hpp"
#include "tests/spin_systems/grouping_fixture.hpp"

namespace orvelle::prepare {
namespace {

// The fixture's lists as Sparky files (N, C, H order as Sparky writes them, no nuclei named).
std::string sparky_text(const formats::PeakList& list) {
  std::string text = list.dimensions.size() == 3 ? "      Assignment         w1         w2         w3   Data Height\n\n"
                                                 : "      Assignment         w1         w2   Data Height\n\n";
  for (const formats::Peak& peak : list.peaks) {
    char line[160];
    // The fixture holds a position as H, N, C, so the indices 1, 2, 0 print N, C, H; a
    // two-dimensional peak prints 1, then 0. The height is dereferenced, so each peak must have
    // one.
    if (peak.position.size() == 3)
      std::snprintf(line, sizeof line, "  ?-?-?  %10.3f %10.3f %10.3f %12.0f\n", peak.position[1], peak.position[2],
                    peak.position[0], *peak.height);
    else
      std::snprintf(line, sizeof line, "  ?-?  %10.3f %10.3f %12.0f\n", peak.position[1], peak.position[0], *peak.height);
    text += line;
  }
  return text;
}

class PrepareRun : public ::testing::Test {
 protected:
  void SetUp() override {
    spin_systems::test_lists::Simulated s;
    s.residues = spin_systems::test_lists::twelve_residues();
    // Each file is named after its list, and command() looks for hsqc.list, hncacb.list and
    // cbcaconh.list, so the two must agree.
    for (const auto& spectrum : spin_systems::test_lists::hncacb_set(s))
      folder_.write(spectrum.list.name + ".list", sparky_text(spectrum.list));
    folder_.write("seq.fasta", ">twelve\nMKLGEVSKLEDA\n");
  }
  PrepareCommand command() const {
    PrepareCommand c;
    c.sequence_file = folder_.file("seq.fasta");
    // Entries have the form experiment=path. Their order matters: the error cases replace or
    // repeat peaks[2], which is the cbcaconh entry.
    for (const char* e : {"hsqc", "hncacb", "cbcaconh"}) c.peaks.push_back(std::string(e) + "=" + folder_.file(std::string(e) + ".list"));
    // Only the path is set, the folder is not created: a run without --force fails when it already
    // exists.
    c.out = folder_.file("out");
    return c;
  }
  int run(const PrepareCommand& c) {
    std::ostringstream out, err;
    const int status = run_prepare(c, out, err);
    out_ = out.str(), err_ = err.str();
    return status;
  }
  test::ScratchFolder folder_;
  std::string out_, err_;
};

TEST_F(PrepareRun, WritesTheSetAndReports) {
  ASSERT_EQ(run(command()), 0) << err_;
  EXPECT_NE(out_.find("12 roots: 11 complete, 1 partial, 0 ambiguous; 1 glycines"), std::string::npos) << out_;
  EXPECT_TRUE(std::filesystem::exists(folder_.file("out/summary.txt")));
  EXPECT_EQ(run(command()), 1);  // the folder is there now
  EXPECT_NE(err_.find("--force"), std::string::npos) << err_;
}

struct RunErrorCase {
  const char* name;
  // A plain function pointer, so the lambdas of the cases can't capture anything; the scratch
  // folder reaches them as an argument.
  void (*edit)(PrepareCommand&, const test::ScratchFolder&);
  int status;
  const char* message;
};

class PrepareRunErrors : public PrepareRun, public ::testing::WithParamInterface<RunErrorCase> {};

TEST_P(PrepareRunErrors, ExitStatusAndMessage) {
  PrepareCommand c = command();
  GetParam().edit(c, folder_);
  EXPECT_EQ(run(c), GetParam().status) << err_;
  EXPECT_NE(err_.find(GetParam().message), std::string::npos) << err_;
  // A run that fails must leave no output folder behind, whichever step found the error.
  EXPECT_FALSE(std::filesystem::exists(folder_.file("out")));
}

// Status 2 is expected when a peak list is missing, unparsable or empty, and 1 for the other
// cases, such as bad options or a sequence of 501 residues, one above the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrepareRunErrors,
    ::testing::Values(
        RunErrorCase{"UnknownExperiment", [](PrepareCommand& c, const auto&) { c.peaks[2] = "noesy=x.list"; }, 1,
                     "unknown experiment \"noesy\"; accepted are hsqc"},
        RunErrorCase{"MissingList", [](PrepareCommand& c, const auto& f) { c.peaks[2] = "cbcaconh=" + f.file("none.list"); }, 2,
                     "none.list"},
        RunErrorCase{"UnreadableValue",
                     [](PrepareCommand& c, const auto& f) {
                       c.peaks[2] = "cbcaconh=" + f.write("bad.list", " Assignment w1 w2 w3\n\n ?-?-? 120.1 5x.2 8.3\n");
                     },
                     2, "line 3"},
        RunErrorCase{"EmptyList",
                     [](PrepareCommand& c, const auto& f) {
                       c.peaks[2] = "cbcaconh=" + f.write("empty.list", " Assignment w1 w2 w3\n\n");
                     },
                     2, "holds no peaks"},
        RunErrorCase{"TwoListsOfOneExperiment", [](PrepareCommand& c, const auto&) { c.peaks.push_back(c.peaks[2]); }, 1,
                     "one list per experiment"},
        RunErrorCase{"BadTolerance", [](PrepareCommand& c, const auto&) { c.tolerances = {"H=abc"}; }, 1,
                     "--tolerance H=abc"},
        RunErrorCase{"BadAxes", [](PrepareCommand& c, const auto&) { c.axes = {"hncacb=H,N,X"}; }, 1, "--axes hncacb=H,N,X"},
        RunErrorCase{"NoSequence", [](PrepareCommand& c, const auto&) { c.sequence_file.clear(); }, 1, "no sequence"},
        RunErrorCase{"OverlongSequence",
                     [](PrepareCommand& c, const auto& f) { c.sequence_file = f.write("long.fasta", ">x\n" + std::string(501, 'K') + "\n"); },
                     1, "at most 500"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrepareRun, AxesGivenOverrideTheRanges) {
  PrepareCommand c = command();
  c.axes = {"hncacb=N,H,C"};  // wrong on purpose: H and N swapped
  EXPECT_EQ(run(c), 1);
  EXPECT_NE(err_.find("no peak of the hncacb list lies near any root"), std::string::npos) << err_;
  c.axes = {"hncacb=N,C,H", "hsqc=N,H"};
  // The output path is the same as in the failing run above, so success here also shows that the
  // failure left no folder there.
  EXPECT_EQ(run(c), 0) << err_;
}

}  // namespace
}  // namespace orvelle::prepare
