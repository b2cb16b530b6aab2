/*
 * Checks how the columns of a peak list get their nuclei. Two parameterised suites pin the lookups
 * on their own, from an axis label and from a ppm range. The ResolveNuclei tests then build small
 * lists in memory with list_of, let resolve_nuclei fill in the dimensions and compare the outcome
 * as a string of letters. The error suite sends lists that cannot be settled down the same path
 * and checks the text of the ReadError.
 */
#include "formats/axes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "formats/read_error.hpp"

namespace orvelle::formats {
namespace {

using N = Nucleus;

struct LabelCase {
  std::string label;
  Nucleus nucleus;
};

class AxisLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(AxisLabel, NamesItsNucleus) { EXPECT_EQ(nucleus_of_axis_label(GetParam().label), GetParam().nucleus); }

// The isotope number may stand before or after the letter, lower case counts, and atom names such
// as HN and CA give the nucleus of their first letter. Labels that fit none of the three, the
// empty one included, give unknown rather than an error.
INSTANTIATE_TEST_SUITE_P(Labels, AxisLabel,
                         ::testing::Values(LabelCase{"1H", N::H}, LabelCase{"HN", N::H}, LabelCase{"h", N::H},
                                           LabelCase{"15N", N::N}, LabelCase{"N15", N::N}, LabelCase{"13C", N::C},
                                           LabelCase{"CA", N::C}, LabelCase{"C", N::C}, LabelCase{"31P", N::unknown},
                                           LabelCase{"", N::unknown}, LabelCase{"w1", N::unknown}));

struct RangeCase {
  double lowest, highest;
  Nucleus nucleus;
};

class PpmRange : public ::testing::TestWithParam<RangeCase> {};

// The streamed bounds tell which case failed, since RangeCase has no printer of its own.
TEST_P(PpmRange, FitsItsNucleus) {
  EXPECT_EQ(nucleus_of_range(GetParam().lowest, GetParam().highest), GetParam().nucleus)
      << GetParam().lowest << " to " << GetParam().highest;
}

INSTANTIATE_TEST_SUITE_P(Ranges, PpmRange,
                         ::testing::Values(RangeCase{6.1, 10.4, N::H}, RangeCase{4.0, 12.0, N::H},
                                           RangeCase{102.3, 133.9, N::N}, RangeCase{40.2, 69.8, N::C},
                                           RangeCase{15.0, 75.0, N::C}, RangeCase{168.1, 182.0, N::C},
                                           RangeCase{3.9, 8.0, N::unknown}, RangeCase{94.0, 130.0, N::C},
                                           RangeCase{5.0, 130.0, N::unknown}, RangeCase{100.0, 190.0, N::unknown}));

// A list whose columns hold these values, one peak per row.
PeakList list_of(const std::vector<std::vector<double>>& rows, const std::string& experiment = "HNCA") {
  PeakList list;
  list.file = "hnca.list";
  list.experiment = experiment;
  // The first row sets the number of dimensions, so there must be at least one row and the others
  // must be as long.
  list.dimensions.resize(rows.front().size());
  // Peak is filled by position, so this line depends on the order of its members; only the
  // coordinates carry data.
  for (const auto& row : rows) list.peaks.push_back(Peak{row, {}, {}, "", 0, {}});
  return list;
}

std::string letters(const PeakList& list) {
  std::string out;
  // One letter per dimension in column order, so a single string comparison checks the whole list.
  for (const Dimension& d : list.dimensions) out += nucleus_letter(d.nucleus);
  return out;
}

TEST(ResolveNuclei, FileThenAxesThenRange) {
  // Over both rows column 1 spans 110.0 to 120.1 (N), column 2 45.0 to 55.2 (C) and column 3 7.1
  // to 8.3 (H). The result follows the columns, not the order in which the expected nuclei are
  // passed.
  PeakList by_range = list_of({{120.1, 55.2, 8.3}, {110.0, 45.0, 7.1}});
  resolve_nuclei(by_range, std::nullopt, {N::H, N::N, N::C});
  EXPECT_EQ(letters(by_range), "NCH");

  // The axes text names one nucleus per column, and a blank after the comma or an isotope number
  // is accepted.
  PeakList by_axes = list_of({{120.1, 55.2, 8.3}});
  resolve_nuclei(by_axes, std::string("N, 13C,H"), {N::H, N::N, N::C});
  EXPECT_EQ(letters(by_axes), "NCH");

  // Both columns lie in the H range, so the N in the result can only come from the value set
  // beforehand.
  PeakList from_file = list_of({{8.3, 8.4}}, "NOESY");
  from_file.dimensions[1].nucleus = N::N;  // the file says so, whatever the range
  resolve_nuclei(from_file, std::nullopt, {});
  EXPECT_EQ(letters(from_file), "HN");
}

// The name also becomes part of the test's name; an empty axes stands for a call without that
// option.
struct ResolveErrorCase {
  std::string name;
  std::vector<std::vector<double>> rows;
  std::optional<std::string> axes;
  std::vector<Nucleus> expected;
  std::string message_part;
};

class ResolveNucleiError : public ::testing::TestWithParam<ResolveErrorCase> {};

TEST_P(ResolveNucleiError, AsksForAxes) {
  const ResolveErrorCase& c = GetParam();
  PeakList list = list_of(c.rows);
  try {
    resolve_nuclei(list, c.axes, c.expected);
    // Reached only when nothing was thrown; an exception of another type leaves the test body and
    // fails the test too.
    FAIL() << c.name;
  } catch (const ReadError& error) {
    const std::string message = error.what();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The file name is the one list_of sets.
    EXPECT_EQ(message.rfind("hnca.list: ", 0), 0u) << message;
    EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
    // Whatever the cause, the message has to show a usable option, with the experiment name
    // list_of gives by default.
    EXPECT_NE(message.find("--axes HNCA=H,N,C"), std::string::npos) << message;
  }
}

// In the first case 8.1 and 8.3 both read as H and 55.0 as C, which gives H,H,C against H,N,C. In
// the second, column 3 holds 55.0 and 210.0, so the fault shows only across both rows.
INSTANTIATE_TEST_SUITE_P(Cases, ResolveNucleiError,
                         ::testing::Values(ResolveErrorCase{"two H where the experiment has one",
                                                            {{8.1, 8.3, 55.0}},
                                                            std::nullopt,
                                                            {N::H, N::N, N::C},
                                                            "columns read as H,H,C but the experiment has H,N,C"},
                                           ResolveErrorCase{"a range that fits nothing",
                                                            {{8.1, 120.0, 55.0}, {8.2, 121.0, 210.0}},
                                                            std::nullopt,
                                                            {N::H, N::N, N::C},
                                                            "column 3 spans 55.00 to 210.00 ppm"},
                                           ResolveErrorCase{"too few axes",
                                                            {{8.1, 120.0, 55.0}},
                                                            std::string("H,N"),
                                                            {N::H, N::N, N::C},
                                                            "has 3 ppm columns but --axes names 2"},
                                           ResolveErrorCase{"a letter that is no nucleus",
                                                            {{8.1, 120.0, 55.0}},
                                                            std::string("H,X,C"),
                                                            {N::H, N::N, N::C},
                                                            "--axes letters H, N or C"}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so "too few
                           // axes" becomes "too_few_axes". The names must still differ after this.
                           std::string name = info.param.name;
                           // The cast matters because std::isalnum is undefined for negative char
                           // values.
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
}  // namespace orvelle::formats
