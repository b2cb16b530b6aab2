// The optimised kernels against their straightforward versions on thousands of random inputs.
#include <gtest/gtest.h>

#include <random>

#include <cstdio>
#include <cstring>

#include "common/formatted_line.hpp"
#include "common/random_stream.hpp"
#include "evolution/monte_carlo.hpp"
#include "run/run.hpp"
#include "run/table_files.hpp"
#include "model/evaluation.hpp"
#include "selection/pareto.hpp"
#include "variation/delete_z_i.hpp"
#include "tests/support/random_model.hpp"
#include "tests/reference/reference_kernels.hpp"

namespace orvelle {
namespace {

// Random models of both kinds: rows between two tables, and rows that may join a table with
// itself. Shifts include absent ones, exactly 1000, zero and negative values; offsets put
// partners outside the sequence at its ends.
test::Model model_for(std::mt19937& rng, int round) {
  // The limits cycle with different periods, so rounds combine them in many ways: round 10 gives
  // distinct tables, up to 2 residues, 3 tables, 2 columns and 3 connections. The limits repeat
  // after 72 rounds, but the generator runs on, so the contents differ.
  test::RandomModelShape shape;
  shape.distinct_tables = round % 2 == 0;
  shape.max_residues = 1 + round % 9;
  shape.max_tables = 1 + round % 4;
  shape.max_columns = 1 + round % 3;
  shape.max_connections = 1 + round % 8;
  return test::random_model(rng, shape);
}

TEST(KernelsAgainstReference, PeakScoringOfEveryCellAndValue) {
  std::mt19937 rng(20261218);
  for (int round = 0; round < 3000; ++round) {
    const test::Model model = model_for(rng, round);
    const ASSIGNMENT individual = test::random_individual(model, rng, 0.7);
    for (int r = 1; r <= model.n_residues; ++r) {
      for (int t = 1; t <= model.n_tables; ++t) {
        // Peak 0 stands for an empty cell and is scored too. The peak is passed beside the matrix,
        // which stays as it is, so p is tried whatever the cell holds at the moment.
        for (int p = 0; p <= model.tables(t).n_peaks; ++p) {
          int rg, rb, re;
          const Counts fast = EVALUATE_PEAK_RSD(individual.peaks, model.tables, model.connections, model.n_tables,
                                                model.n_residues, model.connections.n_connections, t, r, p);
          const int g = fast.Ng, b = fast.Nb, e = fast.Ne;
          // The reference hands its three counts back through its last arguments, while the fast
          // version returns them in one record.
          reference::EVALUATE_PEAK_RSD(individual.peaks, model.tables, model.connections, model.n_tables,
                                       model.n_residues, model.connections.n_connections, t, r, p, rg, rb, re);
          ASSERT_EQ(g, rg) << "round " << round << " cell " << r << "," << t << " peak " << p;
          ASSERT_EQ(b, rb) << "round " << round << " cell " << r << "," << t << " peak " << p;
          ASSERT_EQ(e, re) << "round " << round << " cell " << r << "," << t << " peak " << p;
        }
      }
    }
  }
}

// Checks the shortcut used for single moves: the change in counts from replacing one peak must
// equal the new peak's score minus the old one's, both taken in the same surroundings. Old and new
// may be the same peak, and then the change must be zero.
TEST(KernelsAgainstReference, CellChangeIsTheDifferenceOfTwoScorings) {
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    const test::Model model = model_for(rng, round);
    const ASSIGNMENT individual = test::random_individual(model, rng, 0.7);
    const int r = test::detail::uniform(rng, 1, model.n_residues);
    const int t = test::detail::uniform(rng, 1, model.n_tables);
    const int old_peak = individual.peaks(r, t);
    const int new_peak = test::detail::uniform(rng, 0, model.tables(t).n_peaks);
    test::Counts change;
    ADD_CELL_CHANGE(individual.peaks, model.tables, model.connections, model.n_tables, model.n_residues, t, r, old_peak,
                    new_peak, change);
    int g1, b1, e1, g0, b0, e0;
    reference::EVALUATE_PEAK_RSD(individual.peaks, model.tables, model.connections, model.n_tables, model.n_residues,
                                 model.connections.n_connections, t, r, new_peak, g1, b1, e1);
    reference::EVALUATE_PEAK_RSD(individual.peaks, model.tables, model.connections, model.n_tables, model.n_residues,
                                 model.connections.n_connections, t, r, old_peak, g0, b0, e0);
    // The last term is the change in the number of used cells: 0 to 5 gives 1, 5 to 2 gives 0, and
    // 3 to 0 gives -1.
    const test::Counts expected{g1 - g0, b1 - b0, e1 - e0, (new_peak != 0) - (old_peak != 0)};
    ASSERT_EQ(change, expected) << "round " << round;
    // The same change from the rows' outcomes worked out once for these tables.
    CONNECTION_TABLE with_outcomes = model.connections;
    INDEX_PEAK_OUTCOMES(with_outcomes, model.tables);
    // The outcomes belong to one tables object, remembered by its address. The same object has to
    // be passed in the call below, and the assertion shows that they were really built for it.
    ASSERT_EQ(with_outcomes.outcome_tables, &model.tables);
    test::Counts looked_up;
    ADD_CELL_CHANGE(individual.peaks, model.tables, with_outcomes, model.n_tables, model.n_residues, t, r, old_peak,
                    new_peak, looked_up);
    ASSERT_EQ(looked_up, expected) << "round " << round << ", from the outcomes";
  }
}

// Compares the counts of whole individuals, including Nu, which the scoring of single cells above
// doesn't cover.
TEST(KernelsAgainstReference, FullEvaluation) {
  std::mt19937 rng(11);
  for (int round = 0; round < 3000; ++round) {
    const test::Model model = model_for(rng, round);
    const ASSIGNMENT individual = test::random_individual(model, rng, 0.8);
    test::Counts fast, slow;
    fast = EVALUATE_IDV(individual.peaks, model.tables, model.connections, model.n_tables, model.n_residues,
                        model.connections.n_connections);
    reference::EVALUATE_IDV(individual.peaks, model.tables, model.connections, model.n_tables, model.n_residues,
                            model.connections.n_connections, slow.Ng, slow.Nb, slow.Ne, slow.Nu);
    ASSERT_EQ(fast, slow) << "round " << round;
  }
}

TEST(KernelsAgainstReference, ScoringWithoutIndexGivesTheSameCounts) {
  std::mt19937 rng(13);
  for (int round = 0; round < 500; ++round) {
    const test::Model model = model_for(rng, round);
    // Only the number of rows and the rows themselves are copied, so whatever else the table holds
    // keeps its default. Scoring must then reach the same counts from the bare rows.
    CONNECTION_TABLE plain;
    plain.n_connections = model.connections.n_connections;
    plain.rows = model.connections.rows;
    const ASSIGNMENT individual = test::random_individual(model, rng, 0.8);
    test::Counts with_index, without_index;
    with_index = EVALUATE_IDV(individual.peaks, model.tables, model.connections, model.n_tables, model.n_residues,
                              model.connections.n_connections);
    without_index =
        EVALUATE_IDV(individual.peaks, model.tables, plain, model.n_tables, model.n_residues, plain.n_connections);
    ASSERT_EQ(with_index, without_index) << "round " << round;
  }
}

// Objective rows on a small grid of values, so that ties, equal rows and long chains all occur;
// now and then a negative zero or a NaN.
Matrix<float> random_objectives(std::mt19937& rng, int n, int n_objectives) {
  Matrix<float> rows(n, n_objectives);
  // A small spread makes ties frequent: at 1 the ordinary values are just -1, 0 and 1.
  const int spread = test::detail::uniform(rng, 1, 6);
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= n_objectives; ++k) {
      // One pick in 61 gives a negative zero, which equals 0 in comparisons though its bits
      // differ. Pick 1 turns into NaN one time in five, about one value in 305; a NaN compares
      // false with everything, so shortcuts that rely on a total order would show up here.
      const int pick = test::detail::uniform(rng, 0, 60);
      rows(i, k) = pick == 0 ? -0.0f : static_cast<float>(test::detail::uniform(rng, -spread, spread));
      if (pick == 1 && test::detail::chance(rng, 0.2)) rows(i, k) = std::numeric_limits<float>::quiet_NaN();
    }
  }
  return rows;
}

