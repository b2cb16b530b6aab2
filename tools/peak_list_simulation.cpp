/*
 * Simulates peak lists from assigned shifts. simulate_peak_lists first draws the side-chain shifts
 * that the spectra share, then simulate_list makes each spectrum: it plans the true peaks as atoms
 * with a strength and a sign, drops a share of them, measures the rest, adds noise peaks and mixes
 * the order. The random streams are set by seed and purpose, so the order of draws is part of the
 * result: an added or moved draw changes what follows for the same seed. Within a list, the atoms
 * and positions of a peak follow the order of the axes.
 */
#include "tools/peak_list_simulation.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/random_stream.hpp"

namespace orvelle::tools {
namespace {

// Indexed by the numeric value of Experiment, and cast back to it in experiment_from_name, so the
// order has to follow the enumeration.
constexpr std::array<std::string_view, 7> EXPERIMENT_NAMES = {"hsqc", "hncacb", "cbcaconh", "hnca",
                                                              "hncoca", "hnco", "hncaco"};

// Heights: a true peak of full strength has a median height of BASE_HEIGHT; every height is
// spread log-normally, so that an i peak is stronger than its i-1 partner on average, not always.
constexpr double BASE_HEIGHT = 1.0e6;
// One standard deviation is a factor of exp(0.35), about 1.42, up or down.
constexpr double HEIGHT_SPREAD = 0.35;  // standard deviation of the natural logarithm
constexpr double WEAK = 0.45;           // i-1 peaks of spectra that show both i and i-1
// Multiplied by the strength from side_chain_carbons: an NH2 peak in hncacb has 0.6 times 0.45, or
// 0.27, of the full median height.
constexpr double SIDE_CHAIN = 0.6;      // NH2 peaks
// The median noise height is 120000. One standard deviation of its spread is a factor of exp(0.6),
// about 1.82, so strong noise peaks overlap with weak true ones.
constexpr double NOISE_HEIGHT = 0.12;
constexpr double NOISE_SPREAD = 0.6;

// One carbon a spectrum shows at the amide of residue i.
struct CarbonPeak {
  int offset;  // 0: residue i, -1: residue i-1
  Nucleus nucleus;
  double strength;
  int sign;
};

// An offset of 0 marks the residue's own carbons and -1 those of the residue before. The negative
// sign in hncacb tells CB from CA; the other spectra here are positive throughout. The hsqc has no
// carbon axis, so its list is empty and the callers plan its peaks themselves.
std::vector<CarbonPeak> backbone_carbons(Experiment experiment) {
  switch (experiment) {
    case Experiment::hsqc: return {};
    case Experiment::hncacb:
      return {{0, NUCLEUS_CA, 1.0, 1}, {0, NUCLEUS_CB, 1.0, -1}, {-1, NUCLEUS_CA, WEAK, 1}, {-1, NUCLEUS_CB, WEAK, -1}};
    case Experiment::cbcaconh: return {{-1, NUCLEUS_CA, 1.0, 1}, {-1, NUCLEUS_CB, 1.0, 1}};
    case Experiment::hnca: return {{0, NUCLEUS_CA, 1.0, 1}, {-1, NUCLEUS_CA, WEAK, 1}};
    case Experiment::hncoca: return {{-1, NUCLEUS_CA, 1.0, 1}};
    case Experiment::hnco: return {{-1, NUCLEUS_C, 1.0, 1}};
    case Experiment::hncaco: return {{0, NUCLEUS_C, 1.0, 1}, {-1, NUCLEUS_C, WEAK, 1}};
  }
  return {};
}

// The NH2 group of Asn and Gln sits on a side-chain carbonyl, so it shows in the spectra that
// transfer through a carbonyl as an amide of "residue i+1" would: the carbonyl itself (HNCO), the
// carbon bonded to it (like CA(i-1)) and the one after (like CB(i-1)).
enum class SideChainCarbon { carbonyl, first, second };

// The carbon is named by its distance from the NH2 group, not by atom, because the atom differs
// between Asn and Gln.
struct SideChainPeak {
  SideChainCarbon carbon;
  double strength;
  int sign;
};

// Follows the i-1 entries of backbone_carbons, WEAK included where those have it. hncaco is the
// exception and shows no NH2 peaks.
std::vector<SideChainPeak> side_chain_carbons(Experiment experiment) {
  switch (experiment) {
    case Experiment::hsqc: return {};
    case Experiment::hncacb: return {{SideChainCarbon::first, WEAK, 1}, {SideChainCarbon::second, WEAK, -1}};
    case Experiment::cbcaconh: return {{SideChainCarbon::first, 1.0, 1}, {SideChainCarbon::second, 1.0, 1}};
    case Experiment::hnca: return {{SideChainCarbon::first, WEAK, 1}};
    case Experiment::hncoca: return {{SideChainCarbon::first, 1.0, 1}};
    case Experiment::hnco: return {{SideChainCarbon::carbonyl, 1.0, 1}};
    case Experiment::hncaco: return {};
  }
  return {};
}

// Atom names of the NH2 group and of its carbons.
struct SideChainAmide {
  char code;
  const char* nitrogen;
  std::array<const char*, 2> protons;
  // The value of SideChainCarbon is the index into this array, so both must keep the same order.
  std::array<const char*, 3> carbons;  // carbonyl, first, second
};

// The Gln side chain is one carbon longer, so the names move along by one: the second carbon is CA
// in Asn but CB in Gln.
constexpr std::array<SideChainAmide, 2> SIDE_CHAIN_AMIDES = {{
    {'N', "ND2", {"HD21", "HD22"}, {"CG", "CB", "CA"}},
    {'Q', "NE2", {"HE21", "HE22"}, {"CD", "CG", "CB"}},
}};

// Typical shifts (mean and spread, ppm) of the side-chain atoms the shift list does not give.
struct TypicalShift {
  char code;
  const char* atom;
  double mean, spread;
};

// CB and CA of Asn and CB of Gln have no entry, because true_shift takes them from the shift list.
constexpr std::array<TypicalShift, 8> TYPICAL_SIDE_CHAIN_SHIFTS = {{
    {'N', "ND2", 112.7, 1.2},
    {'N', "HD21", 7.50, 0.12},
    {'N', "HD22", 6.85, 0.12},
    {'N', "CG", 176.8, 0.8},
    {'Q', "NE2", 112.2, 1.0},
    {'Q', "HE21", 7.45, 0.12},
    {'Q', "HE22", 6.80, 0.12},
    {'Q', "CD", 179.8, 0.7},
}};
// CG of Gln is the carbon next to the carbonyl. Unlike CB, its counterpart in Asn, it is not a
// nucleus of the shift list and has to be drawn.
constexpr TypicalShift GLUTAMINE_CG = {'Q', "CG", 33.8, 0.6};

// The names stand in the order of Nucleus, whose value is the index. backbone_nucleus searches
// them for the way back.
const char* backbone_atom(Nucleus nucleus) {
  constexpr std::array<const char*, N_NUCLEI> NAMES = {"H", "N", "CA", "CB", "C"};
  return NAMES[static_cast<std::size_t>(nucleus)];
}

// A side-chain name such as "CG" gives no nucleus, which tells true_shift that the shift list
// cannot have it.
std::optional<Nucleus> backbone_nucleus(std::string_view atom) {
  for (int k = 0; k < N_NUCLEI; ++k) {
    if (atom == backbone_atom(static_cast<Nucleus>(k))) return static_cast<Nucleus>(k);
  }
  return std::nullopt;
}

const SideChainAmide* side_chain_amide(char code) {
  for (const SideChainAmide& amide : SIDE_CHAIN_AMIDES) {
    if (amide.code == code) return &amide;
  }
  return nullptr;
}

// The unsigned arithmetic wraps around, so any seed will do. With one seed, different purposes
// lead to different starting values, and adding 1 keeps seed 0 with purpose 0 from starting at
// zero.
RandomStream stream_of(std::uint64_t seed, std::uint64_t purpose) {
  return RandomStream{seed * 0x9e3779b97f4a7c15ULL + (purpose + 1) * 0xd1b54a32d192ed03ULL};
}

// The experiments use their own values, 0 to 6, as purpose, so this one has to stay clear of them.
constexpr std::uint64_t SIDE_CHAIN_STREAM = 100;

// The shifts are drawn once, so an atom has the same true shift in each spectrum. Their own stream
// keeps them independent of the experiments chosen, but a different residue range can change them,
// since the draws run in residue order.
std::map<AtomRef, double> draw_side_chain_shifts(const std::vector<ResidueShifts>& residues, std::uint64_t seed) {
  RandomStream random = stream_of(seed, SIDE_CHAIN_STREAM);
  std::map<AtomRef, double> shifts;
  auto draw = [&](const ResidueShifts& residue, const TypicalShift& typical) {
    const double value = typical.mean + typical.spread * gaussian(random);
    // Rounded to the three decimals that the summary prints, so the printed shift is the one used.
    // A mean of 112.7 with a spread of 1.2 and a draw of 0.5 gives 113.3.
    shifts[{residue.number, typical.atom}] = std::round(value * 1000.0) / 1000.0;
  };
  for (const ResidueShifts& residue : residues) {
    for (const TypicalShift& typical : TYPICAL_SIDE_CHAIN_SHIFTS) {
      if (typical.code == residue.code) draw(residue, typical);
    }
    if (residue.code == GLUTAMINE_CG.code) draw(residue, GLUTAMINE_CG);
  }
  return shifts;
}

double rounded(double ppm) { return std::round(ppm * 1000.0) / 1000.0; }

// A Fisher-Yates shuffle from the back: the item at k - 1 changes places with one at 0 to k - 1,
// possibly itself. An empty or single-item list uses no draw.
template <typename T>
void shuffle_in_place(std::vector<T>& items, RandomStream& random) {
  for (std::size_t k = items.size(); k > 1; --k) {
    const std::size_t j = static_cast<std::size_t>(index_below(random, static_cast<int>(k)));
    std::swap(items[k - 1], items[j]);
  }
}

// A true peak before noise: the atom of every dimension (in the list's axis order) and its height.
struct PeakPlan {
  std::vector<AtomRef> atoms;
  double strength;
  int sign;
};

// Orders the amide N, the carbon (if any) and the amide H as the list's axes.
std::vector<AtomRef> in_axis_order(const std::vector<Axis>& axes, const AtomRef& n, const AtomRef* carbon,
                                   const AtomRef& h) {
  std::vector<AtomRef> atoms;
  // The carbon is read only for a C axis, so the hsqc, which has none, may pass null.
  for (const Axis axis : axes) atoms.push_back(axis == Axis::N ? n : axis == Axis::H ? h : *carbon);
  return atoms;
}

// Proline has no amide proton, so it gives no peaks of its own even if the list holds an H shift
// for it. It can still be the i-1 residue of the next amide.
bool has_amide_proton(const ResidueShifts& residue) {
  return residue.code != 'P' && is_present(residue.shift[NUCLEUS_H]) && is_present(residue.shift[NUCLEUS_N]);
}

// Three residues with complete shifts and no Gly or Pro give 2 + 4 + 4 = 10 peaks in hncacb, as
// the first one lacks a neighbour before it.
std::vector<PeakPlan> backbone_peaks(const PeakListSet& set, Experiment experiment, const std::vector<Axis>& axes) {
  std::vector<PeakPlan> plans;
  const int n = static_cast<int>(set.residues.size());
  for (int k = 0; k < n; ++k) {
    const ResidueShifts& residue = set.residues[static_cast<std::size_t>(k)];
    if (!has_amide_proton(residue)) continue;
    const AtomRef amide_n{residue.number, "N"};
    const AtomRef amide_h{residue.number, "H"};
    if (experiment == Experiment::hsqc) {
      plans.push_back({in_axis_order(axes, amide_n, nullptr, amide_h), 1.0, 1});
      continue;
    }
    for (const CarbonPeak& carbon : backbone_carbons(experiment)) {
      const int source = k + carbon.offset;
      // The neighbour is looked up within the selection, so the first selected residue has no i-1
      // peaks even where the full shift list has a residue before it.
      if (source < 0 || source >= n) continue;
      const ResidueShifts& donor = set.residues[static_cast<std::size_t>(source)];
      if (!is_present(donor.shift[static_cast<std::size_t>(carbon.nucleus)])) continue;
      // Glycine has no CB, so a value listed for it makes no peak.
      if (carbon.nucleus == NUCLEUS_CB && donor.code == 'G') continue;
      const AtomRef atom{donor.number, backbone_atom(carbon.nucleus)};
      plans.push_back({in_axis_order(axes, amide_n, &atom, amide_h), carbon.strength, carbon.sign});
    }
  }
  return plans;
}

// Each of the two protons gets the full set of carbons: an Asn with CA and CB shifts gives four
// peaks in cbcaconh, and two in hsqc.
std::vector<PeakPlan> side_chain_peaks(const PeakListSet& set, Experiment experiment, const std::vector<Axis>& axes) {
  std::vector<PeakPlan> plans;
  for (const ResidueShifts& residue : set.residues) {
    const SideChainAmide* amide = side_chain_amide(residue.code);
    if (amide == nullptr) continue;
    const AtomRef nitrogen{residue.number, amide->nitrogen};
    for (const char* proton_name : amide->protons) {
      const AtomRef proton{residue.number, proton_name};
      if (experiment == Experiment::hsqc) {
        plans.push_back({in_axis_order(axes, nitrogen, nullptr, proton), SIDE_CHAIN, 1});
        continue;
      }
      for (const SideChainPeak& peak : side_chain_carbons(experiment)) {
        const AtomRef carbon{residue.number, amide->carbons[static_cast<std::size_t>(peak.carbon)]};
        // Only the carbon needs this test. The nitrogen and the protons were drawn for each Asn
        // and Gln, while CA or CB may be absent from the shift list.
        if (!is_present(set.true_shift(carbon))) continue;
        plans.push_back({in_axis_order(axes, nitrogen, &carbon, proton), SIDE_CHAIN * peak.strength, peak.sign});
      }
    }
  }
  return plans;
}

// Holds the noise settings by reference, so it must not outlive them; simulate_list keeps it as a
// local. Carbon axes get no referencing offset.
struct SpectrumNoise {
  const PeakNoise& noise;
  double offset_h, offset_n;
  double sigma(Axis axis) const {
    return axis == Axis::H ? noise.sigma_h : axis == Axis::N ? noise.sigma_n : noise.sigma_c;
  }
  double offset(Axis axis) const { return axis == Axis::H ? offset_h : axis == Axis::N ? offset_n : 0.0; }
};

// The offset is common to the list, and the Gaussian part is new for each coordinate. A shift of
// 8.200 with an offset of 0.012, a sigma of 0.01 and a draw of -0.5 is measured as 8.207.
double measured(double shift, Axis axis, const SpectrumNoise& spectrum, RandomStream& random) {
  return rounded(shift + spectrum.offset(axis) + spectrum.sigma(axis) * gaussian(random));
}

// A draw of 0 gives the median: strength 0.45 with sign -1 becomes -450000. The sign is applied
// last, so the spread changes only the size.
double height_of(double strength, int sign, double spread, RandomStream& random) {
  return sign * std::round(BASE_HEIGHT * strength * std::exp(spread * gaussian(random)));
}

ListPeak measured_peak(const PeakListSet& set, const std::vector<Axis>& axes, const PeakPlan& plan,
                       const SpectrumNoise& spectrum, RandomStream& random) {
  ListPeak peak;
  peak.atoms = plan.atoms;
  for (std::size_t d = 0; d < axes.size(); ++d) {
    peak.position.push_back(measured(set.true_shift(plan.atoms[d]), axes[d], spectrum, random));
  }
  peak.height = height_of(plan.strength, plan.sign, HEIGHT_SPREAD, random);
  return peak;
}

// A shift of the given nucleus from a residue drawn at random (one that has it).
double random_shift(const std::vector<ResidueShifts>& residues, const std::vector<Nucleus>& nuclei,
                    RandomStream& random) {
  // Residue and nucleus are both drawn anew on each try. The limit ends the search when no residue
  // has the nucleus, as for hnco with a shift list without carbonyl shifts.
  constexpr int MAX_DRAWS = 100;
  for (int draw = 0; draw < MAX_DRAWS; ++draw) {
    const ResidueShifts& residue = residues[static_cast<std::size_t>(index_below(random, static_cast<int>(residues.size())))];
    const Nucleus nucleus = nuclei[static_cast<std::size_t>(index_below(random, static_cast<int>(nuclei.size())))];
    const double shift = residue.shift[static_cast<std::size_t>(nucleus)];
    if (is_present(shift)) return shift;
  }
  return ABSENT_SHIFT;
}

// The carbons a spectrum shows, from which a noise peak takes its carbon shift.
std::vector<Nucleus> carbons_shown(Experiment experiment) {
  std::vector<Nucleus> nuclei;
  for (const CarbonPeak& carbon : backbone_carbons(experiment)) {
    // hncacb names CA and CB twice, for i and for i-1; here each is kept once.
    if (std::find(nuclei.begin(), nuclei.end(), carbon.nucleus) == nuclei.end()) nuclei.push_back(carbon.nucleus);
  }
  return nuclei;
}

// A noise peak lies where real peaks lie: every coordinate from a residue drawn at random.
std::optional<ListPeak> noise_peak(const PeakListSet& set, Experiment experiment, const std::vector<Axis>& axes,
                                   const SpectrumNoise& spectrum, RandomStream& random) {
  // The atoms stay empty, since a noise peak belongs to none.
  ListPeak peak;
  bool has_negative = false;
  for (const Axis axis : axes) {
    const std::vector<Nucleus> nuclei = axis == Axis::H   ? std::vector<Nucleus>{NUCLEUS_H}
                                        : axis == Axis::N ? std::vector<Nucleus>{NUCLEUS_N}
                                                          : carbons_shown(experiment);
    // The residue is drawn separately for each axis, so the coordinates usually come from
    // different residues and together match no real peak.
    const double shift = random_shift(set.residues, nuclei, random);
    if (!is_present(shift)) return std::nullopt;
    peak.position.push_back(measured(shift, axis, spectrum, random));
  }
  for (const CarbonPeak& carbon : backbone_carbons(experiment)) has_negative = has_negative || carbon.sign < 0;
  // Where true peaks can be negative, about half of the noise peaks are too. In the other spectra
  // the && stops early and no random number is used up.
  const int sign = has_negative && uniform(random) < 0.5 ? -1 : 1;
  peak.height = height_of(NOISE_HEIGHT, sign, NOISE_SPREAD, random);
  return peak;
}

// The stream depends on the seed and this experiment alone, so the list stays the same whichever
// other spectra are asked for.
SimulatedPeakList simulate_list(const PeakListSet& set, Experiment experiment, const PeakListOptions& options,
                                const PeakNoise& noise) {
  RandomStream random = stream_of(noise.seed, static_cast<std::uint64_t>(experiment));
  SimulatedPeakList list;
  list.experiment = experiment;
  list.axes = experiment_axes(experiment);
  // Drawn once per list, so its peaks move together, while another spectrum gets offsets of its
  // own.
  list.offset_h = rounded(options.reference_offset_h * gaussian(random));
  list.offset_n = rounded(options.reference_offset_n * gaussian(random));
  const SpectrumNoise spectrum{noise, list.offset_h, list.offset_n};

  std::vector<PeakPlan> plans = backbone_peaks(set, experiment, list.axes);
  const std::vector<PeakPlan> side_chain = side_chain_peaks(set, experiment, list.axes);
  plans.insert(plans.end(), side_chain.begin(), side_chain.end());
  list.n_true = static_cast<int>(plans.size());
  // A fraction of 0.05 of 88 peaks is 4.4, which rounds to 4 left out. The clamp keeps the erase
  // below within the list for fractions under 0 or over 1.
  list.n_missing = std::clamp(static_cast<int>(std::lround(noise.missing_fraction * list.n_true)), 0, list.n_true);
  // Shuffling before the erase makes the peaks at the front, which are dropped, a random choice.
  shuffle_in_place(plans, random);
  plans.erase(plans.begin(), plans.begin() + list.n_missing);
  for (const PeakPlan& plan : plans) list.peaks.push_back(measured_peak(set, list.axes, plan, spectrum, random));
  // An empty selection has no residue to draw from, so the loop is skipped. A noise peak that
  // finds no shift is left out, which is why n_noise counts those made and can be below the number
  // asked for.
  for (int k = 0; k < noise.noise_peaks && !set.residues.empty(); ++k) {
    if (auto peak = noise_peak(set, experiment, list.axes, spectrum, random)) {
      list.peaks.push_back(*peak);
      ++list.n_noise;
    }
  }
  // Mixes the noise peaks, so far at the end, among the true ones, so that the place in the list
  // does not give them away.
  shuffle_in_place(list.peaks, random);
  return list;
}

}  // namespace

std::string_view experiment_name(Experiment experiment) {
  return EXPERIMENT_NAMES[static_cast<std::size_t>(experiment)];
}

std::optional<Experiment> experiment_from_name(std::string_view name) {
  for (std::size_t k = 0; k < EXPERIMENT_NAMES.size(); ++k) {
    if (EXPERIMENT_NAMES[k] == name) return static_cast<Experiment>(k);
  }
  return std::nullopt;
}

// The order decides the columns of the files: w1 is N, the last one is H, and a carbon stands
// between them.
std::vector<Axis> experiment_axes(Experiment experiment) {
  if (experiment == Experiment::hsqc) return {Axis::N, Axis::H};
  return {Axis::N, Axis::C, Axis::H};
}

double PeakListSet::true_shift(const AtomRef& atom) const {
  // The drawn atoms come first. Their names differ from the five backbone names, so a drawn shift
  // cannot hide one from the shift list.
  if (const auto found = side_chain_shifts.find(atom); found != side_chain_shifts.end()) return found->second;
  const std::optional<Nucleus> nucleus = backbone_nucleus(atom.atom);
  if (!nucleus || residues.empty()) return ABSENT_SHIFT;
  // Relies on residue numbers that rise by one from entry to entry, as code_of does.
  const int index = atom.residue - residues.front().number;
  if (index < 0 || index >= static_cast<int>(residues.size())) return ABSENT_SHIFT;
  const ResidueShifts& residue = residues[static_cast<std::size_t>(index)];
  return residue.shift[static_cast<std::size_t>(*nucleus)];
}

// Both limits are positions in the list counted from 1, not residue numbers, and last_residue 0
// means up to the end. First 3 and last 5 give entries 2 to 4. The limits have to lie within the
// list, with first no more than one past last.
std::vector<ResidueShifts> selected_residues(int first_residue, int last_residue,
                                             const std::vector<ResidueShifts>& all_residues) {
  const int last = last_residue == 0 ? static_cast<int>(all_residues.size()) : last_residue;
  return {all_residues.begin() + (first_residue - 1), all_residues.begin() + last};
}

PeakListSet simulate_peak_lists(const std::vector<ResidueShifts>& residues, const PeakListOptions& options,
                                const PeakNoise& noise) {
  PeakListSet set;
  set.residues = residues;
  // Has to come before the lists are made, because side_chain_peaks and measured_peak read these
  // shifts through true_shift.
  set.side_chain_shifts = draw_side_chain_shifts(residues, noise.seed);
  for (const Experiment experiment : options.experiments) set.lists.push_back(simulate_list(set, experiment, options, noise));
  return set;
}

}  // namespace orvelle::tools
