/*
 * Writes each peak whose name carries a residue number into that residue's cell in every
 * individual of the group. It sets the matrices directly and leaves counts and hashes alone, so
 * those have to be worked out after it.
 */
#include "model/preassigned_peaks.hpp"

#include <ostream>
#include <string>

#include "common/console_line.hpp"
#include "input/candidates.hpp"

namespace orvelle {

bool APPLY_PREASSIGNED_PEAKS(int n_residues, Array<SPECTRUM_TABLE>& tables, Array<ASSIGNMENT>& group,
                             int group_size, std::ostream& out, Stop& stop) {
  for (int k = 1; k <= tables.size(); ++k) {
    SPECTRUM_TABLE& table = tables(k);
    for (int p = 1; p <= table.n_peaks; ++p) {
      if (table.peak_name(p).find_first_of("0123456789") == std::string::npos) continue;
      const int r = preassigned_residue(table.peak_name(p));
      if (r < 1 || r > n_residues) {
        return stop_with_error(stop, "peak " + std::to_string(p) + " of table " + std::to_string(k) +
                                         " is pre-assigned to residue " + std::to_string(r) + ", outside 1 to " +
                                         std::to_string(n_residues));
      }
      // No real number of candidates is negative, so -1 sets a pre-assigned residue apart.
      table.n_candidates(r) = -1;
      write_line(out, ConsoleLine().text("assigned peaks:"));
      write_line(out, ConsoleLine().text("table: ").integer(k).text(" residue: ").integer(r).text(" peaks: ").integer(p));
      // When two peaks of a table name one residue, the higher-numbered one stays.
      for (int g = 1; g <= group_size; ++g) group(g).peaks(r, k) = p;
    }
  }
  return true;
}

}  // namespace orvelle
