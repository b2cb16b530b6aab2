/*
 * Checks read_peak_list, which picks the reader for a peak-list file, either from the format it is
 * told or by itself under "auto". The first suite looks at the format recorded in the resulting
 * list and makes sure it holds peaks. The second covers a format name it does not know and files
 * for which no reader fits, and checks that the message helps the user on.
 */
#include "formats/peak_list_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "formats/read_error.hpp"

namespace orvelle::formats {
namespace {

const std::string DATA = ORVELLE_TEST_DATA_DIR "/formats/data/";
const std::string SHARED = ORVELLE_TEST_DATA_DIR "/../../shared/data/formats/";

// format is what the caller asks for, read_as the reader that must have done the work; they differ
// under "auto".
struct FormatCase {
  std::string path;
  std::string format;
  std::string read_as;
};

class PeakListFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PeakListFormat, ReadsWithTheNamedOrToldReader) {
  const FormatCase& c = GetParam();
  // The shift file is passed in each case, whatever the format, so the test needs no branch for
  // XEASY.
  const PeakList list = read_peak_list(c.path, c.format, SHARED + "xeasy_basic.prot");
  EXPECT_EQ(list.format, c.read_as) << c.path;
  EXPECT_FALSE(list.peaks.empty());
}

// The three .txt files must come out as three different formats, so the extension alone cannot
// settle the choice. The last two cases name the reader outright, one of them for a list without a
// header.
INSTANTIATE_TEST_SUITE_P(Files, PeakListFormat,
                         ::testing::Values(FormatCase{SHARED + "sparky_manual.list", "auto", "sparky"},
                                           FormatCase{SHARED + "xeasy_basic.peaks", "auto", "xeasy"},
                                           FormatCase{SHARED + "nmrpipe_gb3_hsqc.tab", "auto", "nmrpipe"},
                                           FormatCase{DATA + "sparky_saved.txt", "auto", "sparky"},
                                           FormatCase{DATA + "pipe_table.txt", "auto", "nmrpipe"},
                                           FormatCase{DATA + "xeasy_saved.txt", "auto", "xeasy"},
                                           FormatCase{DATA + "sparky_no_header.list", "sparky", "sparky"},
                                           FormatCase{DATA + "pipe_table.txt", "nmrpipe", "nmrpipe"}));

struct FormatErrorCase {
  std::string path;
  std::string format;
  std::string message_part;
};

class PeakListFormatError : public ::testing::TestWithParam<FormatErrorCase> {};

TEST_P(PeakListFormatError, SaysWhatToName) {
  try {
    // Called without the shift file, as these cases must fail without it.
    read_peak_list(GetParam().path, GetParam().format);
    FAIL() << GetParam().path;
  } catch (const ReadError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message_part), std::string::npos) << error.what();
  }
}

// An unknown name is answered with the accepted ones, and a NEF project is recognised as such
// instead of being reported as unclear.
INSTANTIATE_TEST_SUITE_P(
    Files, PeakListFormatError,
    ::testing::Values(FormatErrorCase{SHARED + "sparky_manual.list", "ccpn",
                                      "unknown peak-list format \"ccpn\"; accepted: auto, sparky, xeasy, nmrpipe"},
                      FormatErrorCase{DATA + "plain.txt", "auto", "plain.txt: cannot tell the peak-list format"},
                      FormatErrorCase{SHARED + "sec5_ccpn.nef", "auto", "is a NEF project"}));

}  // namespace
}  // namespace orvelle::formats
