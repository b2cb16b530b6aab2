/*
 * Turns a Confidence into line-based text and back: a title with a version, the objective, the
 * sampling settings and the sizes, then one line per entry. The reader takes from the sizes how
 * many entry lines to expect and demands them residue by residue with tables ascending. The writer
 * prints the entries as they are stored, so entries in another order give a text that does not
 * read back. Shares are rounded on writing, so a round trip keeps four decimals only.
 */
#include "anneal/confidence_file.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvelle::anneal {

namespace {

constexpr const char* kTitle = "ORVELLE_CONFIDENCE";
// The reader accepts this number alone, so raising it makes every file written before unreadable.
constexpr int kVersion = 1;
// The leading # makes next_line skip this line. The limits are typed out here and have to follow
// kMaxAlternatives and kMinAlternativeShare by hand.
constexpr const char* kColumnsComment =
    "# residue table best_peak share alternatives: peak:share ... (peak 0 = no peak), best alternatives first, "
    "at most 3, shares of at least 0.01";

// A share of 0.99996 becomes 1.0000, which is still in the range read_entry accepts.
std::string share_text(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", share);
  return text;
}

// Six significant digits, so 1.0 is written as 1 and 0.00001 as 1e-05; fixed decimals could turn a
// small temperature into 0, which read_sampling refuses.
std::string temperature_text(double temperature) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", temperature);
  return text;
}

// Reads a confidence file line by line, reporting the file and line of anything unexpected.
class ConfidenceReader {
 public:
  ConfidenceReader(std::istream& in, const std::string& file_name) : in_(in), file_name_(file_name) {}

  Confidence read() {
    Confidence c;
    read_title();
    read_objective(c);
    read_sampling(c);
    read_sizes(c);
    for (int r = 1; r <= c.n_residues; ++r) {
      for (int t = 1; t <= c.n_tables; ++t) c.entries.push_back(read_entry(r, t));
    }
    // Blank and comment lines may still follow the last entry; a further data line means that the
    // sizes and the entries disagree.
    if (next_line()) fail("the end of the file after " + std::to_string(c.entries.size()) + " entries");
    return c;
  }

 private:
  [[noreturn]] void fail(const std::string& expected) const {
    throw std::runtime_error(file_name_ + ", line " + std::to_string(line_number_) + ": expected " + expected +
                             "; write the file anew with orvelle_anneal");
  }

  // The next line that is neither blank nor a comment; false at the end of the file.
  bool next_line() {
    while (std::getline(in_, line_)) {
      ++line_number_;
      // Counting \r as a blank keeps an empty line with a Windows line end from being taken for
      // data.
      const auto first = line_.find_first_not_of(" \t\r");
      if (first != std::string::npos && line_[first] != '#') return true;
    }
    ++line_number_;
    line_.clear();
    return false;
  }

  std::istringstream fields(const std::string& expected) {
    if (!next_line()) fail(expected + " (the file ends)");
    return std::istringstream(line_);
  }

  // Fails unless nothing but blanks is left in the stream.
  void expect_end(std::istringstream& s, const std::string& expected) const {
    std::string rest;
    if (s >> rest) fail(expected + ", not \"" + rest + "\" after it");
  }

  void read_title() {
    const std::string expected = std::string("\"") + kTitle + " " + std::to_string(kVersion) + "\"";
    std::istringstream s = fields(expected);
    std::string word;
    int version = 0;
    // A version such as 1.5 is read as 1 and leaves .5 in the stream, which expect_end then
    // refuses.
    if (!(s >> word >> version) || word != kTitle || version != kVersion) fail(expected);
    expect_end(s, expected);
  }

  void read_objective(Confidence& c) {
    const std::string expected = "\"objective likelihood calibrated\" or \"objective score uncalibrated\"";
    std::istringstream s = fields(expected);
    std::string word, objective, calibration;
    if (!(s >> word >> objective >> calibration) || word != "objective") fail(expected);
    if (objective == "likelihood" && calibration == "calibrated") {
      c.calibrated = true;
    } else if (objective == "score" && calibration == "uncalibrated") {
      c.calibrated = false;
    } else {
      fail(expected);
    }
    expect_end(s, expected);
  }

  void read_sampling(Confidence& c) {
    const std::string expected = "\"sampling_sweeps N temperature T\" with N at least 1 and T above 0";
    std::istringstream s = fields(expected);
    std::string word1, word2;
    if (!(s >> word1 >> c.sampling_sweeps >> word2 >> c.temperature) || word1 != "sampling_sweeps" ||
        word2 != "temperature" || c.sampling_sweeps < 1 || !(c.temperature > 0.0)) {
      fail(expected);
    }
    expect_end(s, expected);
  }

