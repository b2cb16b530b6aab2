/*
 * Maps free-form experiment names to the enumeration and back through one constant table, and
 * answers by direct comparison what an experiment shows. A lookup tries the exact NEF spelling
 * first, then a normalised key against canonical names and aliases. Nothing here changes state.
 */
#include "spin_systems/experiment.hpp"

#include <array>
#include <cctype>
#include <utility>

namespace orvelle::spin_systems {
namespace {

struct ExperimentNames {
  Experiment experiment;
  std::string_view canonical;
  // Only the input is normalised, so an alias must be stored in lower case letters and digits or
  // it can't match.
  std::array<std::string_view, 4> aliases;          // compared after normalisation
  std::array<std::string_view, 3> classifications;  // NEF, compared exactly
};

constexpr std::array<ExperimentNames, 7> NAMES = {{
    {Experiment::hsqc, "hsqc", {"15nhsqc", "nhsqc", "hsqchmqc", "15nhsqchmqc"}, {"H[N]"}},
    {Experiment::hncacb, "hncacb", {"cbcanh", "hncacbi", "", ""}, {"H[N[{CA|ca[Cali]}]]", "H[N[{CA|ca[C]}]]"}},
    {Experiment::cbcaconh, "cbcaconh", {"hncocacb", "cbcaconnh", "", ""},
     {"H[N[co[{CA|ca[C]}]]]", "H[N[co[{CA|ca[Cali]}]]]"}},
    {Experiment::hnca, "hnca", {"", "", "", ""}, {"H[N[CA]]"}},
    {Experiment::hncoca, "hncoca", {"", "", "", ""}, {"H[N[co[CA]]]"}},
    {Experiment::hnco, "hnco", {"", "", "", ""}, {"H[N[CO]]"}},
    {Experiment::hncaco, "hncaco", {"", "", "", ""}, {"H[N[ca[CO]]]"}},
}};

// Lower case without blanks, brackets, slashes, dashes and underscores: `HN(CO)CACB` -> `hncocacb`.
std::string normalised(std::string_view name) {
  std::string text;
  // The casts matter: the character functions are undefined for negative values, which a plain
  // char may hold.
  for (const char c : name)
    if (std::isalnum(static_cast<unsigned char>(c))) text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

const ExperimentNames& names_of(Experiment experiment) {
  for (const ExperimentNames& names : NAMES)
    if (names.experiment == experiment) return names;
  // Reached only by a value with no row, so a new experiment lacking one would be named as the
  // first row.
  return NAMES[0];
}

}  // namespace

std::optional<Experiment> experiment_from_name(std::string_view name) {
  // A miss here isn't final: `h[n[co]]` fails the exact test but normalises to `hnco` below.
  for (const ExperimentNames& names : NAMES)
    for (const std::string_view classification : names.classifications)
      if (!classification.empty() && name == classification) return names.experiment;
  const std::string key = normalised(name);
  // A name without letters or digits, such as `--`, is refused before the alias loop, which
  // doesn't skip blank entries.
  if (key.empty()) return std::nullopt;
  for (const ExperimentNames& names : NAMES) {
    if (key == names.canonical) return names.experiment;
    for (const std::string_view alias : names.aliases)
      if (key == alias) return names.experiment;
  }
  return std::nullopt;
}

std::string canonical_name(Experiment experiment) { return std::string(names_of(experiment).canonical); }

// Written by hand, not built from NAMES, so a change to the table must be repeated here.
std::string accepted_experiment_names() {
  return "hsqc, hncacb (also cbcanh), cbcaconh (also hncocacb, written HN(CO)CACB), hnca, hncoca, hnco, hncaco, "
         "or a NEF experiment_classification such as H[N[{CA|ca[Cali]}]]";
}

// A new experiment counts as having carbon unless excluded here, while the two tests below answer
// false until it is listed.
bool has_carbon(Experiment experiment) { return experiment != Experiment::hsqc; }

bool shows_residue_i(Experiment experiment) {
  return experiment == Experiment::hncacb || experiment == Experiment::hnca || experiment == Experiment::hncaco;
}

bool is_carbonyl(Experiment experiment) { return experiment == Experiment::hnco || experiment == Experiment::hncaco; }

}  // namespace orvelle::spin_systems
