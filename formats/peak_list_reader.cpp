/*
 * Picks the reader for a peak list and hands the path on to it. A format named by the caller is
 * used as it is; only `auto` starts the detection, which tries the extension and opens the file
 * just when that tells nothing.
 */
#include "formats/peak_list_reader.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "formats/file_text.hpp"
#include "formats/nmrpipe.hpp"
#include "formats/read_error.hpp"
#include "formats/sparky_list.hpp"
#include "formats/xeasy.hpp"

namespace orvelle::formats {
namespace {

std::string lower_extension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

std::string format_of_first_line(const std::string& path) {
  const std::string text = read_regular_file(path);
  for (const std::string_view line : split_lines(text)) {
    const auto fields = split_fields(line);
    // Blank lines are skipped, but the first line with content settles the matter: if it fits no
    // format, the loop ends and the error below is thrown.
    if (fields.empty()) continue;
    if (fields[0] == "Assignment") return "sparky";
    if (fields.size() >= 4 && fields[0] == "#" && fields[1] == "Number" && fields[3] == "dimensions") return "xeasy";
    if (fields[0] == "VARS" || fields[0] == "DATA" || fields[0] == "REMARK") return "nmrpipe";
    break;
  }
  throw ReadError(path, 0,
                  std::string("cannot tell the peak-list format from the name or the first line; name it (") +
                      PEAK_LIST_FORMATS + ")");
}

std::string detected_format(const std::string& path) {
  const std::string extension = lower_extension(path);
  if (extension == ".list") return "sparky";
  if (extension == ".peaks") return "xeasy";
  if (extension == ".tab") return "nmrpipe";
  // Refused by name, so that the user is told why instead of getting the general message about an
  // unknown format.
  if (extension == ".nef") {
    throw ReadError(path, 0, "is a NEF project, which holds several spectra; read its spectra from the project");
  }
  return format_of_first_line(path);
}

}  // namespace

PeakList read_peak_list(const std::string& path, const std::string& format, const std::string& prot_path) {
  const std::string chosen = format == "auto" ? detected_format(path) : format;
  if (chosen == "sparky") return read_sparky_list(path);
  // The only reader that takes prot_path; for the other formats it is ignored.
  if (chosen == "xeasy") return read_xeasy_peaks(path, prot_path);
  if (chosen == "nmrpipe") return read_nmrpipe_table(path);
  throw ReadError(path, 0, "unknown peak-list format \"" + format + "\"; accepted: " + PEAK_LIST_FORMATS);
}

}  // namespace orvelle::formats
