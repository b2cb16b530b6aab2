#include "spin_systems/grouping.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <numeric>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

#include "anneal/shift_statistics.hpp"

namespace orvelle::spin_systems {
namespace {

// Search windows (ppm). A 3D peak belongs to a root within these of its H and N after the list's
// offset is removed; the offset itself is estimated from the nearest roots within the wide ones.
// A carbon of a sequential list matches one of an HNCACB or HNCA within WINDOW_C (nearest pairs
// first): carbon dimensions of wide sweeps put one signal up to half a ppm apart between lists.
constexpr double WINDOW_H = 0.05, WINDOW_N = 0.5, WINDOW_C = 0.8;
// Two peaks of one list this close in carbon at one root are two picks of one signal, and so are
// two up to DUPLICATE_WIDE_C apart of about equal strength (SAME_STRENGTH of the stronger): real
// lists carry such picks of one broad peak. An extra carbon below WEAKER_EXTRA of the named
// one's strength is left out without doubt.
constexpr double DUPLICATE_C = 0.1, DUPLICATE_WIDE_C = 0.35, SAME_STRENGTH = 0.85;
constexpr double WEAKER_EXTRA = 0.5, TIGHT_C = 0.3, AS_STRONG = 0.7;
constexpr double WIDE_H = 0.12, WIDE_N = 1.2;
// A peak inside the windows of two roots goes to the nearer when it is this much nearer; else to
// the one root of the two where another list shows a carbon within PARTNER_C of its own (the same
// signal seen twice: an i-1 carbon in the HNCACB and the CBCA(CO)NH), else to neither.
constexpr double CLEARLY_NEARER = 2.0, PARTNER_C = 0.3;
constexpr std::size_t LEAST_BACKBONE_CARBONS = 3;
// Scatter assumed when too few differences measure it, and the least one taken.
constexpr std::array<double, 3> DEFAULT_SD = {0.01, 0.1, 0.1};
constexpr std::array<double, 3> LEAST_SD = {0.005, 0.05, 0.05};
constexpr int LEAST_DIFFERENCES = 8;
// Without a sequential list, how often the roots' i and i-1 carbons are told apart anew by the
// roots they match.
constexpr int NEIGHBOUR_PASSES = 2;
// How often the roots move to the mean H and N of their peaks before the peaks attach again: one
// HSQC peak places an amide less well than the mean of the five or six peaks it shows in all lists.
constexpr int REFINING_PASSES = 2;
// An HSQC peak weaker than this share of the list's median height is taken for noise, not for a
// root; a residue behind it still gets a root from its 3D peaks.
constexpr double FAINT_ROOT = 0.1;
// Glycine CA, and where a CA ends and a CB begins when no sign tells them apart.
constexpr double GLYCINE_CA_LOW = 42.0, GLYCINE_CA_HIGH = 48.5, LOWEST_CA = 40.0, SER_THR_CB = 61.5, SER_THR_CA = 54.0;

struct Windows {
  double h = WINDOW_H, n = WINDOW_N, c = WINDOW_C;
};

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<long>(middle), values.end());
  double m = values[middle];
  if (values.size() % 2 == 0) m = (m + *std::max_element(values.begin(), values.begin() + static_cast<long>(middle))) / 2;
  return m;
}

double robust_sd(const std::vector<double>& values) {
  const double centre = median(values);
  std::vector<double> deviations;
  for (const double v : values) deviations.push_back(std::abs(v - centre));
  return 1.4826 * median(deviations);
}

double height_of(const formats::Peak& peak) { return peak.height.value_or(peak.volume.value_or(0.0)); }

// Roots sorted by H for a windowed search.
class RootIndex {
 public:
  explicit RootIndex(const std::vector<SpinSystem>& systems) : systems_(systems) {
    order_.resize(systems.size());
    std::iota(order_.begin(), order_.end(), 0);
    std::sort(order_.begin(), order_.end(), [&](int a, int b) { return systems[a].h < systems[b].h; });
    for (const int i : order_) sorted_h_.push_back(systems[i].h);
  }
  struct Match {
    int best = -1, second = -1;
    double best_distance = 0.0, second_distance = 0.0;  // in units of the windows
  };
  Match nearest(double h, double n, double window_h, double window_n) const {
    Match match;
    auto it = std::lower_bound(sorted_h_.begin(), sorted_h_.end(), h - window_h);
    for (; it != sorted_h_.end() && *it <= h + window_h; ++it) {
      const int root = order_[static_cast<std::size_t>(it - sorted_h_.begin())];
      const double dh = (systems_[root].h - h) / window_h, dn = (systems_[root].n - n) / window_n;
      const double distance = std::sqrt(dh * dh + dn * dn);
      if (distance > 1.0) continue;
      if (match.best < 0 || distance < match.best_distance) {
        match.second = match.best, match.second_distance = match.best_distance;
        match.best = root, match.best_distance = distance;
      } else if (match.second < 0 || distance < match.second_distance) {
        match.second = root, match.second_distance = distance;
      }
    }
    return match;
  }
  // Every root within the windows, with its distance in units of the windows.
  std::vector<std::pair<int, double>> within(double h, double n, double window_h, double window_n) const {
    std::vector<std::pair<int, double>> found;
    auto it = std::lower_bound(sorted_h_.begin(), sorted_h_.end(), h - window_h);
    for (; it != sorted_h_.end() && *it <= h + window_h; ++it) {
      const int root = order_[static_cast<std::size_t>(it - sorted_h_.begin())];
      const double dh = (systems_[root].h - h) / window_h, dn = (systems_[root].n - n) / window_n;
      const double distance = std::sqrt(dh * dh + dn * dn);
      if (distance <= 1.0) found.emplace_back(root, distance);
    }
    return found;
  }

 private:
  const std::vector<SpinSystem>& systems_;
  std::vector<int> order_;
  std::vector<double> sorted_h_;
};

struct Point {
  double h = 0.0, n = 0.0;
};

Point amide_of(const SpectrumInput& spectrum, int peak) {
  const auto& position = spectrum.list.peaks[static_cast<std::size_t>(peak)].position;
  return {position[static_cast<std::size_t>(spectrum.axes.h)], position[static_cast<std::size_t>(spectrum.axes.n)]};
}

double carbon_of(const SpectrumInput& spectrum, int peak) {
  return spectrum.list.peaks[static_cast<std::size_t>(peak)].position[static_cast<std::size_t>(spectrum.axes.c)];
}

// Roots from an HSQC: one per peak but the faint ones.
std::vector<SpinSystem> roots_from_hsqc(const std::vector<SpectrumInput>& spectra, int hsqc) {
  const auto& peaks = spectra[hsqc].list.peaks;
  std::vector<double> strengths;
  for (const formats::Peak& peak : peaks) strengths.push_back(std::abs(height_of(peak)));
  const double faint = FAINT_ROOT * median(strengths);
  std::vector<SpinSystem> systems;
  for (int p = 0; p < static_cast<int>(peaks.size()); ++p) {
    if (strengths[static_cast<std::size_t>(p)] > 0 && strengths[static_cast<std::size_t>(p)] < faint) continue;
    const Point amide = amide_of(spectra[hsqc], p);
    SpinSystem system;
    system.h = amide.h, system.n = amide.n;
    system.roots.push_back({hsqc, p});
    systems.push_back(system);
  }
  return systems;
}

int find_root(std::vector<int>& parent, int i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

// Roots from H/N points: points within half the windows of each other are joined (single
// linkage over H-sorted points); the mean of every cluster of at least `least_members` is a root.
std::vector<SpinSystem> clusters_of(const std::vector<Point>& points, int least_members) {
  std::vector<int> order(points.size()), parent(points.size());
  std::iota(order.begin(), order.end(), 0);
  std::iota(parent.begin(), parent.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return points[a].h < points[b].h; });
  for (std::size_t i = 0; i < order.size(); ++i)
    for (std::size_t j = i + 1; j < order.size() && points[order[j]].h - points[order[i]].h <= WINDOW_H / 2; ++j)
      if (std::abs(points[order[j]].n - points[order[i]].n) <= WINDOW_N / 2)
        parent[find_root(parent, order[i])] = find_root(parent, order[j]);
  std::vector<int> cluster_of_point(points.size());
  std::vector<SpinSystem> sums(points.size());
  std::vector<int> members(points.size(), 0);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const int cluster = find_root(parent, static_cast<int>(i));
    sums[cluster].h += points[i].h, sums[cluster].n += points[i].n, ++members[cluster];
  }
  std::vector<SpinSystem> systems;
  for (std::size_t i = 0; i < points.size(); ++i) {  // in the order of each cluster's first point
    const int cluster = find_root(parent, static_cast<int>(i));
    if (members[cluster] < least_members) continue;
    SpinSystem system;
    system.h = sums[cluster].h / members[cluster], system.n = sums[cluster].n / members[cluster];
    systems.push_back(system);
    members[cluster] = 0;  // taken
  }
  return systems;
}

// Roots from the 3D lists alone: the clusters of all their peaks.
std::vector<SpinSystem> roots_from_clusters(const std::vector<SpectrumInput>& spectra) {
  std::vector<Point> points;
  for (int l = 0; l < static_cast<int>(spectra.size()); ++l)
    for (int p = 0; p < static_cast<int>(spectra[l].list.peaks.size()); ++p) points.push_back(amide_of(spectra[l], p));
  return clusters_of(points, 1);
}

// Asn/Gln side-chain NH2: two roots at one N near 112 ppm, one H near 6.8 and one near 7.5, that
// `shown` (low, high) takes for one NH2.
std::vector<bool> sidechain_roots(const std::vector<SpinSystem>& systems, const std::function<bool(int, int)>& shown) {
  std::vector<int> order(systems.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return systems[a].n < systems[b].n; });
  std::vector<bool> sidechain(systems.size(), false);
  const auto is_candidate = [&](int s) {
    return !sidechain[s] && systems[s].n >= 106.0 && systems[s].n <= 117.0;
  };
  for (std::size_t i = 0; i < order.size(); ++i) {
    const int low = order[i];
    if (!is_candidate(low) || systems[low].h < 6.4 || systems[low].h > 7.15) continue;
    // The partner lies within 0.25 ppm in N: a window of the N-sorted roots around this one.
    std::size_t first = i;
    while (first > 0 && systems[low].n - systems[order[first - 1]].n <= 0.25) --first;
    for (std::size_t j = first; j < order.size() && systems[order[j]].n - systems[low].n <= 0.25; ++j) {
      const int high = order[j];
      if (high == low || !is_candidate(high)) continue;
      const double split = systems[high].h - systems[low].h;
      if (systems[high].h >= 7.0 && systems[high].h <= 7.9 && split >= 0.35 && split <= 1.1 && shown(low, high)) {
        sidechain[low] = sidechain[high] = true;
        break;
      }
    }
  }
  return sidechain;
}

