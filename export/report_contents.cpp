/*
 * Gathers the consensus, the tables, the column names and the optional spin systems into one plain
 * structure for drawing. report_contents walks the residues in consensus order: strip_of collects
 * a residue's shifts, then link_to_previous compares them with the entry appended just before, so
 * the shifts have to be filled before the link is judged. The same walk marks the table rows it
 * meets, and a second pass lists the rows left unmarked. Tables and rows count from 1 in the
 * lookups, and row 0 stands for an empty placement.
 */
#include "export/report_contents.hpp"

#include <cmath>
#include <map>

#include "common/text.hpp"

namespace orvelle::exporting {

namespace {

ConfidenceClass report_class(consensus::Confidence confidence) {
  switch (confidence) {
    case consensus::Confidence::high: return ConfidenceClass::high;
    case consensus::Confidence::medium: return ConfidenceClass::medium;
    case consensus::Confidence::low: return ConfidenceClass::low;
    case consensus::Confidence::none: break;
  }
  // The class none leaves the switch by its break, so it shares this return with a value outside
  // the enum.
  return ConfidenceClass::none;
}

// The strip shifts of a residue from the rows placed there, by their columns' atoms.
StripShifts strip_of(const consensus::ResidueConsensus& residue, const InputSet& set,
                     const std::vector<std::vector<std::string>>& columns) {
  StripShifts strip;
  for (std::size_t t = 0; t < residue.tables.size(); ++t) {
    const int row = residue.tables[t].peak;
    if (row == 0) continue;
    const SPECTRUM_TABLE& table = set.tables(static_cast<int>(t) + 1);
    for (int c = 1; c <= table.n_columns && static_cast<std::size_t>(c) <= columns[t].size(); ++c) {
      const double value = table.shift(row, c);
      // A value at or above ABSENT_SHIFT counts as no shift. The slot then stays NaN, so a later
      // table can still fill it.
      if (value >= ABSENT_SHIFT) continue;
      const std::string& atom = columns[t][static_cast<std::size_t>(c - 1)];
      double* slot = atom == "H" ? &strip.h : atom == "N" ? &strip.n : atom == "CA" ? &strip.ca : atom == "CB" ? &strip.cb
                     : atom == "CA-1" ? &strip.ca_prev : atom == "CB-1" ? &strip.cb_prev : nullptr;
      // The first value found for an atom wins: a CA of 58.1 from table 1 stays when table 2 gives
      // 58.3.
      if (slot != nullptr && std::isnan(*slot)) *slot = value;
    }
  }
  return strip;
}

// Whether a residue's i-1 carbons repeat the previous residue's own, within 0.4 ppm.
void link_to_previous(ReportResidue& residue, const ReportResidue& previous) {
  bool known = false, ok = true;
  for (auto [mine, theirs] : {std::pair{residue.shifts.ca_prev, previous.shifts.ca},
                              std::pair{residue.shifts.cb_prev, previous.shifts.cb}}) {
    // A carbon missing on either side is passed over. CA 58.1 against 58.4 with no CB gives known
    // and ok; a CB of 30.0 against 30.5 beside it makes the link known but not ok.
    if (std::isnan(mine) || std::isnan(theirs)) continue;
    known = true;
    ok = ok && std::fabs(mine - theirs) <= 0.4;
  }
  residue.link_to_previous_known = known;
  residue.link_to_previous_ok = known && ok;
}

}  // namespace

ReportData report_contents(const std::string& title, const consensus::Consensus& consensus, const InputSet& set,
                           const std::vector<std::vector<std::string>>& columns,
                           const spin_systems::SpinSystemFile* spin_systems) {
  ReportData report;
  report.title = title;
  report.sources = consensus.sources;
  report.high_threshold = consensus.thresholds.high;
  report.medium_threshold = consensus.thresholds.medium;
  std::map<std::pair<int, int>, int> system_of_row;
  if (spin_systems != nullptr) {
    for (const auto& r : spin_systems->rows) system_of_row[{r.table, r.row}] = r.system;
  }
  std::vector<std::vector<bool>> placed;
  // One flag more than there are rows lets a row number index directly. Flag 0 takes the marks of
  // empty placements and is not read below.
  for (const SPECTRUM_TABLE& table : set.tables) placed.emplace_back(static_cast<std::size_t>(table.n_peaks) + 1, false);
  for (const auto& residue : consensus.residues) {
    ReportResidue r;
    r.number = residue.number;
    r.code = residue.code;
    r.share = residue.share;
    r.probability = residue.probability;
    r.stretch = residue.fragment;
    r.confidence = report_class(residue.confidence);
    r.shifts = strip_of(residue, set, columns);
    for (std::size_t t = 0; t < residue.tables.size(); ++t) {
      const int row = residue.tables[t].peak;
      placed[t][static_cast<std::size_t>(row)] = true;
      // The first table whose row has a spin system decides. A row without one reads as 0, so the
      // next table gets its turn. The lookup adds that zero to the map, but for a row just marked
      // as placed, which the pass over unplaced rows skips.
      if (r.spin_system == 0 && row != 0) r.spin_system = system_of_row[{static_cast<int>(t) + 1, row}];
      for (const auto& a : residue.tables[t].alternatives) {
        std::string what = std::string("T").append(std::to_string(t + 1));
        what += a.peak == 0 ? std::string(" empty") : std::string(" P").append(std::to_string(a.peak));
        r.alternatives.push_back({what, a.share});
      }
    }
    if (!report.residues.empty()) link_to_previous(r, report.residues.back());
    report.residues.push_back(r);
  }
  for (std::size_t t = 0; t < placed.size(); ++t) {
    for (std::size_t p = 1; p < placed[t].size(); ++p) {
      if (placed[t][p]) continue;
      std::string what = "table " + std::to_string(t + 1) + " row " + std::to_string(p);
      // With find, a row outside the spin systems keeps its plain name, `table 1 row 7`; a row of
      // system 12 becomes `S12 (table 1 row 7)`.
      const auto system = system_of_row.find({static_cast<int>(t) + 1, static_cast<int>(p)});
      if (system != system_of_row.end()) {
        what = std::string("S").append(std::to_string(system->second)).append(" (").append(what).append(")");
      }
      const SPECTRUM_TABLE& table = set.tables(static_cast<int>(t) + 1);
      report.unassigned.push_back({what, std::string("label ").append(trim_blanks(table.peak_label(static_cast<int>(p))))});
    }
  }
  return report;
}


}  // namespace orvelle::exporting
