#pragma once
// Hand-made HSQC, HNCACB, CBCA(CO)NH, HNCA and HN(CO)CA lists of a few residues for grouping tests.

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "spin_systems/grouping.hpp"

namespace orvelle::spin_systems::test_lists {

struct Residue {
  double h, n, ca, cb;  // cb 0 for a glycine
};

// Every list's peaks as a residue of `residues` gives them; residue 0 has no i-1 peaks.
struct Simulated {
  std::vector<Residue> residues;
  double noise_h = 0.0, noise_n = 0.0, noise_c = 0.0;
  double offset_h = 0.0, offset_n = 0.0;  // referencing offset of the 3D lists
  bool signed_heights = true;
  unsigned seed = 7;
};

inline formats::PeakList empty_list(const char* name, int dimensions) {
  formats::PeakList list;
  list.file = std::string(name) + ".list";
  list.format = "sparky";
  list.name = name;
  const formats::Nucleus nuclei[] = {formats::Nucleus::H, formats::Nucleus::N, formats::Nucleus::C};
  for (int d = 0; d < dimensions; ++d) list.dimensions.push_back({nuclei[d], ""});
  return list;
}

class ListMaker {
 public:
  explicit ListMaker(const Simulated& s) : s_(s), random_(s.seed) {}
  double noisy(double value, double sd) { return sd > 0 ? value + std::normal_distribution<double>(0.0, sd)(random_) : value; }
  void add(formats::PeakList& list, const Residue& r, double carbon, double height, bool three_d) {
    formats::Peak peak;
    const double shift_h = three_d ? s_.offset_h : 0.0, shift_n = three_d ? s_.offset_n : 0.0;
    peak.position = {noisy(r.h, s_.noise_h) + shift_h, noisy(r.n, s_.noise_n) + shift_n};
    if (three_d) peak.position.push_back(noisy(carbon, s_.noise_c));
    peak.height = s_.signed_heights ? height : std::abs(height);
    peak.line = static_cast<int>(list.peaks.size()) + 2;
    list.peaks.push_back(peak);
  }

 private:
  const Simulated& s_;
  std::mt19937 random_;
};

inline SpectrumInput spectrum(Experiment experiment, formats::PeakList list) {
  SpectrumInput input;
  input.experiment = experiment;
  input.list = std::move(list);
  input.axes = {0, 1, has_carbon(experiment) ? 2 : -1};
  return input;
}

// HSQC, HNCACB (CA positive, CB negative; i at height 10, i-1 at 4) and CBCA(CO)NH.
inline std::vector<SpectrumInput> hncacb_set(const Simulated& s, bool with_hsqc = true, bool with_cbcaconh = true) {
  ListMaker maker(s);
  formats::PeakList hsqc = empty_list("hsqc", 2), hncacb = empty_list("hncacb", 3), cbcaconh = empty_list("cbcaconh", 3);
  for (std::size_t i = 0; i < s.residues.size(); ++i) {
    const Residue& r = s.residues[i];
    maker.add(hsqc, r, 0.0, 100.0, false);
    maker.add(hncacb, r, r.ca, r.cb > 0 ? 10.0 : -10.0, true);  // a glycine CA shows with the CB sign
    if (r.cb > 0) maker.add(hncacb, r, r.cb, -9.0, true);
    if (i == 0) continue;
    const Residue& p = s.residues[i - 1];
    maker.add(hncacb, r, p.ca, p.cb > 0 ? 4.0 : -4.0, true);
    if (p.cb > 0) maker.add(hncacb, r, p.cb, -3.5, true);
    maker.add(cbcaconh, r, p.ca, 6.0, true);
    if (p.cb > 0) maker.add(cbcaconh, r, p.cb, 5.0, true);
  }
  std::vector<SpectrumInput> set;
  if (with_hsqc) set.push_back(spectrum(Experiment::hsqc, hsqc));
  set.push_back(spectrum(Experiment::hncacb, hncacb));
  if (with_cbcaconh) set.push_back(spectrum(Experiment::cbcaconh, cbcaconh));
  return set;
}

// HNCO (C' of i-1) and HN(CA)CO (C' of i at height 10, of i-1 at 4) of residues whose C' is
// 174 + 0.3 x their index, appended to `set`.
inline void add_carbonyl_lists(const Simulated& s, std::vector<SpectrumInput>& set) {
  ListMaker maker(s);
  formats::PeakList hnco = empty_list("hnco", 3), hncaco = empty_list("hncaco", 3);
  const auto carbonyl = [](std::size_t i) { return 174.0 + 0.3 * static_cast<double>(i); };
  for (std::size_t i = 0; i < s.residues.size(); ++i) {
    maker.add(hncaco, s.residues[i], carbonyl(i), 10.0, true);
    if (i == 0) continue;
    maker.add(hnco, s.residues[i], carbonyl(i - 1), 10.0, true);
    maker.add(hncaco, s.residues[i], carbonyl(i - 1), 4.0, true);
  }
  set.push_back(spectrum(Experiment::hnco, hnco));
  set.push_back(spectrum(Experiment::hncaco, hncaco));
}

// Twelve well separated residues: a glycine at 3 and a serine at 6.
inline std::vector<Residue> twelve_residues() {
  std::vector<Residue> residues;
  for (int i = 0; i < 12; ++i) residues.push_back({7.2 + 0.25 * i, 106.0 + 1.7 * i, 52.0 + 0.7 * i, 25.0 + 1.3 * i});
  residues[3].ca = 45.1, residues[3].cb = 0.0;
  residues[6].ca = 58.4, residues[6].cb = 63.9;
  return residues;
}

}  // namespace orvelle::spin_systems::test_lists