// The median H and N difference of a list's peaks from their nearest roots: the list's
// referencing offset against the roots.
std::array<double, 2> referencing_offset(const SpectrumInput& spectrum, const std::vector<SpinSystem>& systems,
                                         const RootIndex& index) {
  std::vector<double> dh, dn;
  for (int p = 0; p < static_cast<int>(spectrum.list.peaks.size()); ++p) {
    const Point amide = amide_of(spectrum, p);
    const RootIndex::Match match = index.nearest(amide.h, amide.n, WIDE_H, WIDE_N);
    if (match.best < 0) continue;
    dh.push_back(amide.h - systems[match.best].h);
    dn.push_back(amide.n - systems[match.best].n);
  }
  if (static_cast<int>(dh.size()) < LEAST_DIFFERENCES) return {0.0, 0.0};
  return {median(dh), median(dn)};
}

// A carbon peak attached to a root.
struct Carbon {
  PeakRef ref;
  Experiment experiment = Experiment::hsqc;
  double shift = 0.0;
  double strength = 0.0;  // absolute height (or volume), 0 when the file gives none
  int sign = 0;           // +1 CA-like, -1 CB-like by the list's sign convention, 0 unknown
  double typical = 0.0;   // the median strength of the list's peaks, 0 when unknown
  bool elsewhere = false;  // within the window of another root as well
  // Of a peak within the windows of several roots that are labelled together: its number among
  // the contested peaks of the set, and the log likelihood of its H/N at this root (-d²/2, d its
  // distance in standard deviations of the H/N scatter).
  int contest = -1;
  double placement = 0.0;
};

// The sign of CA peaks in an HNCACB-type list: the sign whose peaks lie higher (CA 40-70 ppm
// against CB 15-75 with most below 45). Nothing when the list does not have both signs.
std::optional<int> ca_sign_of(const SpectrumInput& spectrum) {
  std::vector<double> positive, negative;
  for (int p = 0; p < static_cast<int>(spectrum.list.peaks.size()); ++p) {
    const double height = height_of(spectrum.list.peaks[static_cast<std::size_t>(p)]);
    if (height > 0) positive.push_back(carbon_of(spectrum, p));
    if (height < 0) negative.push_back(carbon_of(spectrum, p));
  }
  const std::size_t total = positive.size() + negative.size();
  if (total == 0 || positive.size() * 10 < total || negative.size() * 10 < total) return std::nullopt;
  return median(positive) >= median(negative) ? 1 : -1;
}

// True when neither strength is known or the weaker is at least SAME_STRENGTH of the stronger.
bool equally_strong(const Carbon& a, const Carbon& b) {
  if (a.strength <= 0 || b.strength <= 0) return true;
  return std::min(a.strength, b.strength) >= SAME_STRENGTH * std::max(a.strength, b.strength);
}

// Two carbons of one list at one root that are two picks of one signal.
bool second_pick(const Carbon& a, const Carbon& b) {
  const double apart = std::abs(a.shift - b.shift);
  return apart <= DUPLICATE_C || (apart <= DUPLICATE_WIDE_C && equally_strong(a, b));
}

class SlotFiller {
 public:
  SlotFiller(SpinSystem& system, const std::vector<SpectrumInput>& spectra) : system_(system), spectra_(spectra) {}
  // Names the carbon for the slot. A second carbon of the same list for one slot is named too
  // when it is a second pick of the same signal (see second_pick); otherwise it is left out,
  // and marks the system ambiguous unless it is much weaker than the one named.
  void name(Slot slot, const Carbon& carbon) {
    for (const auto& [named, named_slot] : named_) {
      if (named_slot != slot || named.ref.list != carbon.ref.list) continue;
      if (second_pick(named, carbon)) break;
      if (!(carbon.strength > 0 && carbon.strength < WEAKER_EXTRA * named.strength)) system_.ambiguous = true;
      return;
    }
    system_.carbons[slot].push_back(carbon.ref);
    named_.emplace_back(carbon, slot);
  }
  std::optional<Slot> slot_of(const Carbon& carbon) const {
    for (const auto& [named, slot] : named_)
      if (named.ref == carbon.ref) return slot;
    return std::nullopt;
  }
  bool is_named(const Carbon& carbon) const { return slot_of(carbon).has_value(); }
  void mark_ambiguous() { system_.ambiguous = true; }
  // Mean carbon shift of the peaks named for the slot so far.
  std::optional<double> shift_of(Slot slot) const {
    double sum = 0.0;
    int count = 0;
    for (const auto& [named, named_slot] : named_)
      if (named_slot == slot) sum += named.shift, ++count;
    return count > 0 ? std::optional<double>(sum / count) : std::nullopt;
  }
  const std::vector<SpectrumInput>& spectra() const { return spectra_; }

 private:
  SpinSystem& system_;
  const std::vector<SpectrumInput>& spectra_;
  std::vector<std::pair<Carbon, Slot>> named_;
};

std::vector<Carbon> strongest_first(std::vector<Carbon> carbons) {
  std::stable_sort(carbons.begin(), carbons.end(), [](const Carbon& a, const Carbon& b) { return a.strength > b.strength; });
  return carbons;
}

const Carbon* nearest_within(const std::vector<Carbon>& carbons, double shift, double window) {
  const Carbon* best = nullptr;
  for (const Carbon& c : carbons)
    if (std::abs(c.shift - shift) <= window && (!best || std::abs(c.shift - shift) < std::abs(best->shift - shift))) best = &c;
  return best;
}

// Sorts carbons of one residue into CA and CB: by sign where the list has one, else by shift
// (a carbon below 40 ppm is a CB; of two, the lower is the CB unless the pair is a serine's or
// threonine's, with the CB above 61.5 ppm). A glycine's CA may carry the CB sign: a lone
// CB-signed carbon in the glycine range is taken for a CA unless a CA-only list (`ca_evidence`)
// shows its CA elsewhere.
void name_ca_cb(const std::vector<Carbon>& carbons, Slot ca, Slot cb, SlotFiller& filler, double window,
                const std::vector<Carbon>& ca_evidence) {
  if (carbons.empty()) return;
  const bool signed_peaks = std::all_of(carbons.begin(), carbons.end(), [](const Carbon& c) { return c.sign != 0; });
  if (signed_peaks) {
    std::vector<Carbon> ca_like, cb_like;
    for (const Carbon& c : strongest_first(carbons)) (c.sign > 0 ? ca_like : cb_like).push_back(c);
    const double shift = cb_like.empty() ? 0.0 : cb_like.front().shift;
    const bool glycine = ca_like.empty() && shift >= GLYCINE_CA_LOW && shift <= GLYCINE_CA_HIGH &&
                         (ca_evidence.empty() || nearest_within(ca_evidence, shift, window));
    if (glycine) std::swap(ca_like, cb_like);
    for (const Carbon& c : ca_like) filler.name(ca, c);
    for (const Carbon& c : cb_like) filler.name(cb, c);
    return;
  }
  std::vector<Carbon> by_shift = strongest_first(carbons);
  if (by_shift.size() > 2) by_shift.resize(2);
  std::sort(by_shift.begin(), by_shift.end(), [](const Carbon& a, const Carbon& b) { return a.shift < b.shift; });
  if (by_shift.size() == 1) {
    filler.name(by_shift[0].shift < LOWEST_CA ? cb : ca, by_shift[0]);
  } else {
    const bool ser_thr = by_shift[1].shift > SER_THR_CB && by_shift[0].shift >= SER_THR_CA;
    filler.name(ca, ser_thr ? by_shift[0] : by_shift[1]);
    filler.name(cb, ser_thr ? by_shift[1] : by_shift[0]);
  }
  if (carbons.size() > 2) filler.name(ca, carbons.front());  // marks the system ambiguous
}

// Splits `carbons` into those that match a carbon of `reference` (nearest pairs first, each
// used once, within the carbon window) and the rest.
std::pair<std::vector<Carbon>, std::vector<Carbon>> split_by_match(const std::vector<Carbon>& carbons,
                                                                   const std::vector<Carbon>& reference, double window) {
  std::vector<std::tuple<double, int, int>> pairs;
  for (int i = 0; i < static_cast<int>(carbons.size()); ++i)
    for (int j = 0; j < static_cast<int>(reference.size()); ++j) {
      const double d = std::abs(carbons[i].shift - reference[j].shift);
      if (d <= window) pairs.emplace_back(d, i, j);
    }
  std::sort(pairs.begin(), pairs.end());
  std::vector<bool> used_carbon(carbons.size()), used_reference(reference.size());
  for (const auto& [d, i, j] : pairs)
    if (!used_carbon[i] && !used_reference[j]) used_carbon[i] = used_reference[j] = true;
  std::pair<std::vector<Carbon>, std::vector<Carbon>> split;
  for (std::size_t i = 0; i < carbons.size(); ++i) (used_carbon[i] ? split.first : split.second).push_back(carbons[i]);
  return split;
}


std::vector<Carbon> of_experiment(const std::vector<Carbon>& carbons, Experiment experiment) {
  std::vector<Carbon> chosen;
  for (const Carbon& c : carbons)
    if (c.experiment == experiment) chosen.push_back(c);
  return chosen;
}

