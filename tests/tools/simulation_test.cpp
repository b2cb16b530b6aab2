/*
 * Checks the simulator of spectrum tables, from its small helpers for residue types, labels and
 * shift agreement up to whole simulated sets. SimulationTest reads the residue list before each
 * test; the tests then adjust SimulationOptions, call simulate and inspect the tables it returns.
 * Table 0 holds intra-residue peaks and table 1 sequential ones, and several checks match the two
 * through the residue number of a peak. The last test closes the loop by writing a set to disk and
 * loading it through START_UP.
 */
#include "tools/simulation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run/run.hpp"
#include "tests/support/scratch_folder.hpp"

namespace orvelle::tools {
namespace {

constexpr double NO = ABSENT_SHIFT;
// The fifteen types left once A, G, P, S and T are taken out, in the alphabetical order that
// RESIDUE_TYPES returns.
const std::string REST = "CDEFHIKLMNQRVWY";

// Near a border the answer widens to the types of both sides instead of picking one, so a true
// type is not excluded by a shift lying between two groups. Proline appears in none of the
// expected strings.
TEST(ResidueTypes, ClassifiesCaAndCbWithOverlapsAtTheBorders) {
  const struct {
    double ca, cb;
    std::string types;
  } cases[] = {
      {45.3, NO, "G"},
      {48.4, NO, "G"},
      {49.0, NO, "ACDEFGHIKLMNQRSTVWY"},  // between glycine and the rest: every type but proline
      {NO, NO, "ACDEFGHIKLMNQRSTVWY"},
      {55.0, NO, "ACDEFHIKLMNQRSTVWY"},  // a missing CB of a residue that is not a glycine
      {52.5, 18.9, "A"},
      {53.0, 25.0, "ACDEFHIKLMNQRVWY"},  // alanine or the rest
      {56.0, 40.0, REST},
      {58.0, 56.0, "CDEFHIKLMNQRSTVWY"},  // the rest or serine/threonine
      {58.7, 63.8, "ST"},
      {62.2, 69.7, "ST"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RESIDUE_TYPES(c.ca, c.cb), c.types) << "CA " << c.ca << " CB " << c.cb;
  }
}

TEST(SpinSystemTag, WritesTheNumberInBase36) {
  // The cases sit where the digits change: 9 to a, z to two digits, and 1295 = 35 x 36 + 35, the
  // largest two-digit tag.
  const std::pair<int, std::string> cases[] = {{1, "1"}, {9, "9"}, {10, "a"}, {35, "z"}, {36, "10"}, {1295, "zz"}};
  for (const auto& [number, tag] : cases) EXPECT_EQ(SPIN_SYSTEM_TAG(number), tag);
  // Letters and tags are paired by position, the first letter with the first tag.
  EXPECT_EQ(TAGGED_LABEL("ST", {"a", "b"}), "S(a)T(b)");
}

TEST(ShiftsAgree, ComparesTheSquaredDifferenceWithTheSquaredTolerances) {
  EXPECT_TRUE(SHIFTS_AGREE(55.0, 0.3, 55.2, 0.3));   // 0.04 < 0.18
  EXPECT_FALSE(SHIFTS_AGREE(55.0, 0.1, 55.2, 0.1));  // 0.04 > 0.02
  EXPECT_FALSE(SHIFTS_AGREE(55.0, 0.0, 55.0, 0.0));  // equality is not agreement
  // Without a rule for absent shifts this pair would agree, since the difference is 0 and the
  // tolerances are positive. Two missing values must not count as evidence that peaks belong
  // together.
  EXPECT_FALSE(SHIFTS_AGREE(NO, 0.3, NO, 0.3));
}

class SimulationTest : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on nine
  // residues being there.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(READ_SHIFT_LIST(std::string(ORVELLE_TEST_DATA_DIR) + "/tools/data/ubiquitin_33_41.csv", residues, error))
        << error;
    ASSERT_EQ(residues.size(), 9u);  // K E G I P P D Q Q
  }

  // For options that must succeed. It returns a value and so can only use EXPECT; a test that
  // wants a refusal calls SIMULATE itself.
  SimulatedSet simulate(const SimulationOptions& options) {
    SimulatedSet set;
    std::string error;
    EXPECT_TRUE(SIMULATE(options, residues, set, error)) << error;
    return set;
  }

  // Every shift keeps its value from the list, no peak is left out and none is added. Other
  // options, such as the seed, keep their defaults.
  static SimulationOptions exact_options() {
    SimulationOptions options;
    options.sigma = {0.0, 0.0, 0.0, 0.0, 0.0};
    options.missing_fraction = 0.0;
    options.noise_peaks = 0;
    return options;
  }

  // Returns the first match, or null if the residue has no peak in the table. The pointer refers
  // into the table, so the set must outlive it. Noise peaks carry residue 0, so 0 would find one
  // of those.
  static const SimulatedPeak* peak_of_residue(const SimulatedTable& table, int residue) {
    for (const SimulatedPeak& peak : table.peaks) {
      if (peak.residue == residue) return &peak;
    }
    return nullptr;
  }

