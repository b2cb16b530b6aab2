/*
 * Checks the HTML report by searching the rendered page as text. Apart from the empty report, the
 * tests start from cycling_report, whose links all agree, change the few fields they are about,
 * render the page and look for markup in the whole page or in the piece that strip_of or link_of
 * cuts out for one residue. Attribute order and spacing in the markup are thus part of what the
 * tests pin down. The parameterised suites cover escaping, confidence classes and link states; the
 * single tests cover counts, layout, axis range and self-containment.
 */
#include "export/report_html.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

namespace orvelle::exporting {
namespace {

// Own and claimed carbons are the same 55.0 and 30.0, so any two neighbours built here agree and a
// test has to break a link on purpose. The amide shifts keep their defaults.
ReportResidue residue(int number, char code, ConfidenceClass confidence, double share, int spin_system) {
  ReportResidue r;
  r.number = number;
  r.code = code;
  r.confidence = confidence;
  r.share = share;
  r.spin_system = spin_system;
  r.shifts.ca = 55.0;
  r.shifts.cb = 30.0;
  r.shifts.ca_prev = 55.0;
  r.shifts.cb_prev = 30.0;
  r.link_to_previous_known = true;
  r.link_to_previous_ok = true;
  return r;
}

// `count` residues numbered from `first`, classes cycling high, medium, low, none.
ReportData cycling_report(int first, int count) {
  const ConfidenceClass classes[] = {ConfidenceClass::high, ConfidenceClass::medium, ConfidenceClass::low,
                                     ConfidenceClass::none};
  ReportData report;
  report.title = "Test protein";
  report.high_threshold = 0.8;
  report.medium_threshold = 0.5;
  for (int i = 0; i < count; ++i) {
    const ConfidenceClass confidence = classes[i % 4];
    // The share falls with the class, 0.9, 0.7, 0.5 and 0.3 in turn, while the class itself is set
    // directly. Residue i carries spin system i + 1 whatever `first` is, and unassigned ones carry
    // 0.
    report.residues.push_back(residue(first + i, "ACDEFGHIKLMNPQRSTVWY"[i % 20], confidence, 0.9 - 0.2 * (i % 4),
                                      confidence == ConfidenceClass::none ? 0 : i + 1));
  }
  return report;
}

// Counts non-overlapping matches of a regular expression, so brackets, dots and the like in
// `pattern` act as operators.
std::size_t count_matches(const std::string& text, const std::string& pattern) {
  const std::regex re(pattern);
  return static_cast<std::size_t>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

// Counts literal text, which hostile strings full of parentheses need. The search resumes behind
// each hit; `part` must not be empty, or the position would never advance.
std::size_t count_occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// The markup of the strip of one residue, up to the end of its group.
std::string strip_of(const std::string& page, int number) {
  // The closing quote belongs to the search key, so a search for residue 1 cannot land on residue
  // 12. The cut ends at the first closing tag and therefore holds the whole strip only while
  // strips nest no groups. An absent residue gives an empty string.
  const std::size_t start = page.find("<g class=\"strip\" id=\"r" + std::to_string(number) + "\"");
  if (start == std::string::npos) return "";
  return page.substr(start, page.find("</g>", start) - start);
}

// The link lines drawn into the strip of one residue.
std::string link_of(const std::string& page, int number) {
  const std::size_t start = page.find("<g class=\"link\" data-residue=\"" + std::to_string(number) + "\"");
  if (start == std::string::npos) return "";
  return page.substr(start, page.find("</g>", start) - start);
}

// ---- escaping ----

struct HostileText {
  std::string text;
  std::string escaped;
};

void PrintTo(const HostileText& c, std::ostream* out) { *out << c.text; }

class ReportEscaping : public ::testing::TestWithParam<HostileText> {};

TEST_P(ReportEscaping, EveryUserTextIsEscaped) {
  const HostileText& hostile = GetParam();
  EXPECT_EQ(escape_html(hostile.text), hostile.escaped);

  ReportData report = cycling_report(1, 3);
  report.title = hostile.text;
  report.sources = {hostile.text};
  report.unassigned = {{hostile.text, hostile.text}};
  report.residues[0].alternatives = {{hostile.text, 0.2}};
  const std::string page = render_report_html(report);
  // title, heading, source, unassigned item and detail, alternative
  EXPECT_GE(count_occurrences(page, hostile.escaped), 6u);
  if (hostile.text != hostile.escaped) {
    EXPECT_EQ(page.find(hostile.text), std::string::npos);
  }
}

// The control byte 07 turns into U+FFFD, the bytes EF BF BD, while valid UTF-8 such as CE B2
// passes unchanged, and an entity already in the text is escaped once more. In new cases the
// letter after a hex escape must not be a hex digit, or the compiler takes it into the escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReportEscaping,
    ::testing::Values(HostileText{"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
                      HostileText{"\"><img src=x onerror=alert(1)>", "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"},
                      HostileText{"O'Brien & Co", "O&#39;Brien &amp; Co"},
                      HostileText{"&amp;already", "&amp;amp;already"},
                      HostileText{"bell\x07here", "bell\xEF\xBF\xBDhere"},
                      HostileText{"S12 \xCE\xB2-sheet", "S12 \xCE\xB2-sheet"}));

TEST(ReportHtml, ResidueCodeIsEscaped) {
  ReportData report = cycling_report(1, 2);
  report.residues[1].code = '<';
  const std::string page = render_report_html(report);
  EXPECT_NE(page.find("&lt;2"), std::string::npos);
  // A tag name cannot begin with a digit, so a hit for the raw form could come only from the
  // unescaped code of residue 2.
  EXPECT_EQ(page.find("<2"), std::string::npos);
}

// ---- residues and classes ----

TEST(ReportHtml, EveryResidueAppearsInSequenceAndStrips) {
  // Numbers run from -3 to 119, so ids and anchors are also tested with a minus sign; lines of 50,
  // 50 and 23 residues start at -3, 47 and 97.
  const ReportData report = cycling_report(-3, 123);  // user numbering from -3, more than two lines
  const std::string page = render_report_html(report);
  EXPECT_EQ(count_matches(page, "<a class=\"res\""), 123u);
  EXPECT_EQ(count_matches(page, "<g class=\"strip\""), 123u);
  for (const ReportResidue& r : report.residues) {
    EXPECT_FALSE(strip_of(page, r.number).empty()) << r.number;
    EXPECT_NE(page.find("href=\"#r" + std::to_string(r.number) + "\""), std::string::npos) << r.number;
  }
  // 50 residues a line, each line led by its first residue's own number
  EXPECT_EQ(count_matches(page, "<div class=\"seq-line\">"), 3u);
  for (const int number : {-3, 47, 97})
    EXPECT_NE(page.find("<span class=\"seq-num\">" + std::to_string(number) + "</span>"), std::string::npos) << number;
}

struct ClassCase {
  ConfidenceClass confidence;
  std::string word;
  std::string css;
  char letter;       // under the residue in the sequence
  std::string band;  // in the strip header
};

void PrintTo(const ClassCase& c, std::ostream* out) { *out << c.word; }

class ReportClasses : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ReportClasses, ClassShownByColourAndText) {
  const ClassCase& c = GetParam();
  ReportData report = cycling_report(10, 4);
  // This is the third residue of the cycle, code D with share 0.5. The class shown has to follow
  // `confidence`, since even high is expected at that share, below the 0.8 threshold.
  report.residues[2].confidence = c.confidence;  // residue 12
  const std::string page = render_report_html(report);