std::vector<Carbon> joined(std::vector<Carbon> a, const std::vector<Carbon>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// HNCACB carbons matched to the sequential lists' carbons: first within the tight window, then
// the rest within the wide one, except that a root keeps one CA-signed carbon as residue i (an
// HNCACB that lacks the CA(i-1) peak would otherwise lose its CA(i) to it).
std::pair<std::vector<Carbon>, std::vector<Carbon>> split_with_second_look(const std::vector<Carbon>& carbons,
                                                                           const std::vector<Carbon>& sequential,
                                                                           double window) {
  auto [previous, current] = split_by_match(carbons, sequential, std::min(window, TIGHT_C));
  std::vector<Carbon> left;
  for (const Carbon& c : sequential)
    if (!nearest_within(previous, c.shift, std::min(window, TIGHT_C))) left.push_back(c);
  auto [late, kept] = split_by_match(current, left, window);
  const auto has_ca = [](const std::vector<Carbon>& group) {
    return std::any_of(group.begin(), group.end(), [](const Carbon& k) { return k.sign > 0; });
  };
  for (const Carbon& c : late) (c.sign > 0 && !has_ca(kept) ? kept : previous).push_back(c);
  // The one CA-signed carbon of a non-glycine is the stronger CA(i), whose CA(i-1) lies at its shift.
  const auto ca_signed = [](const Carbon& k) { return k.sign > 0; };
  const bool glycine_ca = std::any_of(kept.begin(), kept.end(), [](const Carbon& k) {
    return k.sign < 0 && k.shift >= GLYCINE_CA_LOW && k.shift <= GLYCINE_CA_HIGH;
  });
  // It must be about as strong as the root's CB(i): an i-1 peak is about half as strong.
  const auto strongest_cb = std::max_element(kept.begin(), kept.end(), [](const Carbon& a, const Carbon& b) {
    return (a.sign < 0 ? a.strength : 0.0) < (b.sign < 0 ? b.strength : 0.0);
  });
  const auto it = std::find_if(previous.begin(), previous.end(), ca_signed);
  if (!has_ca(kept) && !glycine_ca && std::count_if(previous.begin(), previous.end(), ca_signed) == 1 &&
      strongest_cb != kept.end() && strongest_cb->sign < 0 && it->strength >= AS_STRONG * strongest_cb->strength) {
    kept.push_back(*it);
    previous.erase(it);
  }
  return {previous, kept};
}

// One carbon per signal: of carbons of several lists within the window of each other, the first.
// Two equally strong carbons of one list are both kept: two picks of one signal (or two signals)
// that each match an HNCACB carbon of their own.
std::vector<Carbon> distinct_signals(const std::vector<Carbon>& carbons, double window) {
  std::vector<Carbon> distinct;
  for (const Carbon& c : carbons) {
    const bool seen = std::any_of(distinct.begin(), distinct.end(), [&](const Carbon& d) {
      return std::abs(d.shift - c.shift) <= window && (d.ref.list != c.ref.list || !equally_strong(d, c));
    });
    if (!seen) distinct.push_back(c);
  }
  return distinct;
}

// Of carbons of residue i and i-1 in one list with no sequential list to tell them apart, the
// stronger ones are residue i: per sign where the list has signs, else the two strongest.
std::pair<std::vector<Carbon>, std::vector<Carbon>> split_by_strength(const std::vector<Carbon>& carbons, int per_residue) {
  std::pair<std::vector<Carbon>, std::vector<Carbon>> split;
  const bool signed_peaks = std::all_of(carbons.begin(), carbons.end(), [](const Carbon& c) { return c.sign != 0; });
  const std::vector<Carbon> ordered = strongest_first(carbons);
  // A glycine's CA, strongest of all with the CB sign, is residue i's only carbon.
  if (signed_peaks && !ordered.empty() && ordered.front().sign < 0 && ordered.front().shift >= GLYCINE_CA_LOW &&
      ordered.front().shift <= GLYCINE_CA_HIGH) {
    split.first.push_back(ordered.front());
    split.second.assign(ordered.begin() + 1, ordered.end());
    return split;
  }
  for (const int sign : signed_peaks ? std::vector<int>{1, -1} : std::vector<int>{0}) {
    int taken = 0;
    for (const Carbon& c : ordered) {
      if (signed_peaks && c.sign != sign) continue;
      (taken++ < (signed_peaks ? 1 : per_residue) ? split.first : split.second).push_back(c);
    }
  }
  return split;
}

using CarbonPair = std::array<std::optional<double>, 2>;  // CA, CB

// The CA/CB pairs of all roots, searchable by either shift: (shift, root) sorted per nucleus.
class PairIndex {
 public:
  explicit PairIndex(std::vector<CarbonPair> pairs) : pairs_(std::move(pairs)) {
    for (int k = 0; k < 2; ++k) {
      for (int t = 0; t < static_cast<int>(pairs_.size()); ++t)
        if (pairs_[t][k]) sorted_[k].emplace_back(*pairs_[t][k], t);
      std::sort(sorted_[k].begin(), sorted_[k].end());
    }
  }
  // How well the pair matches the pair of a root other than `self`: 2 for two shifts that
  // agree, 1 for one (the other absent on either side), 0 when none agrees or one disagrees.
  int best_match(const CarbonPair& pair, int self, double window) const {
    int best = 0;
    for (int key = 0; key < 2; ++key) {  // a root that agrees agrees in CA or in CB
      if (!pair[key]) continue;
      auto it = std::lower_bound(sorted_[key].begin(), sorted_[key].end(), std::pair(*pair[key] - window, -1));
      for (; it != sorted_[key].end() && it->first <= *pair[key] + window; ++it) {
        if (it->second == self) continue;
        const CarbonPair& other = pairs_[it->second];
        int agree = 0, disagree = 0;
        for (int k = 0; k < 2; ++k)
          if (pair[k] && other[k]) ++(std::abs(*pair[k] - *other[k]) <= window ? agree : disagree);
        if (disagree == 0) best = std::max(best, agree);
      }
    }
    return best;
  }

 private:
  std::vector<CarbonPair> pairs_;
  std::array<std::vector<std::pair<double, int>>, 2> sorted_;
};

// Without a sequential list: the CA and CB of residue i and of i-1 every root had in a pass
// before, so that a root's i and i-1 peaks can be told apart by the roots they match.
struct Neighbours {
  PairIndex own, previous;
  int self = -1;
};

// Of the HNCACB carbons of one root, the split into i and i-1 whose i-1 pair matches the i pair
// of another root and whose i pair matches another root's i-1 pair best; ties go to strength.
std::pair<std::vector<Carbon>, std::vector<Carbon>> split_by_neighbours(const std::vector<Carbon>& carbons,
                                                                        const Neighbours& neighbours, double window) {
  const auto by_strength = split_by_strength(carbons, 2);
  std::vector<Carbon> ca_like, cb_like;
  for (const Carbon& c : strongest_first(carbons)) {
    if (c.sign == 0) return by_strength;
    (c.sign > 0 ? ca_like : cb_like).push_back(c);
  }
  if (ca_like.size() > 2 || cb_like.size() > 2 || by_strength.first.size() == 1) return by_strength;  // glycine
  const auto choices = [](std::size_t n) { return n == 2 ? std::vector<int>{0, 1} : n == 1 ? std::vector<int>{0, -1} : std::vector<int>{-1}; };
  std::pair<std::vector<Carbon>, std::vector<Carbon>> best = by_strength;
  int best_score = -1;
  for (const int a : choices(ca_like.size()))
    for (const int b : choices(cb_like.size())) {
      CarbonPair own, previous;
      std::pair<std::vector<Carbon>, std::vector<Carbon>> split;
      for (int k = 0; k < static_cast<int>(ca_like.size()); ++k) {
        (k == a ? own[0] : previous[0]) = ca_like[k].shift;
        (k == a ? split.first : split.second).push_back(ca_like[k]);
      }
      for (int k = 0; k < static_cast<int>(cb_like.size()); ++k) {
        (k == b ? own[1] : previous[1]) = cb_like[k].shift;
        (k == b ? split.first : split.second).push_back(cb_like[k]);
      }
      const double tight = std::min(window, TIGHT_C);  // a wide window matches unrelated roots by chance
      const int score = neighbours.own.best_match(previous, neighbours.self, tight) +
                        neighbours.previous.best_match(own, neighbours.self, tight);
      if (score > best_score) best_score = score, best = split;  // the first choice is the strength's
    }
  return best;
}

// One peak of a list at a root, a candidate for one slot.
struct Signal {
  Carbon peak;
  double shift = 0.0, strength = 0.0;
  int sign = 0;
  int bit = -1;  // of a contested peak: its bit in the claims of the root's labellings
};

std::vector<Signal> signals_of(const std::vector<Carbon>& carbons) {
  std::vector<Signal> signals;
  for (const Carbon& c : strongest_first(carbons)) signals.push_back({c, c.shift, c.strength, c.sign});
  return signals;
}

// The terms of the score of one labelling of a root's HNCACB and CBCA(CO)NH signals, as natural
// logarithms of probabilities (densities per ppm for shifts).
constexpr double LOG_SEEN = -0.05, LOG_MISSING = -3.0;  // a true peak is missing from a list 5 % of the time
constexpr double LOG_EXTRA = -6.4;                     // a signal of no slot: noise or another root's, anywhere in 60 ppm
constexpr double LOG_SECOND_PICK = -1.5;               // a second pick of a signal that has a slot
constexpr double LOG_ELSEWHERE = -3.5;                 // a signal of no slot that another root's window holds
constexpr double LOG_NEGATIVE_GLYCINE_CA = -2.0;       // a glycine CA with the CB sign, as some HNCACBs show it
constexpr double WEAK_RATIO = 0.45, RATIO_SD = 0.6;    // strength of an i-1 peak of the HNCACB against an i peak
constexpr double ABSOLUTE_STRENGTH_SD = 0.8;           // of the log strength of one peak about its expected value
// A labelling replaces the best so far only when it scores this much higher: near ties go to the
// earlier one, which takes the stronger peaks.
constexpr double CLEARLY_BETTER = 0.3;
constexpr double UNIFORM_SHARE = 0.02, CARBON_RANGE = 60.0;
constexpr double SQRT_TWO_PI = 2.5066282746310002;
constexpr int MOST_SIGNALS = 4;  // per sign and list; weaker ones are left out
// A full CA/CB pair that another root shows at the other offset: the log odds of finding it for a
// right labelling (taken as 85 %: the neighbour's peaks are there) against by chance for a wrong
// one (taken as 20 %).
constexpr double LOG_NEIGHBOUR_FOUND = 1.45, LOG_NEIGHBOUR_MISSING = -1.67;
// Roots labelled together take a few more: their windows hold the peaks of two or three residues.
constexpr int MOST_SIGNALS_CROWDED = 6;
// A contested peak that no root takes: noise, anywhere in 60 ppm of carbon, and away from the
// amides of the roots whose windows hold it.
constexpr double LOG_UNCLAIMED = -8.0;

double log_normal_density(double x, double mean, double sd) {
  const double z = (x - mean) / sd;
  return -0.5 * z * z - std::log(sd * SQRT_TWO_PI);
}

// The density of a residue's CA and CB (either may be absent) over the 20 residue types with
// equal priors, mixed with a small uniform share so that no shift is impossible; and the chance
// that a residue with this CA and no CB is a glycine.
struct TypeEvidence {
  double log_density = 0.0;
  double glycine = 0.0;
  double neighbour = 0.0;  // whether another root shows the pair at the other offset
};

TypeEvidence type_evidence(std::optional<double> ca, std::optional<double> cb) {
  TypeEvidence evidence;
  if (!ca && !cb) return evidence;
  double sum = 0.0, glycine = 0.0;
  for (const RESIDUE_SHIFT_STATISTICS& t : residue_shift_statistics()) {
    if (cb && !t.has_cb) continue;
    double log_p = 0.0;
    if (ca) log_p += log_normal_density(*ca, t.ca_mean, t.ca_sd);
    if (cb) log_p += log_normal_density(*cb, t.cb_mean, t.cb_sd);
    const double p = std::exp(log_p) / N_RESIDUE_TYPES;
    sum += p;
    if (!t.has_cb) glycine = p;
  }
  const double uniform = std::pow(1.0 / CARBON_RANGE, (ca ? 1 : 0) + (cb ? 1 : 0));
  evidence.log_density = std::log((1.0 - UNIFORM_SHARE) * sum + UNIFORM_SHARE * uniform);
  evidence.glycine = ca && !cb && sum > 0 ? glycine / sum : 0.0;
  return evidence;
}

// Which signal every slot takes (-1: none): HNCACB CA, CB, CA(i-1), CB(i-1) from the signals
// `hncacb`, and CBCA(CO)NH CA(i-1), CB(i-1) from `sequential`.
struct Labelling {
  int ca = -1, cb = -1, ca_previous = -1, cb_previous = -1, sequential_ca = -1, sequential_cb = -1;
};

class Labeller {
 public:
  // `noise`: the score of a signal of no slot that no other root's window holds. With
  // `neighbours` (every root's pairs of a naming before), a full CA/CB pair of residue i that
  // another root shows as its pair of i-1, and the reverse, counts for the labelling.
  Labeller(std::vector<Signal> hncacb, std::vector<Signal> sequential, double window, int most_signals = MOST_SIGNALS,
           double noise = LOG_EXTRA, const Neighbours* neighbours = nullptr)
      : hncacb_(std::move(hncacb)), sequential_(std::move(sequential)), window_(window), match_sd_(window / 5),
        most_signals_(most_signals), noise_(noise), neighbours_(neighbours) {}

  Labelling best() const {
    Labelling best;
    double best_score = -INFINITY;
    each([&](const Labelling& l, double score) {
      if (score > best_score + CLEARLY_BETTER) best_score = score, best = l;
    });
    return best;
  }

  // The contested peaks a labelling takes (bits of Signal::bit): those of its slots and their
  // second picks.
  std::uint64_t claims(const Labelling& l) const {
    std::uint64_t claimed = 0;
    const auto claim = [&](const std::vector<Signal>& signals, std::initializer_list<int> labelled) {
      for (const int k : labelled)
        if (k >= 0 && signals[k].bit >= 0) claimed |= std::uint64_t{1} << signals[k].bit;
      for (int k = 0; k < static_cast<int>(signals.size()); ++k)
        if (signals[k].bit >= 0 && !(claimed >> signals[k].bit & 1) &&
            std::find(labelled.begin(), labelled.end(), k) == labelled.end() && pick_of(signals, k, labelled) >= 0)
          claimed |= std::uint64_t{1} << signals[k].bit;
    };
    claim(hncacb_, {l.ca, l.cb, l.ca_previous, l.cb_previous});
    claim(sequential_, {l.sequential_ca, l.sequential_cb});
    return claimed;
  }

  // Calls visit(labelling, score) for every labelling of the signals to the slots.
  template <class Visit>
  void each(Visit visit) const {
    std::vector<int> ca_like, cb_like, sequential;
    int positive = 0, negative = 0;
    for (int k = 0; k < static_cast<int>(hncacb_.size()); ++k) {
      const Signal& s = hncacb_[k];
      if (s.sign > 0 && positive++ < most_signals_) ca_like.push_back(k);
      if (s.sign < 0 && negative++ < most_signals_) {
        cb_like.push_back(k);
        if (s.shift >= GLYCINE_CA_LOW && s.shift <= GLYCINE_CA_HIGH) ca_like.push_back(k);
      }
    }
    for (int k = 0; k < static_cast<int>(sequential_.size()) && k < most_signals_; ++k) sequential.push_back(k);
    for (std::vector<int>* candidates : {&ca_like, &cb_like, &sequential}) candidates->push_back(-1);
    Labelling l;
    const std::size_t h = hncacb_.size() + 1, q = sequential_.size() + 1;
    EvidenceCache cache{std::vector<std::optional<TypeEvidence>>(h * h), std::vector<std::optional<TypeEvidence>>(h * q * h * q)};
    for (const int ca : ca_like)
      for (const int ca_previous : ca_like) {
        if (ca >= 0 && ca == ca_previous) continue;
        for (const int cb : cb_like) {
          if (cb >= 0 && (cb == ca || cb == ca_previous)) continue;
          for (const int cb_previous : cb_like) {
            if (cb_previous >= 0 && (cb_previous == cb || cb_previous == ca || cb_previous == ca_previous)) continue;
            for (const int s_ca : sequential)
              for (const int s_cb : sequential) {
                if (s_cb >= 0 && s_cb == s_ca) continue;
                l = {ca, cb, ca_previous, cb_previous, s_ca, s_cb};
                visit(l, score_of(l, cache));
              }
          }
        }
      }
  }

  // The signals of no slot.
  static std::vector<int> left_out(const std::vector<Signal>& signals, std::initializer_list<int> labelled) {
    std::vector<int> out;
    for (int k = 0; k < static_cast<int>(signals.size()); ++k)
      if (std::find(labelled.begin(), labelled.end(), k) == labelled.end()) out.push_back(k);
    return out;
  }
  // The labelled signal (the nearest) that signal k is a second pick of, -1 for none.
  static int pick_of(const std::vector<Signal>& signals, int k, std::initializer_list<int> labelled) {
    int best = -1;
    for (const int j : labelled) {
      if (j < 0 || signals[j].sign != signals[k].sign || !second_pick(signals[j].peak, signals[k].peak)) continue;
      if (best < 0 || std::abs(signals[j].shift - signals[k].shift) < std::abs(signals[best].shift - signals[k].shift)) best = j;
    }
    return best;
  }

  const std::vector<Signal>& hncacb() const { return hncacb_; }
  const std::vector<Signal>& sequential() const { return sequential_; }

 private:
  std::optional<double> shift(const std::vector<Signal>& signals, int k) const {
    return k >= 0 ? std::optional<double>(signals[k].shift) : std::nullopt;
  }
  // The shift of an i-1 atom from the two lists, and the log density that they measure one
  // signal; nothing for a pair that lies further apart than the window.
  std::optional<std::pair<std::optional<double>, double>> previous_atom(int in_hncacb, int in_sequential) const {
    const std::optional<double> a = shift(hncacb_, in_hncacb), b = shift(sequential_, in_sequential);
    if (a && b) {
      if (std::abs(*a - *b) > window_) return std::nullopt;
      return std::pair(std::optional<double>((*a + *b) / 2), log_normal_density(*a - *b, 0.0, match_sd_));
    }
    return std::pair(a ? a : b, 0.0);
  }

  // The type evidence of the pairs of residue i and i-1 met so far, by the signals they are made of.
  struct EvidenceCache {
    std::vector<std::optional<TypeEvidence>> own, previous;
  };

  double score_of(const Labelling& l, EvidenceCache& cache) const {
    const auto ca_previous = previous_atom(l.ca_previous, l.sequential_ca);
    const auto cb_previous = previous_atom(l.cb_previous, l.sequential_cb);
    if (!ca_previous || !cb_previous) return -INFINITY;
    double score = ca_previous->second + cb_previous->second;
    const std::size_t h = hncacb_.size() + 1, q = sequential_.size() + 1;
    std::optional<TypeEvidence>& own_cached = cache.own[static_cast<std::size_t>(l.ca + 1) * h + static_cast<std::size_t>(l.cb + 1)];
    if (!own_cached) {
      own_cached = type_evidence(shift(hncacb_, l.ca), shift(hncacb_, l.cb));
      if (neighbours_) own_cached->neighbour = neighbour_term({shift(hncacb_, l.ca), shift(hncacb_, l.cb)}, neighbours_->previous);
    }
    std::optional<TypeEvidence>& previous_cached =
        cache.previous[((static_cast<std::size_t>(l.ca_previous + 1) * q + static_cast<std::size_t>(l.sequential_ca + 1)) * h +
                        static_cast<std::size_t>(l.cb_previous + 1)) * q + static_cast<std::size_t>(l.sequential_cb + 1)];
    if (!previous_cached) {
      previous_cached = type_evidence(ca_previous->first, cb_previous->first);
      if (neighbours_) previous_cached->neighbour = neighbour_term({ca_previous->first, cb_previous->first}, neighbours_->own);
    }
    const TypeEvidence& own = *own_cached;
    const TypeEvidence& previous = *previous_cached;
    score += own.log_density + previous.log_density + own.neighbour + previous.neighbour;
    const auto seen = [](int k) { return k >= 0 ? LOG_SEEN : LOG_MISSING; };
    // A glycine has no CB: its CB slot is empty without a peak missing.
    const auto cb_seen = [](int k, double glycine) {
      return k >= 0 ? LOG_SEEN : std::log(std::exp(LOG_MISSING) * (1.0 - glycine) + glycine);
    };
    score += seen(l.ca) + seen(l.ca_previous) + seen(l.sequential_ca);
    score += cb_seen(l.cb, own.glycine) + cb_seen(l.cb_previous, previous.glycine) + cb_seen(l.sequential_cb, previous.glycine);
    for (const int k : {l.ca, l.ca_previous})
      if (k >= 0 && hncacb_[k].sign < 0) score += LOG_NEGATIVE_GLYCINE_CA;
    score += ratio_term(l) + strength_term(l.ca, false) + strength_term(l.cb, false) + strength_term(l.ca_previous, true) +
             strength_term(l.cb_previous, true);
    for (const int k : {l.ca, l.cb, l.ca_previous, l.cb_previous})
      if (k >= 0) score += placed(hncacb_[k]);
    for (const int k : {l.sequential_ca, l.sequential_cb})
      if (k >= 0) score += placed(sequential_[k]);
    for (const int k : left_out(hncacb_, {l.ca, l.cb, l.ca_previous, l.cb_previous}))
      score += pick_of(hncacb_, k, {l.ca, l.cb, l.ca_previous, l.cb_previous}) >= 0 ? LOG_SECOND_PICK + placed(hncacb_[k])
                                                                                    : extra(hncacb_[k]);
    for (const int k : left_out(sequential_, {l.sequential_ca, l.sequential_cb}))
      score += pick_of(sequential_, k, {l.sequential_ca, l.sequential_cb}) >= 0 ? LOG_SECOND_PICK + placed(sequential_[k])
                                                                                : extra(sequential_[k]);
    return score;
  }

  // A signal left out: noise or another root's. A contested one costs nothing here: the roots
  // labelled together charge it once when none of them takes it.
  double extra(const Signal& s) const { return s.bit >= 0 ? 0.0 : s.peak.elsewhere ? LOG_ELSEWHERE : noise_; }
  // A contested signal taken: its H/N at this root, and the unclaimed cost it saves.
  static double placed(const Signal& s) {
    return s.bit >= 0 ? s.peak.placement - LOG_UNCLAIMED : 0.0;
  }

  // An HNCACB peak of residue i lies above the list's median strength, one of i-1 below it (half
  // the true peaks are of each, the i-1 ones WEAK_RATIO as strong).
  double strength_term(int k, bool previous) const {
    if (k < 0 || hncacb_[k].strength <= 0 || hncacb_[k].peak.typical <= 0) return 0.0;
    const double log_typical = std::log(hncacb_[k].peak.typical);
    const double expected = log_typical + (previous ? 0.5 : -0.5) * std::log(WEAK_RATIO);
    return log_normal_density(std::log(hncacb_[k].strength), expected, ABSOLUTE_STRENGTH_SD);
  }

  // The HNCACB i-1 peaks are weaker than the i peaks: the log ratio of their mean log strengths.
  double ratio_term(const Labelling& l) const {
    double own = 0.0, previous = 0.0;
    int n_own = 0, n_previous = 0;
    for (const int k : {l.ca, l.cb})
      if (k >= 0 && hncacb_[k].strength > 0) own += std::log(hncacb_[k].strength), ++n_own;
    for (const int k : {l.ca_previous, l.cb_previous})
      if (k >= 0 && hncacb_[k].strength > 0) previous += std::log(hncacb_[k].strength), ++n_previous;
    if (n_own == 0 || n_previous == 0) return 0.0;
    return log_normal_density(previous / n_previous - own / n_own, std::log(WEAK_RATIO), RATIO_SD);
  }

  std::vector<Signal> hncacb_, sequential_;
  // A full pair found at another root within the tight window, or not.
  double neighbour_term(const CarbonPair& pair, const PairIndex& others) const {
    if (!pair[0] || !pair[1]) return 0.0;
    return others.best_match(pair, neighbours_->self, std::min(window_, TIGHT_C)) == 2 ? LOG_NEIGHBOUR_FOUND
                                                                                       : LOG_NEIGHBOUR_MISSING;
  }

  double window_, match_sd_;
  int most_signals_;
  double noise_;
  const Neighbours* neighbours_;
};

// Names the signals of a labelling for their slots. A signal left out marks the system ambiguous
// unless it is much weaker than the nearest named one of its sign; a contested one left out does
// not: another root took it, or it is listed as ambiguous once.
void name_labelled(const Labeller& labeller, const Labelling& l, SlotFiller& filler) {
  // Every signal of a slot, with the second picks of it left out of the slots.
  const auto name_signals = [&](const std::vector<Signal>& signals, std::initializer_list<std::pair<int, Slot>> slots) {
    std::vector<int> labelled;
    for (const auto& [k, slot] : slots) labelled.push_back(k);
    for (const auto& [k, slot] : slots)
      if (k >= 0) filler.name(slot, signals[k].peak);
    for (int k = 0; k < static_cast<int>(signals.size()); ++k) {
      if (std::find(labelled.begin(), labelled.end(), k) != labelled.end()) continue;
      const int of = Labeller::pick_of(signals, k, {labelled[0], labelled[1], labelled.size() > 2 ? labelled[2] : -1,
                                                    labelled.size() > 3 ? labelled[3] : -1});
      if (of < 0) continue;
      for (const auto& [j, slot] : slots)
        if (j == of) filler.name(slot, signals[k].peak);
    }
  };
  name_signals(labeller.hncacb(), {{l.ca, CA}, {l.cb, CB}, {l.ca_previous, CA_PREVIOUS}, {l.cb_previous, CB_PREVIOUS}});
  name_signals(labeller.sequential(), {{l.sequential_ca, CA_PREVIOUS}, {l.sequential_cb, CB_PREVIOUS}});
  for (const std::vector<Signal>* signals : {&labeller.hncacb(), &labeller.sequential()})
    for (const Signal& s : *signals) {
      if (filler.is_named(s.peak) || s.bit >= 0) continue;
      const Signal* rival = nullptr;  // the named signal of its sign nearest to it
      for (const Signal& named : *signals)
        if (named.sign == s.sign && filler.is_named(named.peak) &&
            (!rival || std::abs(named.shift - s.shift) < std::abs(rival->shift - s.shift)))
          rival = &named;
      if (!(rival && s.strength > 0 && s.strength < WEAKER_EXTRA * rival->strength)) filler.mark_ambiguous();
    }
}

// CA/CB of residue i and i-1 from a signed HNCACB and a CBCA(CO)NH: every labelling of the root's
// signals to the slots is scored (a carbon seen in both lists is one i-1 signal, an i-1 peak of
// the HNCACB is weaker than an i peak, the CA/CB pairs are those of residue types, a true peak is
// rarely missing, a signal of no slot is noise or another root's) and the best is named.
void name_by_labelling(const std::vector<Carbon>& hncacb, const std::vector<Carbon>& cbcaconh, double window,
                       const Neighbours* neighbours, SlotFiller& filler) {
  const Labeller labeller(signals_of(hncacb), signals_of(cbcaconh), window, MOST_SIGNALS, LOG_EXTRA, neighbours);
  name_labelled(labeller, labeller.best(), filler);
}

// CA/CB of residue i and i-1 from the HNCACB, CBCA(CO)NH, HNCA and HN(CO)CA carbons of one root:
// a carbon the sequential lists show at the root is i-1; of the rest the stronger is i.
void name_aliphatic(const std::vector<Carbon>& carbons, double window, const Neighbours* neighbours, SlotFiller& filler) {
  const std::vector<Carbon> hncacb = of_experiment(carbons, Experiment::hncacb);
  const std::vector<Carbon> cbcaconh = of_experiment(carbons, Experiment::cbcaconh);
  const std::vector<Carbon> hnca = of_experiment(carbons, Experiment::hnca);
  const std::vector<Carbon> hncoca = of_experiment(carbons, Experiment::hncoca);
  const std::vector<Carbon> sequential = distinct_signals(joined(cbcaconh, hncoca), window);
  const bool has_sequential_list = std::any_of(filler.spectra().begin(), filler.spectra().end(), [](const SpectrumInput& s) {
    return s.experiment == Experiment::cbcaconh || s.experiment == Experiment::hncoca;
  });
  const bool signed_hncacb = std::all_of(hncacb.begin(), hncacb.end(), [](const Carbon& c) { return c.sign != 0; });
  const bool hncacb_and_cbcaconh_only = std::all_of(filler.spectra().begin(), filler.spectra().end(), [](const SpectrumInput& s) {
    return s.experiment != Experiment::hnca && s.experiment != Experiment::hncoca;
  });
  if (has_sequential_list && hncacb_and_cbcaconh_only && signed_hncacb) {
    name_by_labelling(hncacb, cbcaconh, window, neighbours, filler);
    return;
  }
  auto [previous, current] = split_with_second_look(hncacb, sequential, window);
  if (!has_sequential_list)
    std::tie(current, previous) = neighbours ? split_by_neighbours(hncacb, *neighbours, window) : split_by_strength(hncacb, 2);
  name_ca_cb(current, CA, CB, filler, window, hnca);
  name_ca_cb(previous, CA_PREVIOUS, CB_PREVIOUS, filler, window, joined(hncoca, hnca));
  // The sequential list's own peaks take the slot the HNCACB gave their partners, else by shift.
  std::vector<Carbon> unknown;
  for (const Carbon& c : cbcaconh) {
    const Carbon* partner = nearest_within(previous, c.shift, window);
    const std::optional<Slot> slot = partner ? filler.slot_of(*partner) : std::nullopt;
    if (slot) filler.name(*slot, c);
    else unknown.push_back(c);
  }
  name_ca_cb(unknown, CA_PREVIOUS, CB_PREVIOUS, filler, window, hncoca);
  for (const Carbon& c : strongest_first(hncoca)) filler.name(CA_PREVIOUS, c);
  // HNCA peaks go to the nearer of the CA and CA(i-1) named so far; the others by the sequential lists.
  std::vector<Carbon> hnca_open;
  for (const Carbon& c : strongest_first(hnca)) {
    const std::optional<double> ca = filler.shift_of(CA), previous_ca = filler.shift_of(CA_PREVIOUS);
    const double to_ca = ca ? std::abs(*ca - c.shift) : window + 1, to_previous = previous_ca ? std::abs(*previous_ca - c.shift) : window + 1;
    if (std::min(to_ca, to_previous) > window) hnca_open.push_back(c);
    else filler.name(to_ca <= to_previous ? CA : CA_PREVIOUS, c);
  }
  auto [hnca_previous, hnca_current] = split_by_match(hnca_open, distinct_signals(joined(sequential, previous), window), window);
  if (!has_sequential_list && hncacb.empty()) std::tie(hnca_current, hnca_previous) = split_by_strength(hnca_open, 1);
  for (const Carbon& c : strongest_first(hnca_current)) filler.name(CA, c);
  for (const Carbon& c : hnca_previous) filler.name(CA_PREVIOUS, c);
}

// C' of residue i and i-1 from the HN(CA)CO and HNCO carbons of one root.
void name_carbonyl(const std::vector<Carbon>& carbons, double window, SlotFiller& filler) {
  const std::vector<Carbon> hnco = of_experiment(carbons, Experiment::hnco);
  const std::vector<Carbon> hncaco = of_experiment(carbons, Experiment::hncaco);
  for (const Carbon& c : strongest_first(hnco)) filler.name(C_PREVIOUS, c);
  auto [previous, current] = split_by_match(hncaco, hnco, window);
  if (hnco.empty()) std::tie(current, previous) = split_by_strength(hncaco, 1);
  for (const Carbon& c : strongest_first(current)) filler.name(C, c);
  for (const Carbon& c : previous) filler.name(C_PREVIOUS, c);
}

bool offers(const std::vector<SpectrumInput>& spectra, Slot slot) {
  return std::any_of(spectra.begin(), spectra.end(), [slot](const SpectrumInput& s) {
    switch (slot) {
      case CA: return s.experiment == Experiment::hncacb || s.experiment == Experiment::hnca;
      case CB: return s.experiment == Experiment::hncacb;
      case C: return s.experiment == Experiment::hncaco;
      case CA_PREVIOUS: return s.experiment != Experiment::hsqc && !is_carbonyl(s.experiment);
      case CB_PREVIOUS: return s.experiment == Experiment::hncacb || s.experiment == Experiment::cbcaconh;
      default: return is_carbonyl(s.experiment);
    }
  });
}

bool in_glycine_range(const std::optional<double>& shift) {
  return shift && *shift >= GLYCINE_CA_LOW && *shift <= GLYCINE_CA_HIGH;
}

void settle_system(SpinSystem& system, const std::vector<SpectrumInput>& spectra) {
  for (int slot = 0; slot < N_SLOTS; ++slot) {
    if (system.carbons[slot].empty()) continue;
    double sum = 0.0;
    for (const PeakRef& ref : system.carbons[slot]) sum += carbon_of(spectra[ref.list], ref.peak);
    system.shift[slot] = sum / static_cast<double>(system.carbons[slot].size());
  }
  system.glycine = !system.shift[CB] && in_glycine_range(system.shift[CA]);
  system.complete = true;
  for (int slot = 0; slot < N_SLOTS; ++slot) {
    const bool excused = (slot == CB && system.glycine) || (slot == CB_PREVIOUS && in_glycine_range(system.shift[CA_PREVIOUS]));
    if (offers(spectra, static_cast<Slot>(slot)) && !system.shift[slot] && !excused) system.complete = false;
  }
}

// A peak within the windows of two roots that neither is clearly nearer.
struct Undecided {
  Carbon carbon;
  int best = -1, second = -1;
};

// True when a carbon of another list at the root lies within PARTNER_C of the carbon's shift.
bool has_partner(const std::vector<Carbon>& at_root, const Carbon& carbon) {
  return std::any_of(at_root.begin(), at_root.end(), [&](const Carbon& c) {
    return c.ref.list != carbon.ref.list && std::abs(c.shift - carbon.shift) <= PARTNER_C;
  });
}

// An HNCACB or CBCA(CO)NH peak within the windows of several backbone roots (and of no side-chain
// root): every such root, with its distance in units of the windows.
struct Contest {
  Carbon carbon;
  std::vector<std::pair<int, double>> roots;
};

// The carbons attached to every root, and the peaks several roots contest.
struct Attachment {
  std::vector<std::vector<Carbon>> carbons;
  std::vector<Contest> contests;
};

bool contestable(Experiment experiment) { return experiment == Experiment::hncacb || experiment == Experiment::cbcaconh; }

// Attaches every 3D peak to its root and records the roles; returns the carbons of every root.
Attachment attach_peaks(const std::vector<SpectrumInput>& spectra, Grouping& grouping, const std::vector<bool>& sidechain,
                        const Windows& windows) {
  const RootIndex index(grouping.systems);
  Attachment attachment;
  std::vector<std::vector<Carbon>>& carbons = attachment.carbons;
  carbons.resize(grouping.systems.size());
  const auto attach = [&](const Carbon& carbon, int root) {
    grouping.system_of_peak[carbon.ref.list][carbon.ref.peak] = root;
    grouping.roles[carbon.ref.list][carbon.ref.peak] = sidechain[root] ? Role::sidechain : Role::attached;
    if (!sidechain[root]) carbons[root].push_back(carbon);
  };
  std::vector<Undecided> undecided;
  for (int l = 0; l < static_cast<int>(spectra.size()); ++l) {
    const SpectrumInput& spectrum = spectra[l];
    if (!has_carbon(spectrum.experiment)) continue;
    grouping.offsets[l] = referencing_offset(spectrum, grouping.systems, index);
    const int ca_sign = spectrum.experiment == Experiment::hncacb ? ca_sign_of(spectrum).value_or(0) : 0;
    std::vector<double> strengths;
    for (const formats::Peak& peak : spectrum.list.peaks) strengths.push_back(std::abs(height_of(peak)));
    const double typical = median(strengths);
    for (int p = 0; p < static_cast<int>(spectrum.list.peaks.size()); ++p) {
      const Point amide = amide_of(spectrum, p);
      const auto match = index.nearest(amide.h - grouping.offsets[l][0], amide.n - grouping.offsets[l][1], windows.h, windows.n);
      Role& role = grouping.roles[l][p];
      if (match.best < 0) continue;  // stays unattached
      const double height = height_of(spectrum.list.peaks[static_cast<std::size_t>(p)]);
      const int sign = height > 0 ? ca_sign : height < 0 ? -ca_sign : 0;
      const Carbon carbon{{l, p}, spectrum.experiment, carbon_of(spectrum, p), std::abs(height), sign, typical, match.second >= 0};
      if (match.second >= 0 && contestable(spectrum.experiment)) {
        Contest contest{carbon, index.within(amide.h - grouping.offsets[l][0], amide.n - grouping.offsets[l][1], windows.h, windows.n)};
        if (std::none_of(contest.roots.begin(), contest.roots.end(), [&](const auto& r) { return sidechain[r.first]; }))
          attachment.contests.push_back(std::move(contest));
      }
      if (match.second >= 0 && match.second_distance < CLEARLY_NEARER * match.best_distance) {
        role = Role::ambiguous;
        undecided.push_back({carbon, match.best, match.second});
        continue;
      }
      attach(carbon, match.best);
    }
  }
  for (const Undecided& u : undecided) {
    const bool at_best = has_partner(carbons[u.best], u.carbon), at_second = has_partner(carbons[u.second], u.carbon);
    if (at_best != at_second) attach(u.carbon, at_best ? u.best : u.second);
  }
  return attachment;
}

// The scatter of one nucleus from its differences between spectra at one root; a difference of
// two measurements has twice the variance of one.
Spread spread_of(const std::vector<double>& differences, int nucleus) {
  Spread spread;
  spread.differences = static_cast<int>(differences.size());
  spread.measured = spread.differences >= LEAST_DIFFERENCES;
  spread.sd = spread.measured ? std::max(robust_sd(differences) / std::sqrt(2.0), LEAST_SD[nucleus]) : DEFAULT_SD[nucleus];
  return spread;
}

void measure_spreads(const std::vector<SpectrumInput>& spectra, Grouping& grouping) {
  std::array<std::vector<double>, 3> differences;
  for (const SpinSystem& system : grouping.systems) {
    std::vector<PeakRef> amides = system.roots;
    for (const auto& slot : system.carbons) amides.insert(amides.end(), slot.begin(), slot.end());
    for (std::size_t k = 1; k < amides.size(); ++k) {
      const Point first = amide_of(spectra[amides[0].list], amides[0].peak);
      const Point other = amide_of(spectra[amides[k].list], amides[k].peak);
      const auto& offset_first = grouping.offsets[amides[0].list];
      const auto& offset_other = grouping.offsets[amides[k].list];
      differences[0].push_back((other.h - offset_other[0]) - (first.h - offset_first[0]));
      differences[1].push_back((other.n - offset_other[1]) - (first.n - offset_first[1]));
    }
    for (const auto& slot : system.carbons)
      for (std::size_t k = 1; k < slot.size(); ++k)
        differences[2].push_back(carbon_of(spectra[slot[k].list], slot[k].peak) - carbon_of(spectra[slot[0].list], slot[0].peak));
  }
  for (int nucleus = 0; nucleus < 3; ++nucleus) grouping.spread[nucleus] = spread_of(differences[nucleus], nucleus);
}

void check_lists(const std::vector<SpectrumInput>& spectra) {
  bool intra = false, sequential = false;
  for (const SpectrumInput& s : spectra) {
    if (s.list.peaks.empty())
      throw std::runtime_error(s.list.file + ": the " + canonical_name(s.experiment) +
                               " list holds no peaks; give a list with peaks or leave it out");
    intra = intra || (shows_residue_i(s.experiment) && !is_carbonyl(s.experiment));
    sequential = sequential || s.experiment == Experiment::hncacb || s.experiment == Experiment::cbcaconh ||
                 s.experiment == Experiment::hncoca || s.experiment == Experiment::hnca;
  }
  if (!intra || !sequential)
    throw std::runtime_error(
        "the lists do not show both the carbons of residue i and of residue i-1: give an HNCACB (with or without a "
        "CBCA(CO)NH), or an HNCA with an HN(CO)CA");
}

// The H and N of every 3D peak attached to no root, with its list's offset removed.
std::vector<Point> unattached_points(const std::vector<SpectrumInput>& spectra, const Grouping& grouping) {
  std::vector<Point> points;
  for (std::size_t l = 0; l < spectra.size(); ++l) {
    if (!has_carbon(spectra[l].experiment)) continue;
    for (int p = 0; p < static_cast<int>(spectra[l].list.peaks.size()); ++p)
      if (grouping.roles[l][p] == Role::unattached) {
        const Point amide = amide_of(spectra[l], p);
        points.push_back({amide.h - grouping.offsets[l][0], amide.n - grouping.offsets[l][1]});
      }
  }
  return points;
}

void check_every_list_attached(const std::vector<SpectrumInput>& spectra, const Grouping& grouping) {
  for (std::size_t l = 0; l < spectra.size(); ++l) {
    const auto& roles = grouping.roles[l];
    if (!has_carbon(spectra[l].experiment) || std::any_of(roles.begin(), roles.end(), [](Role r) { return r != Role::unattached; }))
      continue;
    throw std::runtime_error(spectra[l].list.file + ": no peak of the " + canonical_name(spectra[l].experiment) +
                             " list lies near any root; check that the lists are of one sample, that the experiment "
                             "is the right one and that the axes are right (--axes EXP=H,N,C)");
  }
}

}  // namespace

