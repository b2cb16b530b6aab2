#pragma once
// The likelihood objective: how probable the assignment's shift matches and residue types are,
// in natural-log units, as a sum of terms each of which depends on one cell or on the two cells
// of one connection row, so that a cell change is scored from its partners alone.
//
// Every peak of a table is either the peak of one cell or a noise peak, and every cell that can
// hold a peak is either observed (with the table's observed share o) or missing; the value is the
// log of the odds of the assignment against one in which every peak is noise and every cell
// missing. A cell can hold a peak when some peak is a candidate there (never a proline's amide
// tables) and every nucleus the table's rows give it belongs to a residue of the sequence (never
// the i-1 peaks of residue 1).
//
// For every connection row and every pair of partner cells the row joins (the two cells whose
// columns measure the same nucleus):
//  - both hold a peak: log[(1 - e) N(d; 0, s^2) / sqrt(m(x_a) m(x_b)) + e], d = x_a - x_b the
//    shift difference, s^2 the sum of the squared half tolerances, m the density of the row's
//    nucleus (a kernel density over the shifts of both columns), e = OUTLIER_SHARE (one outlier
//    costs at most -log e): a pair of true partners has the density m(x) N(d; 0, s^2), two
//    unrelated shifts m(x_a) m(x_b), so that agreeing where shifts crowd earns less than agreeing
//    where they are rare;
//  - one holds a peak, the other is empty: nothing (a shift without a partner is as probable
//    from a real peak as from a noise peak; the empty cell pays through the term below);
//  - the nucleus belongs to a residue outside the sequence: log e for each placed peak that
//    claims a shift for it; a partner cell outside the sequence costs nothing.
// Where the rows tie k >= 3 columns of different tables to one nucleus, every two of them are
// compared, the rows given and the pairs they imply, each term weighted 2/k.
// For every placed peak in a cell that can hold one: log[o / ((1 - o) n)], n the expected number
// of noise peaks of the table, and, when its table measures the residue's own CA or CB, the type
// weight times the log of the density of its CA and CB for the residue's type against the density
// of a noise peak's, whose CA and CB come from unrelated residues (one Gaussian per type and
// nucleus; see residue_type_terms). A peak placed in a cell that cannot hold one
// gets only the type term (and the outside terms).
// A table whose CA or CB column a row joins to the own CA or CB of another table's cell at another
// residue (a sequential table's CA and CB of residue i-1) measures that residue's type too: while
// the partner cell is empty (its peak missing, or a proline's), its peak gets the type term of
// that residue from its own CA and CB; while the partner holds a peak, the partner's type term and
// the match terms already speak for the shifts.
// A shift above ABSENT_SHIFT takes no part: a row whose shift is absent in either peak adds
// nothing for that pair.
//
// Every term is rounded once to a whole number of LIKELIHOOD_UNIT, so that a value kept change by
// change equals the value computed in one pass, exactly.

#include <array>
#include <string>
#include <vector>

#include "anneal/shift_statistics.hpp"
#include "common/array.hpp"
#include "common/matrix.hpp"
#include "input/connection_table.hpp"
#include "input/spectrum_table.hpp"

