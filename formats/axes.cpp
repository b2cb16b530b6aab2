/*
 * Settles which nucleus each dimension of a peak list measures. resolve_nuclei keeps what the list
 * already says, fills the gaps from the user's letters through parse_axes or from the column's
 * lowest and highest shift through nucleus_of_column, and last compares the whole set with the
 * experiment. The ReadErrors thrown here end in the text of axes_hint, which shows the option to
 * pass.
 */
#include "formats/axes.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "common/text.hpp"
#include "formats/read_error.hpp"

namespace orvelle::formats {
namespace {

struct Range {
  double lowest;
  double highest;
  bool holds(double low, double high) const { return low >= lowest && high <= highest; }
};

// The ranges overlap: N lies wholly inside C, and H and C share 10 to 12 ppm, so the order of the
// tests in nucleus_of_range decides.
constexpr Range H_RANGE{4.0, 12.0};
constexpr Range N_RANGE{95.0, 140.0};
constexpr Range C_RANGE{10.0, 185.0};

std::string ppm_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string letters_of(const std::vector<Nucleus>& nuclei) {
  std::string letters;
  for (const Nucleus n : nuclei) {
    if (!letters.empty()) letters += ',';
    letters += nucleus_letter(n);
  }
  return letters;
}

std::string axes_hint(const PeakList& list, const std::vector<Nucleus>& expected) {
  const std::string experiment = list.experiment.empty() ? "EXPERIMENT" : list.experiment;
  std::string example = expected.empty() ? "H,N,C" : letters_of(expected);
  return "; give the nucleus of each column in the file's order with --axes " + experiment + "=" + example;
}

std::vector<Nucleus> parse_axes(const std::string& axes, const PeakList& list, const std::vector<Nucleus>& expected) {
  std::vector<Nucleus> nuclei;
  std::size_t start = 0;
  // The bound includes the end so that an empty last piece is still read: "H,N," gives H, N and an
  // empty piece, which is refused, as is an empty axes text.
  while (start <= axes.size()) {
    const std::size_t end = std::min(axes.find(',', start), axes.size());
    const std::string letter(trim_blanks(std::string_view(axes).substr(start, end - start)));
    const Nucleus nucleus = nucleus_of_axis_label(letter);
    if (nucleus == Nucleus::unknown) {
      throw ReadError(
          list.file, 0,
          "--axes letters H, N or C separated by commas, found \"" + axes + "\"" + axes_hint(list, expected));
    }
    nuclei.push_back(nucleus);
    start = end + 1;
  }
  if (nuclei.size() != list.dimensions.size()) {
    throw ReadError(list.file, 0,
                    "has " + std::to_string(list.dimensions.size()) + " ppm columns but --axes names " +
                        std::to_string(nuclei.size()) + axes_hint(list, expected));
  }
  return nuclei;
}

Nucleus nucleus_of_column(const PeakList& list, std::size_t column, const std::vector<Nucleus>& expected) {
  if (list.peaks.empty())
    throw ReadError(list.file, 0, "holds no peaks to tell the nuclei from" + axes_hint(list, expected));
  // One stray peak widens the span: a proton column from 6.5 to 12.4 ppm leaves the H range, fits
  // neither N nor C, and ends in the error below.
  double lowest = list.peaks.front().position.at(column);
  double highest = lowest;
  for (const Peak& peak : list.peaks) {
    lowest = std::min(lowest, peak.position.at(column));
    highest = std::max(highest, peak.position.at(column));
  }
  const Nucleus nucleus = nucleus_of_range(lowest, highest);
  if (nucleus == Nucleus::unknown) {
    const std::string& axis = list.dimensions[column].axis_name;
    throw ReadError(list.file, 0,
                    "column " + std::to_string(column + 1) + (axis.empty() ? "" : " (" + axis + ")") + " spans " +
                        ppm_text(lowest) + " to " + ppm_text(highest) + " ppm, which fits no H, N or C range" +
                        axes_hint(list, expected));
  }
  return nucleus;
}

void check_expected(const PeakList& list, const std::vector<Nucleus>& expected) {
  std::vector<Nucleus> found;
  for (const Dimension& d : list.dimensions) found.push_back(d.nucleus);
  // Sorted copies compare the nuclei without regard to order, so H,C,N passes for H,N,C but H,H,N
  // does not; found keeps the file's order for the message.
  std::vector<Nucleus> sorted_found = found;
  std::vector<Nucleus> sorted_expected = expected;
  std::sort(sorted_found.begin(), sorted_found.end());
  std::sort(sorted_expected.begin(), sorted_expected.end());
  if (sorted_found != sorted_expected) {
    throw ReadError(list.file, 0,
                    "columns read as " + letters_of(found) + " but the experiment has " + letters_of(expected) +
                        axes_hint(list, expected));
  }
}

}  // namespace

Nucleus nucleus_of_axis_label(std::string_view label) {
  // The first character that is not a digit decides: 15N gives N, HN gives H, w1 gives unknown.
  // The casts matter because isdigit and toupper are undefined for negative char values.
  for (const char c : label) {
    if (std::isdigit(static_cast<unsigned char>(c))) continue;
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case 'H':
        return Nucleus::H;
      case 'N':
        return Nucleus::N;
      case 'C':
        return Nucleus::C;
      default:
        return Nucleus::unknown;
    }
  }
  return Nucleus::unknown;
}

char nucleus_letter(Nucleus nucleus) {
  switch (nucleus) {
    case Nucleus::H:
      return 'H';
    case Nucleus::N:
      return 'N';
    case Nucleus::C:
      return 'C';
    case Nucleus::unknown:
      break;
  }
  return '?';
}

Nucleus nucleus_of_range(double lowest, double highest) {
  // The first match wins and the whole span must fit: 105 to 130 is N although C holds it too,
  // while 90 to 130 falls through to C.
  if (H_RANGE.holds(lowest, highest)) return Nucleus::H;
  if (N_RANGE.holds(lowest, highest)) return Nucleus::N;
  if (C_RANGE.holds(lowest, highest)) return Nucleus::C;
  return Nucleus::unknown;
}

void resolve_nuclei(PeakList& list, const std::optional<std::string>& axes, const std::vector<Nucleus>& expected) {
  // Parsed before the loop, so bad letters or a wrong count are refused even when the file names
  // every nucleus; the count check also keeps given[d] in range.
  const std::vector<Nucleus> given = axes ? parse_axes(*axes, list, expected) : std::vector<Nucleus>{};
  for (std::size_t d = 0; d < list.dimensions.size(); ++d) {
    Nucleus& nucleus = list.dimensions[d].nucleus;
    if (nucleus != Nucleus::unknown) continue;
    nucleus = axes ? given[d] : nucleus_of_column(list, d, expected);
  }
  if (!expected.empty()) check_expected(list, expected);
}

}  // namespace orvelle::formats