std::string role_name(Role role) {
  switch (role) {
    case Role::root: return "root";
    case Role::attached: return "attached";
    case Role::sidechain: return "sidechain";
    case Role::unattached: return "unattached";
    default: return "ambiguous";
  }
}

namespace {

Windows windows_of(const GroupingOptions& options) {
  Windows windows;
  if (options.tolerance_h) windows.h = 2 * *options.tolerance_h;
  if (options.tolerance_n) windows.n = 2 * *options.tolerance_n;
  if (options.tolerance_c) windows.c = 2 * *options.tolerance_c;
  return windows;
}

// Roots from the HSQC, else from the clusters of the 3D peaks; every peak still unattached.
Grouping rooted(const std::vector<SpectrumInput>& spectra) {
  Grouping grouping;
  const auto hsqc = std::find_if(spectra.begin(), spectra.end(), [](const SpectrumInput& s) { return s.experiment == Experiment::hsqc; });
  grouping.systems = hsqc != spectra.end() ? roots_from_hsqc(spectra, static_cast<int>(hsqc - spectra.begin()))
                                           : roots_from_clusters(spectra);
  for (const SpectrumInput& s : spectra) {
    grouping.roles.emplace_back(s.list.peaks.size(), Role::unattached);
    grouping.system_of_peak.emplace_back(s.list.peaks.size(), -1);
  }
  grouping.offsets.assign(spectra.size(), {0.0, 0.0});
  return grouping;
}

// Every 3D peak unattached again, to attach anew.
void detach_3d_peaks(const std::vector<SpectrumInput>& spectra, Grouping& grouping) {
  for (std::size_t l = 0; l < spectra.size(); ++l)
    if (has_carbon(spectra[l].experiment)) {
      std::fill(grouping.roles[l].begin(), grouping.roles[l].end(), Role::unattached);
      std::fill(grouping.system_of_peak[l].begin(), grouping.system_of_peak[l].end(), -1);
    }
}

// A residue the HSQC misses still shows in the 3D lists: clusters of their unattached peaks
// become roots too. True when there were any (the 3D peaks are then detached, to attach again).
bool add_roots_of_unattached_peaks(const std::vector<SpectrumInput>& spectra, Grouping& grouping) {
  const std::vector<SpinSystem> extra = clusters_of(unattached_points(spectra, grouping), 2);
  if (extra.empty()) return false;
  grouping.systems.insert(grouping.systems.end(), extra.begin(), extra.end());
  detach_3d_peaks(spectra, grouping);
  return true;
}

// Every root's H and N as the mean of its root peaks and its attached 3D peaks (their lists'
// offsets removed); a root without peaks stays where it is.
std::vector<Point> refined_positions(const std::vector<SpectrumInput>& spectra, const Grouping& grouping,
                                     const std::vector<std::vector<Carbon>>& carbons) {
  std::vector<Point> positions;
  for (std::size_t s = 0; s < grouping.systems.size(); ++s) {
    Point sum;
    int count = 0;
    const auto add = [&](const PeakRef& ref) {
      const Point amide = amide_of(spectra[ref.list], ref.peak);
      sum.h += amide.h - grouping.offsets[ref.list][0], sum.n += amide.n - grouping.offsets[ref.list][1], ++count;
    };
    for (const PeakRef& root : grouping.systems[s].roots) add(root);
    for (const Carbon& c : carbons[s]) add(c.ref);
    positions.push_back(count > 0 ? Point{sum.h / count, sum.n / count} : Point{grouping.systems[s].h, grouping.systems[s].n});
  }
  return positions;
}

// The 3D peaks attached again to the roots moved to their refined positions; the roots keep the
// positions of their own peaks for the report and the tables.
Attachment attach_to_refined_roots(const std::vector<SpectrumInput>& spectra, Grouping& grouping,
                                   const std::vector<bool>& sidechain, const Windows& windows,
                                   const std::vector<std::vector<Carbon>>& carbons) {
  const std::vector<Point> refined = refined_positions(spectra, grouping, carbons);
  std::vector<Point> original;
  for (std::size_t s = 0; s < grouping.systems.size(); ++s) {
    original.push_back({grouping.systems[s].h, grouping.systems[s].n});
    grouping.systems[s].h = refined[s].h, grouping.systems[s].n = refined[s].n;
  }
  detach_3d_peaks(spectra, grouping);
  Attachment attached = attach_peaks(spectra, grouping, sidechain, windows);
  for (std::size_t s = 0; s < grouping.systems.size(); ++s) grouping.systems[s].h = original[s].h, grouping.systems[s].n = original[s].n;
  return attached;
}

// Sorts every root's carbons into its slots and gives the roots and left-over carbons their roles;
// the roots of `crowded` get their roles only, their carbons are named together later.
void name_carbons(const std::vector<SpectrumInput>& spectra, const std::vector<std::vector<Carbon>>& carbons,
                  const std::vector<bool>& sidechain, double window, Neighbours* neighbours, Grouping& grouping,
                  const std::vector<bool>& crowded) {
  for (std::size_t s = 0; s < grouping.systems.size(); ++s) {
    SpinSystem& system = grouping.systems[s];
    for (const PeakRef& root : system.roots) {
      grouping.roles[root.list][root.peak] = sidechain[s] ? Role::sidechain : Role::root;
      grouping.system_of_peak[root.list][root.peak] = static_cast<int>(s);
    }
    if (!crowded.empty() && crowded[s]) continue;
    SlotFiller filler(system, spectra);
    if (neighbours) neighbours->self = static_cast<int>(s);
    name_aliphatic(carbons[s], window, neighbours, filler);
    name_carbonyl(carbons[s], window, filler);
    for (const Carbon& c : carbons[s])
      if (!filler.is_named(c)) grouping.roles[c.ref.list][c.ref.peak] = Role::ambiguous;
    settle_system(system, spectra);
  }
}

// The H/N scatter of a 3D peak about its root, in units of the windows (they span five standard
// deviations), and how much less likely a root may make a contested peak's H/N than the nearest
// root does and still be offered it.
constexpr double AMIDE_SD = 0.2, FARTHEST_PLACEMENT = 6.0;
// The most labellings of one crowd tried in the search for the best that take no peak twice.
constexpr long MOST_TRIALS = 20000;
// A contested peak goes to a root only when every choice of the crowd without it there scores
// this much lower (natural log).
constexpr double CLEAR_CHOICE = 1.0;
constexpr int MOST_CONTESTED_PER_ROOT = 64;  // the bits of a labelling's claims

// Roots whose windows share HNCACB and CBCA(CO)NH peaks, labelled together: the crowds (sets of
// roots joined by a shared peak), the contested peaks every root is offered, and which roots
// belong to a crowd.
struct Crowds {
  std::vector<std::vector<int>> crowds;
  std::vector<std::vector<Carbon>> offered;  // (root): contested carbons, with their placement there
  std::vector<PeakRef> contested;            // (contest number)
  std::vector<bool> crowded;                 // (root)
};

// Takes the contested peaks out of the roots' carbons. A peak that only one root can explain
// (every other makes its H/N far less likely) goes back to that root; the rest are offered to
// every root that can explain them.
Crowds crowds_of(Attachment& attachment, Grouping& grouping) {
  const std::size_t n_roots = grouping.systems.size();
  Crowds crowds;
  crowds.offered.resize(n_roots);
  crowds.crowded.assign(n_roots, false);
  std::vector<std::vector<bool>> is_contested(grouping.roles.size());
  for (std::size_t l = 0; l < grouping.roles.size(); ++l) is_contested[l].assign(grouping.roles[l].size(), false);
  for (const Contest& c : attachment.contests) is_contested[c.carbon.ref.list][c.carbon.ref.peak] = true;
  for (auto& carbons : attachment.carbons)
    carbons.erase(std::remove_if(carbons.begin(), carbons.end(),
                                 [&](const Carbon& c) { return is_contested[c.ref.list][c.ref.peak]; }),
                  carbons.end());
  std::vector<int> parent(n_roots);
  std::iota(parent.begin(), parent.end(), 0);
  for (const Contest& c : attachment.contests) {
    double nearest = INFINITY;
    for (const auto& [root, distance] : c.roots) nearest = std::min(nearest, distance);
    std::vector<std::pair<int, double>> able;
    for (const auto& [root, distance] : c.roots) {
      const double placement = -0.5 * distance * distance / (AMIDE_SD * AMIDE_SD);
      if (placement + 0.5 * nearest * nearest / (AMIDE_SD * AMIDE_SD) >= -FARTHEST_PLACEMENT) able.emplace_back(root, placement);
    }
    Role& role = grouping.roles[c.carbon.ref.list][c.carbon.ref.peak];
    int& system = grouping.system_of_peak[c.carbon.ref.list][c.carbon.ref.peak];
    if (able.size() == 1) {
      attachment.carbons[able[0].first].push_back(c.carbon);
      attachment.carbons[able[0].first].back().elsewhere = false;  // no other root explains it
      role = Role::attached, system = able[0].first;
      continue;
    }
    role = Role::ambiguous, system = -1;
    const int number = static_cast<int>(crowds.contested.size());
    crowds.contested.push_back(c.carbon.ref);
    for (const auto& [root, placement] : able) {
      Carbon offered = c.carbon;
      offered.contest = number, offered.placement = placement;
      crowds.offered[root].push_back(offered);
      crowds.crowded[root] = true;
      parent[find_root(parent, root)] = find_root(parent, able[0].first);
    }
  }
  std::vector<int> crowd_of_root(n_roots, -1);
  for (std::size_t r = 0; r < n_roots; ++r) {
    if (!crowds.crowded[r]) continue;
    int& crowd = crowd_of_root[find_root(parent, static_cast<int>(r))];
    if (crowd < 0) crowd = static_cast<int>(crowds.crowds.size()), crowds.crowds.emplace_back();
    crowds.crowds[crowd].push_back(static_cast<int>(r));
  }
  return crowds;
}

// One labelling of a crowded root: its score and the contested peaks it takes.
struct Option {
  double score = 0.0;
  Labelling labelling;
  std::vector<int> takes;  // contest numbers
  std::uint64_t claims = 0;  // the same as bits of the root's labeller
};

// The best labelling of a root for every set of contested peaks it can take, best first.
std::vector<Option> options_of(const Labeller& labeller, const std::vector<int>& contest_of_bit) {
  std::vector<Option> options;
  std::unordered_map<std::uint64_t, std::size_t> seen;  // claims, option
  labeller.each([&](const Labelling& l, double score) {
    const std::uint64_t claims = labeller.claims(l);
    const auto [it, added] = seen.try_emplace(claims, options.size());
    if (added) options.push_back({score, l, {}, claims});
    else if (score > options[it->second].score + CLEARLY_BETTER) options[it->second].score = score, options[it->second].labelling = l;
  });
  for (Option& option : options)
    for (std::size_t bit = 0; bit < contest_of_bit.size(); ++bit)
      if (option.claims >> bit & 1) option.takes.push_back(contest_of_bit[bit]);
  std::stable_sort(options.begin(), options.end(), [](const Option& a, const Option& b) { return a.score > b.score; });
  // An option that takes every peak a better one takes, and more, is never the best choice.
  std::vector<Option> kept;
  for (Option& option : options)
    if (std::none_of(kept.begin(), kept.end(), [&](const Option& k) { return (k.claims & ~option.claims) == 0; }))
      kept.push_back(std::move(option));
  return kept;
}

// The labellings of a crowd's roots, one per root, that take no contested peak twice and score
// best in sum (depth first, best options first, bounded by the best left of the others).
class CrowdSearch {
 public:
  CrowdSearch(const std::vector<std::vector<Option>>& options, std::size_t contests)
      : options_(options), taken_(contests, false), chosen_(options.size(), 0), bound_(options.size() + 1, 0.0) {
    for (std::size_t r = options.size(); r-- > 0;) bound_[r] = bound_[r + 1] + options[r].front().score;
  }
  struct Choice {
    std::vector<std::size_t> option;  // per root
    double score = -INFINITY;
  };
  Choice best() {
    best_ = Choice{std::vector<std::size_t>(options_.size(), 0), -INFINITY};
    trials_ = 0;
    search(0, 0.0);
    return best_;
  }
  // A contested peak that no root may take, or that one root may not take.
  void ban(int contest) { banned_.emplace_back(-1, contest); }
  void ban(std::size_t root, int contest) { banned_.emplace_back(static_cast<int>(root), contest); }
  void lift_last_ban() { banned_.pop_back(); }

