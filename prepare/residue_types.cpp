/*
 * Scores each residue type against the CA and CB shifts as independent Gaussians, normalises the
 * scores to probabilities and keeps the codes that reach the threshold. Two further functions
 * write a number in base 36 and join letters and tag into a label; the label relies on its letters
 * coming most probable first, the order residue_types returns.
 */
#include "prepare/residue_types.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "anneal/shift_statistics.hpp"

namespace orvelle::prepare {
namespace {

// Leaves out the constant -0.5 log(2 pi): all types scored in one call have the same number of
// terms, so it would cancel when they are normalised.
double log_density(double x, double mean, double sd) {
  const double z = (x - mean) / sd;
  return -0.5 * z * z - std::log(sd);
}

}  // namespace

std::string residue_types(std::optional<double> ca, std::optional<double> cb, const std::string& sequence_codes,
                          double threshold) {
  struct Scored {
    char code;
    double log_likelihood;
  };
  std::vector<Scored> scored;
  for (const RESIDUE_SHIFT_STATISTICS& type : residue_shift_statistics()) {
    if (type.code == 'P' || sequence_codes.find(type.code) == std::string::npos) continue;
    if (cb && !type.has_cb) continue;
    double log_likelihood = 0.0;
    if (ca) log_likelihood += log_density(*ca, type.ca_mean, type.ca_sd);
    if (cb) log_likelihood += log_density(*cb, type.cb_mean, type.cb_sd);
    scored.push_back({type.code, log_likelihood});
  }
  if (scored.empty()) return "";
  const double best = std::max_element(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
                        return a.log_likelihood < b.log_likelihood;
                      })->log_likelihood;
  double total = 0.0;
  // Subtracting the best makes the largest term exp(0) = 1, so the total is at least 1 even where
  // the plain likelihoods would all underflow to 0.
  for (const Scored& s : scored) total += std::exp(s.log_likelihood - best);
  std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.log_likelihood > b.log_likelihood; });
  std::string letters;
  for (const Scored& s : scored)
    if (std::exp(s.log_likelihood - best) / total >= threshold) letters += s.code;
  return letters;
}

std::string spin_system_tag(int number) {
  constexpr char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string tag;
  // The digits come out lowest first, hence the insertion at the front: 47 gives b (47 % 36 = 11),
  // then 1. The do loop makes 0 come out as "0" and not as an empty tag.
  do {
    tag.insert(tag.begin(), DIGITS[number % 36]);
    number /= 36;
  } while (number > 0);
  return tag;
}

std::string tagged_label(const std::string& letters_most_probable_first, const std::string& tag, const std::string& suffix,
                         std::size_t max_length) {
  const std::size_t per_letter = tag.size() + 3;
  // Cutting from the end drops the least probable letters, so it must come before the alphabetical
  // sort. With tag "1b" a letter takes 5 characters, and 100 characters hold 20 letters. One
  // letter is kept even if it is too long.
  std::size_t kept = letters_most_probable_first.size();
  while (kept > 1 && kept * per_letter + suffix.size() > max_length) --kept;
  std::string letters = letters_most_probable_first.substr(0, kept);
  std::sort(letters.begin(), letters.end());
  std::string label;
  for (const char letter : letters) label += std::string(1, letter) + "(" + tag + ")";
  return label + suffix;
}

}  // namespace orvelle::prepare