  std::vector<ResidueShifts> residues;
};

TEST_F(SimulationTest, WithoutNoiseEveryPeakHoldsTheShiftsOfItsResidues) {
  const SimulatedSet set = simulate(exact_options());
  EXPECT_EQ(set.sequence, "KEGIPPDQQ");
  ASSERT_EQ(set.tables.size(), 2u);
  const SimulatedTable& intra = set.tables[0];
  const SimulatedTable& sequential = set.tables[1];
  // Prolines have no amide proton; the first residue has no residue before it.
  std::vector<int> intra_residues, sequential_residues;
  for (const SimulatedPeak& peak : intra.peaks) intra_residues.push_back(peak.residue);
  for (const SimulatedPeak& peak : sequential.peaks) sequential_residues.push_back(peak.residue);
  // Sorted so that the comparison does not depend on the order in which the table holds its peaks.
  std::sort(intra_residues.begin(), intra_residues.end());
  std::sort(sequential_residues.begin(), sequential_residues.end());
  EXPECT_EQ(intra_residues, (std::vector<int>{1, 2, 3, 4, 7, 8, 9}));
  EXPECT_EQ(sequential_residues, (std::vector<int>{2, 3, 4, 7, 8, 9}));

  const SimulatedPeak* glycine = peak_of_residue(intra, 3);
  // The columns are H, N, CA and CB; glycine has no CB, so the last one holds the absent value.
  EXPECT_EQ(glycine->shift, (std::vector<double>{8.53, 109.66, 46.01, NO}));
  EXPECT_EQ(glycine->label, "G(" + SPIN_SYSTEM_TAG(glycine->spin_system) + ")");
  // The sequential peak of D7 holds H and N of D7 with CA and CB of P6.
  EXPECT_EQ(peak_of_residue(sequential, 7)->shift, (std::vector<double>{8.55, 114.39, 66.19, 32.82}));

  // Its own type comes from the one intra-residue peak whose H and N agree with it.
  for (const SimulatedPeak& peak : sequential.peaks) {
    // Never null here: residues 2, 3, 4, 7, 8 and 9 of the sequential table were all found in the
    // intra-residue table above.
    const SimulatedPeak* partner = peak_of_residue(intra, peak.residue);
    EXPECT_EQ(peak.letters, partner->letters) << "residue " << peak.residue;
    EXPECT_EQ(peak.label, partner->label) << "residue " << peak.residue;
  }
  EXPECT_EQ(set.n_true_pairs_mismatch, 0);
  // H and N: the 6 residues with both peaks; CA: intra at 1, 2, 3, 7, 8 with sequential at the next
  // residue; CB: the same but for glycine 3.
  EXPECT_EQ(set.n_true_pairs, 6 + 6 + 5 + 4);
}