 private:
  bool allowed(std::size_t root, const Option& option) const {
    for (const auto& [r, c] : banned_)
      if ((r < 0 || r == static_cast<int>(root)) && std::find(option.takes.begin(), option.takes.end(), c) != option.takes.end())
        return false;
    return true;
  }
  void search(std::size_t root, double score) {
    if (root == options_.size()) {
      if (score > best_.score + 1e-9) best_ = Choice{chosen_, score};
      return;
    }
    for (std::size_t k = 0; k < options_[root].size() && trials_ < MOST_TRIALS; ++k) {
      const Option& option = options_[root][k];
      if (score + option.score + bound_[root + 1] <= best_.score + 1e-9) break;  // options are best first
      ++trials_;
      if (std::any_of(option.takes.begin(), option.takes.end(), [&](int c) { return taken_[c]; }) || !allowed(root, option))
        continue;
      for (const int c : option.takes) taken_[c] = true;
      chosen_[root] = k;
      search(root + 1, score + option.score);
      for (const int c : option.takes) taken_[c] = false;
    }
  }

  const std::vector<std::vector<Option>>& options_;
  std::vector<bool> taken_;
  std::vector<std::size_t> chosen_;
  std::vector<double> bound_;
  std::vector<std::pair<int, int>> banned_;  // (root or -1 for every root, contest)
  Choice best_;
  long trials_ = 0;
};

// The best choice of a crowd in which every contested peak that a root takes is clearly that
// root's: a peak that another root, or none, explains about as well goes to none, as an
// ambiguous one.
std::vector<std::size_t> clear_choice(const std::vector<std::vector<Option>>& options, std::size_t contests) {
  CrowdSearch search(options, contests);
  CrowdSearch::Choice best = search.best();
  for (bool doubtful = true; doubtful;) {
    doubtful = false;
    for (std::size_t root = 0; root < options.size() && !doubtful; ++root)
      for (const int contest : options[root][best.option[root]].takes) {
        search.ban(root, contest);
        const CrowdSearch::Choice other = search.best();
        search.lift_last_ban();
        if (other.score > best.score - CLEAR_CHOICE) {
          search.ban(contest);
          best = search.best();
          doubtful = true;
          break;
        }
      }
  }
  return best.option;
}

// The signals of one crowded root: its own HNCACB and CBCA(CO)NH carbons and those it is offered,
// every offered one with a bit of its own.
Labeller crowded_labeller(const std::vector<Carbon>& own, const std::vector<Carbon>& offered, double window,
                          const Neighbours* neighbours, std::vector<int>& contest_of_bit) {
  const std::vector<Carbon> all = joined(own, offered);
  std::array<std::vector<Signal>, 2> signals = {signals_of(of_experiment(all, Experiment::hncacb)),
                                                signals_of(of_experiment(all, Experiment::cbcaconh))};
  for (auto& list : signals)
    for (Signal& s : list) {
      if (s.peak.contest < 0 || contest_of_bit.size() >= MOST_CONTESTED_PER_ROOT) continue;
      s.bit = static_cast<int>(contest_of_bit.size());
      contest_of_bit.push_back(s.peak.contest);
    }
  for (auto& list : signals)  // beyond the bits of a claim: not offered after all
    list.erase(std::remove_if(list.begin(), list.end(), [](const Signal& s) { return s.peak.contest >= 0 && s.bit < 0; }),
               list.end());
  return Labeller(std::move(signals[0]), std::move(signals[1]), window, MOST_SIGNALS_CROWDED, LOG_UNCLAIMED, neighbours);
}

// Labels the roots of every crowd together: each contested peak goes to at most one slot of one
// root, and the sum of the roots' labelling scores (with every contested peak's H/N likelihood at
// the root that takes it, and a noise peak's cost for one that none takes) is the greatest.
void name_crowds(const std::vector<SpectrumInput>& spectra, const Attachment& attachment, const Crowds& crowds,
                 double window, Neighbours* neighbours, Grouping& grouping) {
  for (const std::vector<int>& crowd : crowds.crowds) {
    std::vector<Labeller> labellers;
    std::vector<std::vector<Option>> options;
    for (const int root : crowd) {
      std::vector<int> contest_of_bit;
      if (neighbours) neighbours->self = root;
      labellers.push_back(crowded_labeller(attachment.carbons[root], crowds.offered[root], window, neighbours, contest_of_bit));
      options.push_back(options_of(labellers.back(), contest_of_bit));
    }
    const std::vector<std::size_t> chosen = clear_choice(options, crowds.contested.size());
    for (std::size_t k = 0; k < crowd.size(); ++k) {
      const int root = crowd[k];
      SpinSystem& system = grouping.systems[root];
      SlotFiller filler(system, spectra);
      name_labelled(labellers[k], options[k][chosen[k]].labelling, filler);
      name_carbonyl(attachment.carbons[root], window, filler);
      for (const Carbon& c : attachment.carbons[root])
        if (!filler.is_named(c)) grouping.roles[c.ref.list][c.ref.peak] = Role::ambiguous;
      for (const Carbon& c : crowds.offered[root])
        if (filler.is_named(c)) {
          grouping.roles[c.ref.list][c.ref.peak] = Role::attached;
          grouping.system_of_peak[c.ref.list][c.ref.peak] = root;
        }
      settle_system(system, spectra);
    }
  }
}

// True when the roots' carbons are labelled from a signed HNCACB and a CBCA(CO)NH alone.
bool labelled_lists(const std::vector<SpectrumInput>& spectra) {
  bool hncacb = false, cbcaconh = false;
  for (const SpectrumInput& s : spectra) {
    if (s.experiment == Experiment::hnca || s.experiment == Experiment::hncoca) return false;
    hncacb = hncacb || (s.experiment == Experiment::hncacb && ca_sign_of(s).has_value());
    cbcaconh = cbcaconh || s.experiment == Experiment::cbcaconh;
  }
  return hncacb && cbcaconh;
}

bool has_sequential_list(const std::vector<SpectrumInput>& spectra) {
  return std::any_of(spectra.begin(), spectra.end(), [](const SpectrumInput& s) {
    return s.experiment == Experiment::cbcaconh || s.experiment == Experiment::hncoca;
  });
}

Neighbours neighbours_of(const Grouping& grouping) {
  std::vector<CarbonPair> own, previous;
  for (const SpinSystem& system : grouping.systems) {
    own.push_back({system.shift[CA], system.shift[CB]});
    previous.push_back({system.shift[CA_PREVIOUS], system.shift[CB_PREVIOUS]});
  }
  return {PairIndex(std::move(own)), PairIndex(std::move(previous)), -1};
}

// The systems' carbons forgotten, and their peaks attached again, for a second naming.
void renew_for_naming(const std::vector<std::vector<Carbon>>& carbons, Grouping& grouping) {
  for (std::size_t s = 0; s < grouping.systems.size(); ++s) {
    SpinSystem renewed;
    renewed.h = grouping.systems[s].h, renewed.n = grouping.systems[s].n, renewed.roots = grouping.systems[s].roots;
    grouping.systems[s] = renewed;
    for (const Carbon& c : carbons[s]) grouping.roles[c.ref.list][c.ref.peak] = Role::attached;
  }
}

// The roots of side-chain NH2 pairs. Both protons of an NH2 show the carbons of one residue, so
// two roots that both hold LEAST_BACKBONE_CARBONS 3D carbons and share none within PARTNER_C are
// two backbone amides.
std::vector<bool> shown_sidechain_roots(const std::vector<SpectrumInput>& spectra, Grouping& grouping, const Windows& windows) {
  const std::vector<std::vector<Carbon>> carbons =
      attach_peaks(spectra, grouping, std::vector<bool>(grouping.systems.size(), false), windows).carbons;
  detach_3d_peaks(spectra, grouping);
  const auto shares_a_carbon = [&](int low, int high) {
    return std::any_of(carbons[low].begin(), carbons[low].end(), [&](const Carbon& c) {
      return std::any_of(carbons[high].begin(), carbons[high].end(),
                         [&](const Carbon& d) { return std::abs(c.shift - d.shift) <= PARTNER_C; });
    });
  };
  return sidechain_roots(grouping.systems, [&](int low, int high) {
    return std::min(carbons[low].size(), carbons[high].size()) < LEAST_BACKBONE_CARBONS || shares_a_carbon(low, high);
  });
}

// Side chains leave the set; the remaining systems keep their order and are renumbered.
void leave_out_sidechains(const std::vector<bool>& sidechain, Grouping& grouping) {
  std::vector<int> new_number(grouping.systems.size(), -1);
  std::vector<SpinSystem> kept;
  for (std::size_t s = 0; s < grouping.systems.size(); ++s) {
    if (sidechain[s]) continue;
    new_number[s] = static_cast<int>(kept.size());
    kept.push_back(grouping.systems[s]);
    grouping.glycines += kept.back().glycine ? 1 : 0;
  }
  grouping.sidechain_pairs = static_cast<int>(std::count(sidechain.begin(), sidechain.end(), true)) / 2;
  grouping.systems = std::move(kept);
  for (auto& list : grouping.system_of_peak)
    for (int& s : list) s = s < 0 ? -1 : new_number[s];
}

}  // namespace