// Both the fronts and the order of members inside them must agree, not just the sets. Sizes are
// compared over all n entries, so the two sorts must also leave the same values beyond the last
// front.
void expect_same_fronts(int n, const Array<int>& size, const Array<int>& members, int fronts,
                        const Array<int>& ref_size, const Array<int>& ref_members, int ref_fronts, int round) {
  ASSERT_EQ(fronts, ref_fronts) << "round " << round;
  for (int i = 1; i <= n; ++i) {
    ASSERT_EQ(size(i), ref_size(i)) << "round " << round << " front " << i;
    ASSERT_EQ(members(i), ref_members(i)) << "round " << round << " position " << i;
  }
}

// Rounds of random objective rows, n and the number of objectives drawn from the ranges given,
// each sorted by PARETO and by the straightforward sort.
void expect_pareto_as_reference(std::mt19937& rng, int rounds, int min_n, int max_n, int max_objectives,
                                int min_objectives = 0) {
  for (int round = 0; round < rounds; ++round) {
    const int n = test::detail::uniform(rng, min_n, max_n);
    const int n_objectives = test::detail::uniform(rng, min_objectives, max_objectives);
    const Matrix<float> rows = random_objectives(rng, n, n_objectives);
    // Filled with -1, which is neither a front size nor a member number, so an entry that the sort
    // never wrote stands out.
    Array<int> ref_size(n, -1), ref_members(n, -1);
    int ref_fronts = -1;
    const Fronts fronts = PARETO(rows, n_objectives, n);
    reference::PARETO(rows, n_objectives, n, ref_size, ref_members, ref_fronts);
    expect_same_fronts(n, fronts.size, fronts.members, fronts.count, ref_size, ref_members, ref_fronts, round);
    // A failed ASSERT only leaves the helper it stands in, so the loop has to look for the failure
    // itself and stop.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(KernelsAgainstReference, ParetoFrontsAndMemberOrder) {
  std::mt19937 rng(17);
  // Sets go down to no rows at all, and rows down to no objectives, where no row can beat another.
  expect_pareto_as_reference(rng, 4000, 0, 60, 4);
}

// Larger sets, from one front to hundreds, as the search's group and offspring give.
TEST(KernelsAgainstReference, ParetoFrontsOfLargerSets) {
  std::mt19937 rng(29);
  // Here n runs from 30 to 300 with 1 to 5 objectives, so empty sets and rows without objectives
  // are left to the test above.
  expect_pareto_as_reference(rng, 300, 30, 300, 5, 1);
}

TEST(KernelsAgainstReference, RestrictedParetoFrontsAndMemberOrder) {
  std::mt19937 rng(19);
  for (int round = 0; round < 4000; ++round) {
    const int n = test::detail::uniform(rng, 0, 60);
    const int n_objectives = test::detail::uniform(rng, 0, 3);
    const Matrix<float> rows = random_objectives(rng, n, n_objectives);
    Array<int> restriction(n);
    const int levels = test::detail::uniform(rng, 1, 5);
    // At most six different values, 0 to 5, are spread over up to 60 rows, so many rows share a
    // restriction.
    for (int i = 1; i <= n; ++i) restriction(i) = test::detail::uniform(rng, 0, levels);
    Array<int> ref_size(n, -1), ref_members(n, -1);
    int ref_fronts = -1;
    const Fronts fronts = PARETO_RSTR(rows, restriction, n_objectives, n);
    reference::PARETO_RSTR(rows, restriction, n_objectives, n, ref_size, ref_members, ref_fronts);
    expect_same_fronts(n, fronts.size, fronts.members, fronts.count, ref_size, ref_members, ref_fronts, round);
  }
}

// Groups of small matrices over few peak numbers, so that equal matrices are common.
TEST(KernelsAgainstReference, DuplicateDecisions) {
  std::mt19937 rng(23);
  // The hash is taken after the cells are filled, since it must describe the final matrix: the
  // tallies below are built from these hashes.
  auto random_record = [&rng](int n_residues, int n_tables, int n_peaks) {
    ASSIGNMENT a;
    a.peaks = Matrix<int>(n_residues, n_tables);
    for (int& v : a.peaks.values()) v = test::detail::chance(rng, 0.5) ? 0 : test::detail::uniform(rng, 1, n_peaks);
    a.hash = PEAKS_HASH(a.peaks);
    return a;
  };
  for (int round = 0; round < 5000; ++round) {
    // With 0 residues the matrices have no cells and are all equal. With one residue, one table
    // and one peak number there are only two different matrices, 0 and 1.
    const int n_residues = test::detail::uniform(rng, 0, 3);
    const int n_tables = test::detail::uniform(rng, 1, 2);
    const int n_peaks = test::detail::uniform(rng, 1, 2);
    // Either group may be empty, in which case it can't hold a duplicate of the candidate.
    const int n_A = test::detail::uniform(rng, 0, 6);
    const int n_B = test::detail::uniform(rng, 0, 6);
    Array<ASSIGNMENT> A(n_A), B(n_B);
    for (ASSIGNMENT& a : A) a = random_record(n_residues, n_tables, n_peaks);
    for (ASSIGNMENT& b : B) b = random_record(n_residues, n_tables, n_peaks);
    const ASSIGNMENT candidate = random_record(n_residues, n_tables, n_peaks);
    HASH_COUNTS A_hashes, B_hashes;
    A_hashes.reset(n_A);
    B_hashes.reset(n_B);
    // One entry is added per member, repeats included, so the tallies describe exactly the groups
    // passed beside them.
    for (const ASSIGNMENT& a : A) A_hashes.add(a.hash);
    for (const ASSIGNMENT& b : B) B_hashes.add(b.hash);
    int fast = -1, counted = -1, slow = -1;
    fast = DELETE_Z_I(candidate, A, B, n_B, n_residues, n_tables, n_A) ? 1 : 0;
    // The same decision with the hash tallies given as well. They may save comparisons but must
    // not change the answer, so both forms are held against the reference.
    counted = DELETE_Z_I(candidate, A, A_hashes, B, B_hashes, n_B, n_residues, n_tables, n_A) ? 1 : 0;
    reference::DELETE_Z_I(candidate.peaks, A, B, n_B, n_residues, n_tables, n_A, slow);
    ASSERT_EQ(fast, slow) << "round " << round;
    ASSERT_EQ(counted, slow) << "round " << round;
  }
}

// The fixed-point field against printf, which rounds the exact binary value half to even: random
// bit patterns, values near ties (x.x5 and x.xx5) and the field widths of the table files.
TEST(KernelsAgainstReference, FixedFieldsAsPrintfWritesThem) {
  std::mt19937 rng(29);
  for (int round = 0; round < 200000; ++round) {
    float value;
    if (round % 3 == 0) {
      // Every third round takes raw bits as a float, which reaches very small and very large
      // magnitudes that the grid below never gives.
      std::uint32_t bits = static_cast<std::uint32_t>(rng());
      std::memcpy(&value, &bits, sizeof value);
      // Infinities and NaN have no digits to compare, so these rounds are skipped.
      if (!std::isfinite(value)) continue;
    } else {
      const int tenths = test::detail::uniform(rng, -2000000, 2000000);
      // Tenths or hundredths, with 0.05 added in odd rounds: in round 1, 123 becomes 12.3 + 0.05 =
      // 12.35, close to a tie at one decimal. The float is slightly off the decimal value, and
      // that offset decides the rounding.
      value = static_cast<float>(tenths) / (round % 3 == 1 ? 10.0f : 100.0f) + 0.05f * static_cast<float>(round % 2);
    }
    const int decimals = test::detail::uniform(rng, 0, 4);
    const int width = test::detail::uniform(rng, 1, 12);
    // The largest float has 39 digits before the point; with sign, point and four decimals that
    // makes 45 characters, well within the buffer.
    char expected[512];
    std::snprintf(expected, sizeof expected, "%.*f", decimals, static_cast<double>(value));
    std::string text = expected;
    // A number too wide for its field first gives up the zero before the point: 0.25 in width 3
    // becomes .25, and -0.25 in width 4 becomes -.25.
    if (static_cast<int>(text.size()) > width) {
      if (text.rfind("0.", 0) == 0) {
        text.erase(0, 1);
      } else if (text.rfind("-0.", 0) == 0) {
        text.erase(1, 1);
      }
    }
    // If it is still too wide, the whole field turns into asterisks, as in Fortran: 12.5 in width
    // 3 gives ***. Otherwise blanks on the left align it to the right.
    const std::string field = static_cast<int>(text.size()) > width
                                  ? std::string(static_cast<std::size_t>(width), '*')
                                  : std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
    ASSERT_EQ(format_fixed(value, width, decimals), field) << "value " << value << " f" << width << "." << decimals;
  }
}

// Annotations from the notes collected once against the scan of every label: random labels of
// letters, parentheses (nested, unopened and unclosed ones) and blanks, several tables, long
// notes that reach the 100-character cut.
TEST(KernelsAgainstReference, AnnotationsFromCollectedNotes) {
  std::mt19937 rng(31);
  // Ten characters, matching the indices 0 to 9 drawn below. Each parenthesis is there twice, so
  // two characters in five are parentheses and nesting is common.
  const std::string alphabet = "AGSx(()) b";
  for (int round = 0; round < 3000; ++round) {
    const int n_tables = test::detail::uniform(rng, 1, 3);
    Array<SPECTRUM_TABLE> tables(n_tables);
    Matrix<int> peaks(1, n_tables);
    for (int t = 1; t <= n_tables; ++t) {
      SPECTRUM_TABLE& table = tables(t);
      table.n_peaks = 2;
      table.peak_label = Array<std::string>(2);
      for (std::string& label : table.peak_label) {
        // Every tenth round allows labels of up to 100 characters instead of 14, which is what
        // brings notes to the cut.
        const int length = test::detail::uniform(rng, 0, round % 10 == 0 ? 100 : 14);
        for (int i = 0; i < length; ++i) label += alphabet[static_cast<std::size_t>(test::detail::uniform(rng, 0, 9))];
        // Labels are padded with blanks to a fixed width of 100, so trailing blanks must not alter
        // the annotation.
        label.resize(100, ' ');
      }
      // 0 leaves the cell without a peak, so some tables contribute no note.
      peaks(1, t) = test::detail::uniform(rng, 0, 2);
    }
    // Collected once and then used for all four codes, whereas the other overload reads the labels
    // anew in each call.
    const LABEL_NOTES notes = collect_label_notes(tables);
    // A std::string is used because a loop over the bare literal would also visit its terminating
    // zero.
    for (const char code : std::string("AGSx")) {
      ASSERT_EQ(residue_annotation(notes, peaks, n_tables, 1, code), residue_annotation(peaks, tables, n_tables, 1, code))
          << "round " << round << " code " << code;
    }
  }
}

// Small groups over few peaks, so that moves often make duplicates or find no change; stages
// short and long, so that the use counts are both counted and kept.
TEST(KernelsAgainstReference, MonteCarloStageMoveByMove) {
  // Runs the stage and its reference from identical copies with the same seed and compares their
  // ends. Because the random state is compared too, the fast stage must use its draws just as the
  // reference does, even for moves that come to nothing.
  std::mt19937 rng(37);
  for (int round = 0; round < 400; ++round) {
    const test::Model model = model_for(rng, round);
    RUN run;
    run.n_residues = model.n_residues;
    run.n_tables = model.n_tables;
    run.tables = model.tables;
    run.connections = model.connections;
    run.parameters.group_size = test::detail::uniform(rng, 1, 6);
    run.parameters.null_probability = test::detail::chance(rng, 0.2) ? 0.0f : 0.3f;
    // The lengths lie on both sides of 2 * n_tables: with 3 tables a stage has 1, 6, 7 or 40
    // attempts. Keep both neighbouring values if the list is changed, as they test the boundary
    // itself.
    const int attempts[] = {1, 2 * model.n_tables, 2 * model.n_tables + 1, 40};
    run.parameters.n_mc_attempts = attempts[test::detail::uniform(rng, 0, 3)];
    CREATE_RUN_COLLECTIONS(run.parameters.group_size, 2, run.n_residues, run.n_tables, run.collections);
    for (ASSIGNMENT& member : run.collections.GROUP) member = test::random_individual(model, rng, 0.5);
    // A weight of 0 switches its count off, and the last weight may be negative, so that a used
    // cell can also count against a move.
    const std::array<float, 4> w = {static_cast<float>(test::detail::uniform(rng, 0, 3)),
                                    static_cast<float>(test::detail::uniform(rng, 0, 3)), 0.5f,
                                    static_cast<float>(test::detail::uniform(rng, -1, 1))};
    // Copied after the group is filled and before the stage changes it, so both start from the
    // same members.
    RUN expected = run;
    const std::uint32_t seed = static_cast<std::uint32_t>(round) + 1;
    run.random.set(seed);
    MONTE_CARLO_STAGE(run, w);
    expected.random.set(seed);
    reference::MONTE_CARLO_STAGE(expected, w);
    // Equal states show that both took the same course through the stream; one draw more or less
    // in a move would shift the moves after it.
    ASSERT_EQ(run.random.state(), expected.random.state()) << "round " << round;
    for (int i = 1; i <= run.parameters.group_size; ++i) {
      const ASSIGNMENT& a = run.collections.GROUP(i);
      const ASSIGNMENT& b = expected.collections.GROUP(i);
      ASSERT_EQ(a.peaks, b.peaks) << "round " << round << " member " << i;
      ASSERT_EQ((a.counts), (b.counts)) << "round " << round;
      // The stage has to keep each member's hash in step with its moves, so the stored value is
      // checked against one computed afresh from the final matrix.
      ASSERT_EQ(a.hash, PEAKS_HASH(a.peaks)) << "round " << round << " member " << i;
    }
  }
}

}  // namespace
}  // namespace orvelle