  const std::regex cell("<a class=\"res\" href=\"#r12\" data-class=\"" + c.word + "\"[^>]*>.*?<span class=\"aa " +
                        c.css + "\">D</span><span class=\"cl\">" + std::string(1, c.letter) + "</span>");
  EXPECT_TRUE(std::regex_search(page, cell));
  const std::string strip = strip_of(page, 12);
  EXPECT_NE(strip.find("data-class=\"" + c.word + "\""), std::string::npos);
  // the strip header carries the class as a word, on the class's fill
  EXPECT_NE(strip.find(">" + c.band + "</text>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Classes, ReportClasses,
                         ::testing::Values(ClassCase{ConfidenceClass::high, "high", "c-high", 'H', "high"},
                                           ClassCase{ConfidenceClass::medium, "medium", "c-medium", 'M', "med"},
                                           ClassCase{ConfidenceClass::low, "low", "c-low", 'L', "low"},
                                           ClassCase{ConfidenceClass::none, "unassigned", "c-none", '-', "none"}));

TEST(ReportHtml, SummaryCountsEachClassAndStatesThresholds) {
  ReportData report = cycling_report(1, 10);  // H M L N H M L N H M
  const std::string page = render_report_html(report);
  for (const auto& [word, count] :
       std::vector<std::pair<std::string, int>>{{"high", 3}, {"medium", 3}, {"low", 2}, {"unassigned", 2}}) {
    const std::regex row("<tr data-class=\"" + word + "\">.*?<td class=\"num count\">" + std::to_string(count) +
                         "</td>");
    EXPECT_TRUE(std::regex_search(page, row)) << word;
  }
  EXPECT_NE(page.find("share &ge; 0.80, in a run of agreed residues"), std::string::npos);
  EXPECT_NE(page.find("share &ge; 0.50, not high"), std::string::npos);
  EXPECT_NE(page.find("10 residues, 8 with a spin system placed"), std::string::npos);
}

// ---- links ----

struct LinkCase {
  std::string name;
  bool known;
  bool ok;
  double ca_prev;  // the i-1 CA claimed by residue 3
  std::string state;
  std::string line_class;  // empty: no line at all
  bool cross;              // a stub ending in a cross for an absent end
  char code = 'D';         // residue 3's type
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class ReportLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ReportLinks, LinkDrawnByItsState) {
  const LinkCase& c = GetParam();
  // Residue 3 carries the link under test. Taking CB away on both sides leaves CA as the sole
  // possible line, which the count of 1 below relies on.
  ReportData report = cycling_report(1, 4);
  report.residues[1].shifts.cb = kNoShift;  // no CB on residue 2 (a glycine), none claimed after it
  report.residues[2].shifts.cb_prev = kNoShift;
  report.residues[2].shifts.ca_prev = c.ca_prev;
  report.residues[2].link_to_previous_known = c.known;
  report.residues[2].link_to_previous_ok = c.ok;
  report.residues[2].code = c.code;
  const std::string page = render_report_html(report);

  EXPECT_EQ(page.find("1 missing</span>") != std::string::npos, c.state == "missing");
  EXPECT_NE(strip_of(page, 3).find("data-link=\"" + c.state + "\""), std::string::npos);
  const std::string link = link_of(page, 3);
  if (c.line_class.empty()) {
    EXPECT_EQ(link.find("<line"), std::string::npos);
  } else {
    EXPECT_EQ(count_matches(link, "<line class=\"" + c.line_class + "\""), 1u);
  }
  EXPECT_EQ(link.find("stroke-dasharray") != std::string::npos, c.line_class == "link-broken");
  EXPECT_EQ(link.find("<path") != std::string::npos, c.cross);
  // A missing shift that reached the coordinates would print as nan; the word boundaries let words
  // such as information pass.
  EXPECT_FALSE(std::regex_search(page, std::regex(R"(\b(nan|inf)\b)")));
}

// `known` outranks `ok`: unknown_with_both sets ok to true and still counts as missing, drawn
// broken but without a cross as both shifts exist. Proline, having no amide, gets its own state
// and neither a line nor a place in the missing count. The names become test name suffixes, so
// they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    States, ReportLinks,
    ::testing::Values(LinkCase{"ok", true, true, 55.0, "ok", "link-ok", false},
                      LinkCase{"mismatch", true, false, 58.0, "mismatch", "link-broken", false},
                      LinkCase{"missing_claim", false, false, kNoShift, "missing", "link-broken", true},
                      LinkCase{"unknown_with_both", false, true, 55.0, "missing", "link-broken", false},
                      LinkCase{"proline_has_no_amide", false, false, kNoShift, "proline", "", false, 'P'}),
    [](const auto& info) { return info.param.name; });

TEST(ReportHtml, StripTooltipGivesTheProbabilityAndTheStretchWhereWorkedOut) {
  ReportData report = cycling_report(1, 2);
  // 0.874 is shown as a whole percentage, 87, and a stretch of 0 leaves that part of the tooltip
  // out.
  report.residues[0].probability = 0.874;
  report.residues[0].stretch = 12;
  report.residues[1].stretch = 0;
  const std::string page = render_report_html(report);
  EXPECT_NE(strip_of(page, 1).find("probability 87"), std::string::npos);
  EXPECT_NE(strip_of(page, 1).find("stretch of 12 linked residues"), std::string::npos);
  EXPECT_EQ(strip_of(page, 2).find("stretch of"), std::string::npos);
}

TEST(ReportHtml, FirstResidueHasNoLinkAndLinkCountsAreSummed) {
  ReportData report = cycling_report(1, 5);
  report.residues[0].link_to_previous_known = false;  // nothing before the first residue to link to
  // Residue 3 is known but wrong, residue 5 unknown, residues 2 and 4 agree. Residue 1 is unknown
  // as well but, being first, is not counted among the missing.
  report.residues[2].link_to_previous_ok = false;
  report.residues[4].link_to_previous_known = false;
  const std::string page = render_report_html(report);
  EXPECT_TRUE(link_of(page, 1).empty());
  EXPECT_NE(strip_of(page, 1).find("data-link=\"first\""), std::string::npos);
  EXPECT_NE(page.find("2 agree, <span class=\"broken\">1 mismatched</span>, <span class=\"broken\">1 missing</span>"),
            std::string::npos);
}

TEST(ReportHtml, StripRowsHoldAtMostTwentyEvenlyAndLinkAcrossTheBreak) {
  // The number of rows is the residue count divided by 20, rounded up, and the rows are filled
  // evenly: 21 gives 11 and 10, 82 gives 5 rows of at most 17. A break_after of 0 means a single
  // row with no break to check.
  for (const auto& [residues, rows, break_after] :
       std::vector<std::tuple<int, std::size_t, int>>{{20, 1, 0}, {21, 2, 11}, {82, 5, 17}}) {
    const std::string page = render_report_html(cycling_report(1, residues));
    EXPECT_EQ(count_matches(page, "<svg xmlns=\"http://www.w3.org/2000/svg\" width"), rows) << residues;
    if (break_after == 0) continue;
    EXPECT_NE(page.find("aria-label=\"carbon strips of residues 1 to " + std::to_string(break_after) + "\""),
              std::string::npos)
        << residues;
    // The first strip of the second row still gets its link line, though its partner sits in the
    // row above.
    EXPECT_NE(link_of(page, break_after + 1).find("<line class=\"link-ok\""), std::string::npos) << residues;
  }
}

TEST(ReportHtml, CarbonAxisWidensForShiftsBeyondTheUsualRange) {
  ReportData report = cycling_report(1, 2);
  const std::string usual = render_report_html(report);
  EXPECT_NE(usual.find(">70</text>"), std::string::npos);
  EXPECT_EQ(usual.find(">80</text>"), std::string::npos);
  report.residues[1].shifts.cb = 81.2;
  const std::string wide = render_report_html(report);
  EXPECT_NE(wide.find(">80</text>"), std::string::npos);
}

// ---- alternatives, unassigned, empty ----

TEST(ReportHtml, AlternativesTableListsSharesOfResiduesWithAlternatives) {
  ReportData report = cycling_report(1, 4);
  report.residues[1].share = 0.62;
  report.residues[1].alternatives = {{"S40", 0.25}, {"empty", 0.13}};
  const std::string page = render_report_html(report);
  const std::size_t table = page.find("<table class=\"alternatives");
  ASSERT_NE(table, std::string::npos);
  const std::string rows = page.substr(table, page.find("</table>", table) - table);
  EXPECT_EQ(count_matches(rows, "<tr><td"), 1u);
  EXPECT_NE(rows.find("C2"), std::string::npos);
  for (const std::string share : {"S2 62%", "S40 25%", "empty 13%"})
    EXPECT_NE(rows.find(share), std::string::npos) << share;
}

TEST(ReportHtml, PageNeedsNothingFromTheNetwork) {
  ReportData report = cycling_report(1, 30);
  report.residues[3].alternatives = {{"S9", 0.3}};
  report.unassigned = {{"S40", "no fit"}};
  // Not const: the loop below cuts out each 34-character namespace attribute, which the check for
  // http would otherwise report. The 34 must stay the attribute's exact length.
  std::string page = render_report_html(report);
  // the SVG namespace is a name, not something fetched
  for (std::size_t at; (at = page.find("xmlns=\"http://www.w3.org/2000/svg\"")) != std::string::npos;)
    page.erase(at, 34);
  EXPECT_FALSE(std::regex_search(page, std::regex(R"((https?:|ftp:|//[a-z]|src=|@import|url\())")));
  EXPECT_FALSE(std::regex_search(page, std::regex(R"(href="[^#])")));
}

TEST(ReportHtml, EmptyReportIsACompletePage) {
  const std::string page = render_report_html(ReportData{});
  // rfind with position 0 tests for a prefix: nothing may come before the doctype.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("</html>"), std::string::npos);
  EXPECT_NE(page.find("<title>Assignment report</title>"), std::string::npos);
  EXPECT_NE(page.find("0 residues, 0 with a spin system placed"), std::string::npos);
  EXPECT_NE(page.find("The report holds no residues."), std::string::npos);
  EXPECT_NE(page.find("Every spin system and peak is placed."), std::string::npos);
  EXPECT_NE(page.find("No residue has an alternative placement."), std::string::npos);
  EXPECT_EQ(page.find("<g class=\"strip\""), std::string::npos);
}

}  // namespace
}  // namespace orvelle::exporting