Grouping group_spin_systems(const std::vector<SpectrumInput>& spectra, const GroupingOptions& options) {
  check_lists(spectra);
  const Windows windows = windows_of(options);
  Grouping grouping = rooted(spectra);
  std::vector<bool> sidechain = shown_sidechain_roots(spectra, grouping, windows);
  Attachment attachment = attach_peaks(spectra, grouping, sidechain, windows);
  check_every_list_attached(spectra, grouping);
  if (add_roots_of_unattached_peaks(spectra, grouping)) {
    sidechain = shown_sidechain_roots(spectra, grouping, windows);
    attachment = attach_peaks(spectra, grouping, sidechain, windows);
  }
  for (int pass = 0; pass < REFINING_PASSES; ++pass)
    attachment = attach_to_refined_roots(spectra, grouping, sidechain, windows, attachment.carbons);
  const Crowds crowds = labelled_lists(spectra) ? crowds_of(attachment, grouping) : Crowds{};
  const std::vector<std::vector<Carbon>>& carbons = attachment.carbons;
  name_carbons(spectra, carbons, sidechain, windows.c, nullptr, grouping, crowds.crowded);
  name_crowds(spectra, attachment, crowds, windows.c, nullptr, grouping);
  for (int pass = 0; pass < NEIGHBOUR_PASSES && labelled_lists(spectra); ++pass) {
    Neighbours neighbours = neighbours_of(grouping);
    renew_for_naming(carbons, grouping);
    for (const PeakRef& ref : crowds.contested)
      grouping.roles[ref.list][ref.peak] = Role::ambiguous, grouping.system_of_peak[ref.list][ref.peak] = -1;
    name_carbons(spectra, carbons, sidechain, windows.c, &neighbours, grouping, crowds.crowded);
    name_crowds(spectra, attachment, crowds, windows.c, &neighbours, grouping);
  }
  for (int pass = 0; pass < NEIGHBOUR_PASSES && !has_sequential_list(spectra); ++pass) {
    Neighbours neighbours = neighbours_of(grouping);
    renew_for_naming(carbons, grouping);
    name_carbons(spectra, carbons, sidechain, windows.c, &neighbours, grouping, {});
  }
  leave_out_sidechains(sidechain, grouping);
  measure_spreads(spectra, grouping);
  grouping.tolerance = {options.tolerance_h.value_or(2 * grouping.spread[0].sd),
                        options.tolerance_n.value_or(2 * grouping.spread[1].sd),
                        options.tolerance_c.value_or(2 * grouping.spread[2].sd)};
  return grouping;
}