namespace orvelle {

// The outlier share e of the match terms: a pair of shifts however far apart costs at most -log e.
inline constexpr double OUTLIER_SHARE = 0.002;
// The share of a uniform choice mixed into the residue-type term: shifts no type explains.
inline constexpr double TYPE_OUTLIER_SHARE = 0.05;
// The bounds of an estimated observed share, the smallest expected number of noise peaks, and
// the share of true partners whose shifts lie within the tolerance window of one row when a
// tolerance is two standard deviations (the window of the estimate).
inline constexpr double MIN_OBSERVED_SHARE = 0.5;
inline constexpr double MAX_OBSERVED_SHARE = 0.99;
inline constexpr double MIN_NOISE_PEAKS = 0.5;
inline constexpr double WINDOW_SHARE = 0.9545;
inline constexpr double LIKELIHOOD_UNIT = 1e-6;

// The chance that a residue other than glycine shows no CB shift in a table that measures it,
// and that a glycine shows one (spread evenly over GLYCINE_CB_RANGE ppm).
inline constexpr double MISSING_CB_SHARE = 0.1;
inline constexpr double GLYCINE_CB_SHARE = 0.01;
inline constexpr double GLYCINE_CB_RANGE = 100.0;

// The smallest s of a shift match, for peaks given tolerances of 0.
inline constexpr double MIN_MATCH_WIDTH = 1e-3;
// The smallest bandwidth of a shift density, for shifts that are all equal.
inline constexpr double MIN_DENSITY_BANDWIDTH = 1e-3;

struct LIKELIHOOD_SETTINGS {
  double type_weight = 1.0;
  double observed_share = 0.0;  // of every table's cells; 0: estimated from the tables
  // Per table (index t - 1): the shift column that holds a CA and the one that holds a CB, 0 for
  // none. Which residue they measure comes from the connection table.
  std::vector<int> ca_column, cb_column;
};

// How often a table's expected peaks are observed and how many of its peaks are noise.
struct PeakOccurrence {
  int expected = 0;          // cells that can hold a peak
  int peaks = 0;
  double observed = 0.0;     // share of the expected peaks that are observed
  double noise = 0.0;        // expected number of noise peaks: peaks - observed * expected, at least MIN_NOISE_PEAKS
  bool estimated = true;     // false: the observed share was given
  double placed_term() const;  // log[observed / ((1 - observed) noise)]
};

// Whether cell (residue, table) can hold a peak (see above).
bool can_hold_peak(const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections, int n_residues,
                   int table, int residue);

// The occurrence of every table (index t - 1). With observed_share 0 the share is estimated from
// the peaks that agree with a peak of another table in every row of a group of at least two rows
// joining the same two cells (their H and N), less the agreements expected by chance (each row's
// window passed independently, at the rate of all the pairs it passes): that count over
// WINDOW_SHARE^rows times the cells where both can hold a peak is the product of the two tables'
// shares, split evenly; a table's share is the geometric mean over its groups, 0.95 without any,
// kept within the bounds above.
std::vector<PeakOccurrence> estimate_peak_occurrence(const Array<SPECTRUM_TABLE>& tables,
                                                     const CONNECTION_TABLE& connections, int n_residues,
                                                     int n_tables, double observed_share);

// One console line: every table's observed share, expected peaks and noise peaks.
std::string occurrence_line(const std::vector<PeakOccurrence>& occurrence);

// A histogram of shift differences made into a density.
struct DIFFERENCE_DENSITY {
  double low = 0.0;
  double width = 1.0;
  std::vector<double> density;  // per bin, per ppm
};

// The density of the differences (a histogram with bins of 2 IQR / cbrt(n), at least a
// thousandth of the range); g(d) is the value of the bin d falls in, the end bins beyond.
DIFFERENCE_DENSITY make_difference_density(std::vector<double> differences);
double density_at(const DIFFERENCE_DENSITY& density, double difference);

// The density of one nucleus's shifts: a Gaussian kernel over them, the bandwidth by Silverman's
// rule (0.9 min(sd, IQR / 1.34) n^-1/5, at least MIN_DENSITY_BANDWIDTH).
struct SHIFT_DENSITY {
  std::vector<double> shifts;  // sorted
  double bandwidth = 1.0;
};

SHIFT_DENSITY make_shift_density(std::vector<double> shifts);
// The density at a shift, per ppm; 1 for a density of no shifts.
double shift_density_at(const SHIFT_DENSITY& density, double shift);

// One connection row with its terms worked out for every peak pair.
struct LIKELIHOOD_ROW {
  int table_a = 0, table_b = 0;
  int offset_a = 0, offset_b = 0;
  Matrix<int> pair;          // (peak of a, peak of b): both cells hold a peak
  Array<int> outside_a, outside_b;  // (peak): the nucleus is of a residue outside the sequence
};

// A row seen from a cell of one of its tables.
struct ROW_SIDE {
  int row = 0;              // index into LIKELIHOOD_MODEL::rows
  bool side_a = true;       // the cell is on the row's a side (else its b side)
  bool same_cell = false;   // a row joining two columns of the same cell
};

// The rows that pair a cell of one table with the same partner cell (one partner table, one
// residue step), their terms for every pair of peaks summed once, so that a cell change is one
// look-up per slot wherever every row of the slot has its nucleus and its partner in the sequence.
struct LIKELIHOOD_SLOT {
  int partner_table = 0;
  int partner_step = 0;          // the partner cell stands at residue + partner_step
  int first = 1, last = 0;       // the residues where the summed terms apply
  int stride = 0;                // peaks of the own table + 1
  std::vector<int> terms;        // at partner peak * stride + own peak; 0 stands for an empty cell
  std::vector<ROW_SIDE> sides;   // the slot's rows, scored one by one outside first..last
};

// The residue-type terms of a table's CA and CB of another residue, for the cells whose partner
// cell (the one measuring that residue's own CA and CB) is empty.
struct LIKELIHOOD_LONE_TYPE {
  int table = 0;          // the table whose peaks measure the other residue
  int partner_table = 0;  // the table that measures that residue's own CA and CB
  int step = 0;           // the residue measured, and the partner cell, stand at residue + step
  Matrix<int> term;       // (peak, residue): the type term of the peak at residue
};

struct LIKELIHOOD_MODEL {
  int n_residues = 0;
  int n_tables = 0;
  std::vector<LIKELIHOOD_ROW> rows;
  Array<std::vector<LIKELIHOOD_SLOT>> slots;      // (table): its rows to partner cells
  Array<std::vector<ROW_SIDE>> same_cell_sides;   // (table): rows joining two columns of one cell
  Array<Matrix<int>> placed;           // (table): (peak, residue) occurrence and residue-type term
  std::vector<PeakOccurrence> occurrence;  // (table - 1)
  std::vector<LIKELIHOOD_LONE_TYPE> lone_types;
};

// Whether column `column` of `table` measures the residue the peak stands at: some connection row
// names it and every row that names it gives it offset 0.
bool measures_own_residue(const CONNECTION_TABLE& connections, int table, int column);

// The share of every residue type (in the order of residue_shift_statistics()) in a sequence;
// even shares for a sequence without any standard type.
using ResidueComposition = std::array<double, N_RESIDUE_TYPES>;
ResidueComposition sequence_composition(const std::string& sequence);

// The residue-type term of a peak for each of the 20 types: log[(1 - e) f_T(CA, CB) / (m(CA) m(CB))
// + e], f_T the density of the shifts for type T, m the density of one shift on its own over the
// residues of the sequence (the composition), e = TYPE_OUTLIER_SHARE. A shift above ABSENT_SHIFT is
// absent, and has_cb false means the table measures no CB. Empty when there is nothing to judge by.
std::vector<double> residue_type_terms(float ca, float cb, bool has_cb, const ResidueComposition& composition);

// The peak pairs the likelihood's rows hold a term for: the connection rows and the rows they imply.
long long likelihood_peak_pairs(const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections);

void BUILD_LIKELIHOOD_MODEL(const Array<SPECTRUM_TABLE>& tables, const CONNECTION_TABLE& connections,
                            const std::string& sequence, int n_residues, int n_tables,
                            const LIKELIHOOD_SETTINGS& settings, LIKELIHOOD_MODEL& model);

// The value of a whole matrix, in LIKELIHOOD_UNIT, computed row by row and cell by cell.
long long LIKELIHOOD_FULL(const LIKELIHOOD_MODEL& model, const Matrix<int>& peaks);

// The change of the value when cell (residue, table) of W goes from old_peak to new_peak; W holds
// old_peak there.
long long LIKELIHOOD_CELL_CHANGE(const LIKELIHOOD_MODEL& model, const Matrix<int>& W, int residue, int table,
                                 int old_peak, int new_peak);

}  // namespace orvelle