TEST_F(SimulationTest, LeavesOutAndAddsPeaksAndKeepsTheSameFilesForTheSameSeed) {
  SimulationOptions options;
  options.missing_fraction = 0.3;  // 2 of 7 intra-residue peaks, 2 of 6 sequential ones
  options.noise_peaks = 3;
  const SimulatedSet set = simulate(options);
  for (const SimulatedTable& table : set.tables) {
    // Residue 0 marks a noise peak.
    EXPECT_EQ(std::count_if(table.peaks.begin(), table.peaks.end(), [](const SimulatedPeak& p) { return p.residue == 0; }),
              3);
    // Both tables lose 2: 0.3 x 7 = 2.1 and 0.3 x 6 = 1.8 each round to 2.
    EXPECT_EQ(table.n_missing, 2);
  }
  EXPECT_EQ(set.tables[0].peaks.size(), 7u - 2u + 3u);

  const SimulatedSet again = simulate(options);
  options.seed = 2;
  const SimulatedSet other = simulate(options);
  // Compares shifts, residues and labels peak by peak, in table order, so a different order also
  // counts as a difference. The sizes are compared first to keep the index p inside both tables.
  auto same_peaks = [](const SimulatedSet& a, const SimulatedSet& b) {
    for (std::size_t t = 0; t < a.tables.size(); ++t) {
      if (a.tables[t].peaks.size() != b.tables[t].peaks.size()) return false;
      for (std::size_t p = 0; p < a.tables[t].peaks.size(); ++p) {
        const SimulatedPeak& x = a.tables[t].peaks[p];
        const SimulatedPeak& y = b.tables[t].peaks[p];
        if (x.shift != y.shift || x.residue != y.residue || x.label != y.label) return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(same_peaks(set, again));
  EXPECT_FALSE(same_peaks(set, other));
}

TEST_F(SimulationTest, TolerancesFollowTheNoiseSoThatTruePairsAgree) {
  SimulationOptions options;
  options.noise_peaks = 0;
  options.missing_fraction = 0.0;
  options.carbonyl = true;
  const SimulatedSet set = simulate(options);
  ASSERT_EQ(set.tables.size(), 4u);
  // One tolerance per column: H, N and two carbons. The carbonyl tables have a single carbon
  // column and hence three values.
  EXPECT_EQ(set.tables[0].tolerance, (std::vector<double>{0.04, 0.4, 0.4, 0.4}));
  EXPECT_EQ(set.tables[3].tolerance, (std::vector<double>{0.04, 0.4, 0.4}));
  EXPECT_GT(set.n_true_pairs, 0);
  EXPECT_EQ(set.n_true_pairs_mismatch, 0);

  // The noise stays as it was while the tolerances shrink, which shows that the mismatch count
  // reacts and that the zero above is not trivial.
  options.tolerance_factor = 0.05;  // far below the noise: most true pairs disagree
  const SimulatedSet tight = simulate(options);
  EXPECT_GT(tight.n_true_pairs_mismatch, tight.n_true_pairs / 2);
}

// An anchored peak gets its residue number after the tagged type, so glycine 3 with tag a would
// read G(a)3. The sequential peak at the same residue must carry the identical label.
TEST_F(SimulationTest, AnchorsLabelTheirPeaksWithTypeAndResidueNumber) {
  SimulationOptions options = exact_options();
  options.anchors = 2;
  const SimulatedSet set = simulate(options);
  ASSERT_EQ(set.anchored_residues.size(), 2u);
  for (const int r : set.anchored_residues) {
    const SimulatedPeak* intra = peak_of_residue(set.tables[0], r);
    // Residue numbers count from 1, positions in the string from 0.
    const std::string code(1, set.sequence[static_cast<std::size_t>(r - 1)]);
    EXPECT_EQ(intra->label, code + "(" + SPIN_SYSTEM_TAG(intra->spin_system) + ")" + std::to_string(r));
    // Residue 1 has no sequential peak, so an anchor there is checked in the intra-residue table
    // alone.
    if (const SimulatedPeak* sequential = peak_of_residue(set.tables[1], r)) {
      EXPECT_EQ(sequential->label, intra->label);
    }
  }
}

// The list ends at residue 9, so 5 to 10 reaches one too far. The message has to name the
// requested range.
TEST_F(SimulationTest, RefusesARangeOutsideTheList) {
  SimulationOptions options;
  options.first_residue = 5;
  options.last_residue = 10;
  SimulatedSet set;
  std::string error;
  EXPECT_FALSE(SIMULATE(options, residues, set, error));
  EXPECT_NE(error.find("5 to 10"), std::string::npos) << error;
}

// A written set is read by the programs' own start-up: the control file, the sequence, every
// spectrum table and the connection table, holding what the simulator made.
TEST_F(SimulationTest, WrittenSetIsReadByTheProgramsStartUp) {
  const struct {
    const char* name;
    bool exact;
    bool carbonyl;
    Program program;
    const char* control;
  } cases[] = {
      {"exact tables, hybrid program", true, false, Program::hybrid, "control_hybrid.txt"},
      {"missing and noise peaks, pure program", false, false, Program::pure, "control_pure.txt"},
      {"carbonyl tables, hybrid program", false, true, Program::hybrid, "control_hybrid.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own folder, so no file of an earlier case can be read by mistake.
    const test::ScratchFolder folder;
    SimulationOptions options = c.exact ? exact_options() : SimulationOptions{};
    options.carbonyl = c.carbonyl;
    options.output_folder = folder.path().string();
    const SimulatedSet set = simulate(options);
    std::string error;
    ASSERT_TRUE(WRITE_SIMULATED_SET(options, set, error)) << error;

    // The control file names the other files relative to the folder the programs run in.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    // START_UP takes the name of the control file from its console input, as if a user had typed
    // it.
    std::istringstream console(std::string(c.control) + "\n");
    std::ostringstream out;
    RUN run;
    Stop stop;
    const bool read = START_UP(c.program, console, out, run, stop);
    // The working folder belongs to the whole process. It is restored before the ASSERT below,
    // which would otherwise leave the function with later tests still running inside the scratch
    // folder.
    std::filesystem::current_path(before);
    ASSERT_TRUE(read) << stop.console_line << " " << stop.error_text;

    // Only the first n_residues characters are compared, so anything the program keeps after them
    // does not matter.
    EXPECT_EQ(run.sequence.substr(0, static_cast<std::size_t>(run.n_residues)), set.sequence);
    EXPECT_EQ(run.parameters.group_size, options.run.group_size);
    ASSERT_EQ(run.n_tables, static_cast<int>(set.tables.size()));
    for (int k = 1; k <= run.n_tables; ++k) {
      // The tables of the run count from 1, those of the simulated set from 0.
      const SimulatedTable& table = set.tables[static_cast<std::size_t>(k - 1)];
      EXPECT_EQ(run.tables(k).n_peaks, static_cast<int>(table.peaks.size())) << table.file_name;
      EXPECT_EQ(run.tables(k).n_columns, static_cast<int>(table.columns.size())) << table.file_name;
    }
    EXPECT_EQ(run.connections.n_connections, static_cast<int>(set.connections.size()));
  }
}

}  // namespace
}  // namespace orvelle::tools