namespace {

double column_median(const formats::PeakList& list, std::size_t dimension) {
  std::vector<double> values;
  for (const formats::Peak& peak : list.peaks)
    if (dimension < peak.position.size()) values.push_back(peak.position[dimension]);
  return median(values);
}

}  // namespace

Axes detect_axes(const formats::PeakList& list, Experiment experiment) {
  const std::size_t wanted = has_carbon(experiment) ? 3 : 2;
  const std::string where = list.file + " (" + canonical_name(experiment) + ")";
  if (list.dimensions.size() != wanted)
    throw std::runtime_error(where + ": the list has " + std::to_string(list.dimensions.size()) + " dimensions, a " +
                             canonical_name(experiment) + " list has " + std::to_string(wanted) +
                             "; check the experiment named for the file");
  std::array<int, 3> found = {-1, -1, -1};  // H, N, C
  const auto place = [&](int nucleus, int d) {
    if (found[nucleus] >= 0) return false;
    found[nucleus] = d;
    return true;
  };
  bool from_file = true;
  for (std::size_t d = 0; d < wanted && from_file; ++d) {
    const formats::Nucleus nucleus = list.dimensions[d].nucleus;
    const int k = nucleus == formats::Nucleus::H ? 0 : nucleus == formats::Nucleus::N ? 1 : nucleus == formats::Nucleus::C ? 2 : -1;
    from_file = k >= 0 && place(k, static_cast<int>(d));
  }
  if (!from_file) {
    found = {-1, -1, -1};
    for (std::size_t d = 0; d < wanted; ++d) {
      const double m = column_median(list, d);
      const int k = m < 15.0 ? 0 : (m >= 95.0 && m <= 140.0) ? 1 : 2;
      if (!place(k, static_cast<int>(d))) break;
    }
  }
  if (found[0] < 0 || found[1] < 0 || (wanted == 3 && found[2] < 0))
    throw std::runtime_error(where + ": cannot tell which dimension holds H, N and C from the file or the shift "
                             "ranges; give them with --axes EXP=H,N,C (for example --axes " +
                             canonical_name(experiment) + "=H,C,N for the order w1 H, w2 C, w3 N)");
  return {found[0], found[1], found[2]};
}

}  // namespace orvelle::spin_systems
