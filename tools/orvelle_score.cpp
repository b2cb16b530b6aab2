// orvelle_score: how far the individuals of a result data file agree with the true assignment.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "tools/scoring.hpp"

namespace {

// An empty whole gives 0 instead of a division by zero; 5 of 8 gives 62.5.
double percent(int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0.0; }

}  // namespace

int main(int argc, char** argv) {
  using namespace orvelle::tools;
  if (argc != 3) {
    std::cerr << "usage: orvelle_score RESULT_DATA_FILE TRUTH_FILE\n";
    return 2;
  }
  Truth truth;
  std::vector<Individual> individuals;
  std::string error;
  // The truth is read first because reading the result needs it. If that fails, the result file is
  // not read, and error holds the message of the step that failed.
  if (!READ_TRUTH(argv[2], truth, error) || !READ_RESULT(argv[1], truth, individuals, error)) {
    std::cerr << "orvelle_score: " << error << '\n';
    return 1;
  }
  std::vector<IndividualScore> scores;
  for (const Individual& individual : individuals) scores.push_back(SCORE_INDIVIDUAL(truth, individual));
  // The header takes its totals from the first score, so there must be at least one individual
  // here.
  const IndividualScore& first = scores.front();
  std::printf("%s: %zu individuals; %d residues, %d of them with peaks; %d tables, %d true peaks\n", argv[1],
              individuals.size(), truth.n_residues, first.residues_with_peaks, truth.n_tables, first.true_peaks);
  std::printf("individual  residues right     peaks right  peaks wrong  empty residues\n");
  for (std::size_t k = 0; k < scores.size(); ++k) {
    const IndividualScore& s = scores[k];
    std::printf("%10zu  %5d  %5.1f %%     %11d  %11d  %14d\n", k + 1, s.residues_right,
                percent(s.residues_right, s.residues_with_peaks), s.peaks_right, s.peaks_wrong, s.residues_empty);
  }
  // The index returned counts from 0, while the table above numbers individuals from 1. Adding 1
  // when printing makes both agree: index 2 is reported as individual 3.
  const int best = BEST_INDIVIDUAL(scores);
  const IndividualScore& b = scores[static_cast<std::size_t>(best)];
  std::printf("best individual %d: %d of %d residues right (%.1f %%), %d of %d true peaks placed right, "
              "%d peaks placed wrong, %d residues empty\n",
              best + 1, b.residues_right, b.residues_with_peaks, percent(b.residues_right, b.residues_with_peaks),
              b.peaks_right, b.true_peaks, b.peaks_wrong, b.residues_empty);
  return 0;
}
