#pragma once
// Reader of NMRPipe peak tables (`.tab`, as written by the peak picker).

#include <string>

#include "formats/peak_list.hpp"

namespace orvelle::formats {

// The peaks of the table in `path`. `VARS` names the columns; the ppm columns are X_PPM, Y_PPM,
// Z_PPM, A_PPM (as many as the table has, in that order); HEIGHT, VOL, INDEX and ASS are read
// where present (ASS `*`, `None` or the table's NULLSTRING is no assignment, else a label such as
// `Q2HN-N`). `DATA X_AXIS 1H ...` lines give the nucleus of their axis. Other DATA lines, REMARK
// and FORMAT lines, and the other columns are ignored.
PeakList read_nmrpipe_table(const std::string& path);

}  // namespace orvelle::formats
