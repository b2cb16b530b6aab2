/*
 * Formats the outcome of a grouping as plain text: one function gives the counts, scatter and
 * tables, the other lists the single systems and peaks behind them. Both only read their arguments
 * and build a string line by line. They rely on the grouping being parallel to the spectra:
 * roles[l][p] is the role of peak p in list l, and offsets[l] belongs to the same list.
 */
#include "prepare/summary.hpp"

#include <algorithm>
#include <cstdio>

namespace orvelle::prepare {
namespace {

using spin_systems::Role;

// Text beyond 511 characters is cut; the newline is added after the buffer, so even a cut line
// ends properly. The values go through C varargs, so their types must match the format: strings as
// c_str(), sizes with %zu.
std::string line(const char* format, auto... values) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return std::string(buffer) + "\n";
}

int count_roles(const std::vector<Role>& roles, Role role) {
  return static_cast<int>(std::count(roles.begin(), roles.end(), role));
}

// Compares the status text exactly, so the words passed by report_text must match those that
// SpinSystem::status returns, or the count is 0.
int count_status(const spin_systems::Grouping& grouping, const std::string& status) {
  return static_cast<int>(std::count_if(grouping.systems.begin(), grouping.systems.end(),
                                        [&](const spin_systems::SpinSystem& s) { return s.status() == status; }));
}

// The wording tells a measured scatter from an assumed one, since with too few differences the sd
// does not come from these spectra.
std::string spread_line(const char* nucleus, const spin_systems::Spread& spread, double tolerance) {
  return line("  %-2s scatter %.4f ppm (%s from %d differences), tolerance %.4f ppm", nucleus, spread.sd,
              spread.measured ? "measured" : "too few to measure, assumed", spread.differences, tolerance);
}

}  // namespace

std::string report_text(const std::vector<spin_systems::SpectrumInput>& spectra, const spin_systems::Grouping& grouping,
                        const InputSet& set) {
  std::string text = "Peak lists\n";
  // Sums over all lists, for the line below the spin systems.
  int unattached = 0, ambiguous = 0;
  for (std::size_t l = 0; l < spectra.size(); ++l) {
    const auto& roles = grouping.roles[l];
    // Kept in a variable because the format call needs a pointer to text that is still alive.
    const std::string name = canonical_name(spectra[l].experiment);
    text += line("  %-9s %5zu peaks read from %s: %d root, %d attached, %d side chain, %d unattached, %d ambiguous; "
                 "offset H %+.3f N %+.3f ppm",
                 name.c_str(), roles.size(), spectra[l].list.file.c_str(), count_roles(roles, Role::root),
                 count_roles(roles, Role::attached), count_roles(roles, Role::sidechain), count_roles(roles, Role::unattached),
                 count_roles(roles, Role::ambiguous), grouping.offsets[l][0], grouping.offsets[l][1]);
    unattached += count_roles(roles, Role::unattached);
    ambiguous += count_roles(roles, Role::ambiguous);
  }
  text += "Spin systems\n";
  text += line("  %zu roots: %d complete, %d partial, %d ambiguous; %d glycines", grouping.systems.size(),
               count_status(grouping, "complete"), count_status(grouping, "partial"), count_status(grouping, "ambiguous"),
               grouping.glycines);
  text += line("  %d side-chain NH2 pairs left out; %d peaks attached to no root; %d peaks ambiguous", grouping.sidechain_pairs,
               unattached, ambiguous);
  // Left out when nothing was pre-assigned, so a run without kept assignments shows no zero line.
  if (set.preassigned_systems > 0) text += line("  %d spin systems pre-assigned from the lists' assignments", set.preassigned_systems);
  text += "Scatter of one shift between spectra (standard deviation) and tolerance written (2 sd unless given)\n";
  // The spreads are indexed 0 for H, 1 for N and 2 for C.
  text += spread_line("H", grouping.spread[0], grouping.tolerance.h);
  text += spread_line("N", grouping.spread[1], grouping.tolerance.n);
  text += spread_line("C", grouping.spread[2], grouping.tolerance.c);
  text += "Tables\n";
  for (const Table& table : set.tables) text += line("  %-24s %4zu rows", table.file.c_str(), table.rows.size());
  return text;
}

std::string listing_text(const std::vector<spin_systems::SpectrumInput>& spectra, const spin_systems::Grouping& grouping) {
  std::string text = "\nAmbiguous spin systems (3D peaks that could not all be told apart)\n";
  // Systems are numbered from 1 in the text, so index 0 appears as system 1.
  for (std::size_t s = 0; s < grouping.systems.size(); ++s)
    if (grouping.systems[s].ambiguous)
      text += line("  system %zu at H %.3f N %.3f", s + 1, grouping.systems[s].h, grouping.systems[s].n);
  // Root and attached peaks are missing here because they were used; the roles listed are those
  // that leave a peak out. A new role of that kind needs an entry, or its peaks go unlisted.
  const std::pair<Role, const char*> kinds[] = {{Role::sidechain, "Side-chain NH2 peaks left out"},
                                                {Role::unattached, "Peaks attached to no root"},
                                                {Role::ambiguous, "Ambiguous peaks (fit two roots, or one carbon too many at a root)"}};
  // One pass over all peaks for each role groups the output by reason, and within a reason by list
  // and then by the peaks' order in it. The heading is written even if no peak follows.
  for (const auto& [role, heading] : kinds) {
    text += std::string("\n") + heading + "\n";
    for (std::size_t l = 0; l < spectra.size(); ++l)
      for (std::size_t p = 0; p < grouping.roles[l].size(); ++p) {
        if (grouping.roles[l][p] != role) continue;
        const formats::Peak& peak = spectra[l].list.peaks[p];
        std::string position;
        // Goes over however many coordinates the peak has, so 2D and 3D lists share this code.
        // Positions stay in the dimension order of the list, not in H, N, C order.
        for (const double x : peak.position) {
          char value[32];
          std::snprintf(value, sizeof value, " %.3f", x);
          position += value;
        }
        // An empty id is shown as a dot so that the column is never blank.
        text += line("  %s line %d id %s:%s", spectra[l].list.file.c_str(), peak.line, peak.id.empty() ? "." : peak.id.c_str(),
                     position.c_str());
      }
  }
  return text;
}

}  // namespace orvelle::prepare