  void read_sizes(Confidence& c) {
    const std::string expected = "\"residues N tables T\" with N at least 0 and T at least 1";
    std::istringstream s = fields(expected);
    std::string word1, word2;
    // Zero residues is valid: read then expects no entry lines at all.
    if (!(s >> word1 >> c.n_residues >> word2 >> c.n_tables) || word1 != "residues" || word2 != "tables" ||
        c.n_residues < 0 || c.n_tables < 1) {
      fail(expected);
    }
    expect_end(s, expected);
  }

  ConfidenceEntry read_entry(int residue, int table) {
    const std::string expected = "the entry of residue " + std::to_string(residue) + " and table " +
                                 std::to_string(table) + ": residue, table, best peak, share (0 to 1)";
    std::istringstream s = fields(expected);
    ConfidenceEntry e;
    // Comparing with the expected residue and table finds a missing, repeated or swapped line at
    // the place where it stands.
    if (!(s >> e.residue >> e.table >> e.best_peak >> e.share) || e.residue != residue || e.table != table ||
        e.best_peak < 0 || !(e.share >= 0.0 && e.share <= 1.0)) {
      fail(expected);
    }
    std::string item;
    while (s >> item) {
      PeakShare alternative;
      const auto colon = item.find(':');
      // 12:0.0300 becomes "12 0.0300" for two plain reads. An item without a colon gives an empty
      // stream, so the first read fails, and a second colon leaves text for rest.
      std::istringstream parts(colon == std::string::npos ? std::string() : item.substr(0, colon) + " " +
                                                                                 item.substr(colon + 1));
      std::string rest;
      if (!(parts >> alternative.peak >> alternative.share) || (parts >> rest) || alternative.peak < 0 ||
          !(alternative.share >= 0.0 && alternative.share <= 1.0) ||
          static_cast<int>(e.alternatives.size()) >= kMaxAlternatives) {
        fail("at most " + std::to_string(kMaxAlternatives) + " alternatives peak:share after the share, not \"" +
             item + "\"");
      }
      e.alternatives.push_back(alternative);
    }
    return e;
  }

  // Held by reference: the stream and the name have to outlive the reader, as they do in
  // parse_confidence.
  std::istream& in_;
  const std::string& file_name_;
  std::string line_;
  int line_number_ = 0;
};

}  // namespace

std::string confidence_file_name(const std::string& result_file_name) {
  const auto slash = result_file_name.find_last_of('/');
  const std::size_t stem_start = slash == std::string::npos ? 0 : slash + 1;
  const auto dot = result_file_name.find_last_of('.');
  // The dot counts only inside the last path part and not as its first character: out.d/result
  // becomes out.d/result_confidence.txt, not out_confidence.txt.
  const bool has_extension = dot != std::string::npos && dot > stem_start;
  return (has_extension ? result_file_name.substr(0, dot) : result_file_name) + "_confidence.txt";
}

void write_confidence(std::ostream& out, const Confidence& c) {
  out << kTitle << ' ' << kVersion << '\n';
  out << "objective " << (c.calibrated ? "likelihood calibrated" : "score uncalibrated") << '\n';
  out << "sampling_sweeps " << c.sampling_sweeps << " temperature " << temperature_text(c.temperature) << '\n';
  out << "residues " << c.n_residues << " tables " << c.n_tables << '\n';
  out << kColumnsComment << '\n';
  for (const ConfidenceEntry& e : c.entries) {
    out << e.residue << ' ' << e.table << ' ' << e.best_peak << ' ' << share_text(e.share);
    for (const PeakShare& a : e.alternatives) out << ' ' << a.peak << ':' << share_text(a.share);
    out << '\n';
  }
}

std::string format_confidence(const Confidence& confidence) {
  std::ostringstream out;
  write_confidence(out, confidence);
  return out.str();
}

Confidence parse_confidence(std::istream& in, const std::string& file_name) {
  return ConfidenceReader(in, file_name).read();
}

Confidence read_confidence_file(const std::string& file_name) {
  std::ifstream in(file_name);
  if (!in) throw std::runtime_error(file_name + ": cannot be opened; check the name and that orvelle_anneal wrote it");
  return parse_confidence(in, file_name);
}

std::vector<double> residue_shares(const Confidence& confidence) {
  // Starting from 1.0, the largest share, lets each entry only lower it: 0.98 and 0.60 give 0.60.
  // A residue without entries keeps 1.0. The max keeps a negative count from turning into a huge
  // size.
  std::vector<double> shares(static_cast<std::size_t>(std::max(confidence.n_residues, 0)), 1.0);
  for (const ConfidenceEntry& e : confidence.entries) {
    if (e.residue < 1 || e.residue > confidence.n_residues) continue;
    double& share = shares[static_cast<std::size_t>(e.residue - 1)];
    share = std::min(share, e.share);
  }
  return shares;
}

}  // namespace orvelle::anneal
