#pragma once
// One entry to every single-spectrum peak-list reader: the format named by the user or told from
// the file's extension and first line.

#include <string>

#include "formats/peak_list.hpp"

namespace orvelle::formats {

// The formats `read_peak_list` accepts, as the user names them.
inline constexpr const char* PEAK_LIST_FORMATS = "auto, sparky, xeasy, nmrpipe";

// The list in `path` read as `format` (one of PEAK_LIST_FORMATS). `auto` goes by the extension
// (`.list` Sparky, `.peaks` XEASY, `.tab` NMRPipe), else by the first line (`Assignment`,
// `# Number of dimensions`, `VARS`/`DATA`/`REMARK`). `prot_path` is the `.prot` file of an XEASY
// list that gives atom numbers. Throws ReadError for an unknown format or one it cannot tell.
PeakList read_peak_list(const std::string& path, const std::string& format = "auto", const std::string& prot_path = "");

}  // namespace orvelle::formats
