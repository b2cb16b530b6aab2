#pragma once
// The triple-resonance experiments a peak list may come from, their names and what each shows.

#include <optional>
#include <string>
#include <string_view>

namespace orvelle::spin_systems {

enum class Experiment { hsqc, hncacb, cbcaconh, hnca, hncoca, hnco, hncaco };

// The experiment a name stands for: a canonical name (`hncacb`), an accepted alias (`CBCANH`,
// `HN(CO)CACB`, `HNCA/CB`; case, blanks and brackets do not matter) or a NEF
// experiment_classification (`H[N[{CA|ca[Cali]}]]`). Nothing for any other name.
std::optional<Experiment> experiment_from_name(std::string_view name);

// hsqc, hncacb, cbcaconh, hnca, hncoca, hnco, hncaco.
std::string canonical_name(Experiment experiment);

// The accepted names, for a message that refuses another one.
std::string accepted_experiment_names();

// Whether the list has a carbon dimension (every experiment but the HSQC).
bool has_carbon(Experiment experiment);

// Whether the experiment shows carbons of residue i (HNCACB, HNCA, HN(CA)CO) rather than of i-1
// alone (CBCA(CO)NH, HN(CO)CA, HNCO).
bool shows_residue_i(Experiment experiment);

// Whether its carbons are carbonyls (HNCO, HN(CA)CO) rather than CA/CB.
bool is_carbonyl(Experiment experiment);

}  // namespace orvelle::spin_systems
