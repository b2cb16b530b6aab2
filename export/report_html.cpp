/*
 * Turns the filled report into one HTML page with its style and script inline. render_report_html
 * joins the sections in page order, and each section function returns its piece of markup as a
 * string. The sequence, the tables and the strips share the style table for their class colours
 * and words, and link_state is the one place that judges a sequential link, for the counts as well
 * as the drawing. The strips are SVG drawn on a carbon axis worked out once from the whole report,
 * so that rows can be compared. Text from the report passes through escape_html before it enters
 * the markup.
 */
#include "export/report_html.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvelle::exporting {
namespace {

// How each confidence class is drawn. The fills are the Okabe-Ito colours, told apart under the
// common colour-vision deficiencies; the letter and word repeat the class as text beside the colour.
struct ClassStyle {
  ConfidenceClass confidence;
  std::string_view css;         // class name in the page
  std::string_view word;        // label in tables and the legend
  std::string_view short_word;  // label in a strip header
  char letter;                  // label under a residue of the sequence
  std::string_view fill;
  std::string_view ink;  // text colour on the fill
};

// The order here is the order of the summary rows, the class bar and the legend. The entry for
// none has to stay last, because style_of falls back to the last entry.
constexpr std::array<ClassStyle, 4> kClassStyles = {{
    {ConfidenceClass::high, "c-high", "high", "high", 'H', "#0072B2", "#ffffff"},
    {ConfidenceClass::medium, "c-medium", "medium", "med", 'M', "#56B4E9", "#000000"},
    {ConfidenceClass::low, "c-low", "low", "low", 'L', "#E69F00", "#000000"},
    {ConfidenceClass::none, "c-none", "unassigned", "none", '-', "#ffffff", "#555555"},
}};

constexpr std::string_view kBrokenColour = "#D55E00";
constexpr std::string_view kLinkColour = "#444444";

// Returns a reference into the constant table, so callers may hold it for as long as they like. A
// confidence without an entry is drawn as none.
const ClassStyle& style_of(ConfidenceClass confidence) {
  for (const ClassStyle& style : kClassStyles)
    if (style.confidence == confidence) return style;
  return kClassStyles.back();
}

// ---- numbers and text ----------------------------------------------------------------------------

// Fixed-point text, independent of the locale.
std::string fixed(double value, int digits) {
  // Absent shifts are NaN and come out as a dash. Code that needs a number, such as a coordinate
  // or a sort key, has to test for this before the call.
  if (!std::isfinite(value)) return "-";
  std::array<char, 64> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, digits);
  return std::string(buffer.data(), result.ptr);
}

// Rounds to whole percent, halves upward: 0.846 gives 85% and 0.996 gives 100%. A share outside 0
// to 1 is clamped, and one that is not finite reads as 0%.
std::string percent(double share) {
  const double finite = std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0.0;
  return std::to_string(static_cast<int>(std::lround(finite * 100.0))) + "%";
}

// The result is already escaped and goes into element text and attributes as it is; escaping it
// again would show the entities themselves.
std::string residue_label(const ReportResidue& residue) {
  return escape_html(std::string(1, residue.code)) + std::to_string(residue.number);
}

std::string placement_label(const ReportResidue& residue) {
  return residue.spin_system > 0 ? "S" + std::to_string(residue.spin_system) : std::string("empty");
}

// ---- links between neighbouring strips ------------------------------------------------------------

// A proline has no amide proton, so no spectrum shows its i-1 carbons: its link cannot be checked
// and is not a broken one.
enum class LinkState { first, ok, mismatch, missing, proline };

// Takes the list and an index because the first residue has no predecessor to link to. Callers
// that read the residue at index - 1 rely on `first` being returned for index 0.
LinkState link_state(const std::vector<ReportResidue>& residues, std::size_t index) {
  if (index == 0) return LinkState::first;
  const ReportResidue& residue = residues[index];
  // The proline case applies where no carbon pair could be compared. A proline whose link is known
  // is judged ok or mismatch like other residues.
  if (!residue.link_to_previous_known) return residue.code == 'P' ? LinkState::proline : LinkState::missing;
  return residue.link_to_previous_ok ? LinkState::ok : LinkState::mismatch;
}

// The states drawn in the warning colour. Neither first nor proline belongs here, since in those
// cases there is nothing to compare.
bool is_broken(LinkState state) { return state == LinkState::mismatch || state == LinkState::missing; }

// The word serves both as the strip's footer and as its data-link attribute, so a change here
// alters the page's text and its markup together.
std::string_view link_word(LinkState state) {
  switch (state) {
    case LinkState::ok: return "ok";
    case LinkState::mismatch: return "mismatch";
    case LinkState::missing: return "missing";
    case LinkState::proline: return "proline";
    case LinkState::first: break;
  }
  return "first";
}

// ---- page frame -----------------------------------------------------------------------------------

std::string colour_rules() {
  // Builds one rule per class from the style table, so the badges and sequence cells take the same
  // fill and ink as the SVG strip headers, which read the table directly.
  std::string css;
  for (const ClassStyle& style : kClassStyles) {
    css += "." + std::string(style.css) + "{background:" + std::string(style.fill) +
           ";color:" + std::string(style.ink) + "}\n";
  }
  return css + ".broken{color:" + std::string(kBrokenColour) + ";font-weight:bold}\n";
}

std::string page_style() {
  // Order matters among rules of equal weight: `.c-none` follows `.badge`, so its dashed border
  // replaces the solid one. The cells of the sequence keep a solid border even for none, because
  // `.res .aa` is the more specific selector. The `:target` rule outlines the strip whose residue
  // was clicked in the sequence or in the table of alternatives.
  return "<style>\n"
         "body{font-family:\"DejaVu Sans\",\"Liberation Sans\",Arial,sans-serif;color:#222;margin:20px auto;"
         "max-width:1150px;padding:0 12px;line-height:1.35}\n"
         "h1{font-size:1.55em;margin:0 0 6px}h2{font-size:1.2em;border-bottom:1px solid #bbb;margin:26px 0 8px;"
         "padding-bottom:2px}\n"
         "p.note{color:#444;font-size:.9em;margin:4px 0 8px}\n"
         "table{border-collapse:collapse;font-size:.92em}th,td{padding:3px 10px;border-bottom:1px solid #ddd;"
         "text-align:left;vertical-align:top}\n"
         "td.num{text-align:right;font-variant-numeric:tabular-nums}\n"
         ".badge{display:inline-block;min-width:6.5em;padding:0 6px;border:1px solid #555;border-radius:3px;"
         "text-align:center;font-size:.9em}\n"
         ".c-none{border-style:dashed}\n" +
         colour_rules() +
         ".classbar{display:flex;height:18px;border:1px solid #555;margin:8px 0;max-width:700px}\n"
         ".classbar span{display:block;height:100%}\n"
         ".legend{display:flex;flex-wrap:wrap;gap:14px;align-items:center;font-size:.9em;margin:6px 0}\n"
         ".seq{font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",monospace;margin-top:6px}\n"
         ".seq-line{display:flex;align-items:flex-end;margin:2px 0 8px}\n"
         ".seq-num{width:3.6em;text-align:right;padding-right:8px;color:#555;font-size:.8em;align-self:center}\n"
         ".block{display:flex;margin-right:7px}\n"
         ".res{display:flex;flex-direction:column;align-items:center;width:19px;text-decoration:none;color:inherit}\n"
         ".res .tick{font-size:.65em;color:#555;height:1.2em;white-space:nowrap}\n"
         ".res .aa{display:block;width:17px;text-align:center;border:1px solid #555;font-weight:bold}\n"
         ".res .cl{font-size:.7em;color:#333}\n"
         ".strips svg{display:block;margin-bottom:10px}\n"
         "g.strip:target rect.bg{stroke:#000;stroke-width:2}\n"
         ".share{display:inline-block;margin:0 10px 2px 0;white-space:nowrap}\n"
         ".bar{display:inline-block;height:8px;background:#777;margin-left:4px;vertical-align:middle}\n"
         "th.sortable{cursor:pointer}th.sortable::after{content:\" \\2195\";color:#888}\n"
         "@media print{.strips svg,tr{break-inside:avoid}a{color:inherit}}\n"
         "</style>\n";
}

// Sorting of tables by a click on a column head; the page reads the same without it.
std::string_view page_script() {
  // Works on tables of class sortable-table, and there on heads with data-sortable; the cells
  // below such a head must carry a numeric data-sort. The first click finds no data-direction and
  // sorts upward, the next finds `up` and sorts downward. Appending a row that is already in the
  // body moves it, so no row is copied. The tables must exist when this runs, which is why the
  // page places it last.
  return "<script>\n"
         "(function () {\n"
         "  document.querySelectorAll('table.sortable-table').forEach(function (table) {\n"
         "    Array.prototype.forEach.call(table.tHead.rows[0].cells, function (head, column) {\n"
         "      if (!head.hasAttribute('data-sortable')) return;\n"
         "      head.classList.add('sortable');\n"
         "      head.title = 'Click to sort';\n"
         "      head.addEventListener('click', function () {\n"
         "        var body = table.tBodies[0];\n"
         "        var rows = Array.prototype.slice.call(body.rows);\n"
         "        var direction = head.getAttribute('data-direction') === 'up' ? -1 : 1;\n"
         "        head.setAttribute('data-direction', direction === 1 ? 'up' : 'down');\n"
         "        rows.sort(function (a, b) {\n"
         "          return direction * (parseFloat(a.cells[column].getAttribute('data-sort')) -\n"
         "                              parseFloat(b.cells[column].getAttribute('data-sort')));\n"
         "        });\n"
         "        rows.forEach(function (row) { body.appendChild(row); });\n"
         "      });\n"
         "    });\n"
         "  });\n"
         "})();\n"
         "</script>\n";
}

// Used for the heading and for the document title, so both get the same fallback. The text is
// returned raw and the callers escape it.
std::string page_title(const ReportData& report) {
  return report.title.empty() ? std::string("Assignment report") : report.title;
}

std::string header_section(const ReportData& report) {
  std::string html = "<header>\n<h1>" + escape_html(page_title(report)) + "</h1>\n";
  if (report.sources.empty()) {
    html += "<p class=\"note\">Sources: none named.</p>\n";
  } else {
    // The sources are result data files and the confidence files that came with them.
    html += "<p class=\"note\">Formed from these files:</p>\n<ul class=\"sources\">\n";
    for (const std::string& source : report.sources) html += "<li><code>" + escape_html(source) + "</code></li>\n";
    html += "</ul>\n";
  }
  return html + "</header>\n";
}

// ---- summary --------------------------------------------------------------------------------------

std::string class_rule(ConfidenceClass confidence, const ReportData& report) {
  // The returned rule is markup, with entities such as `&ge;`, and is inserted unescaped.
  // Thresholds show two decimals, so 0.8 reads as 0.80.
  const std::string high = fixed(report.high_threshold, 2), medium = fixed(report.medium_threshold, 2);
  switch (confidence) {
    // A share at the high threshold is not enough on its own: the residue also has to sit in a
    // run of agreed residues inside a settled region (docs/export.md), else it is medium.
    case ConfidenceClass::high: return "share &ge; " + high + ", in a run of agreed residues of a settled region";
    case ConfidenceClass::medium: return "share &ge; " + medium + ", not high";
    case ConfidenceClass::low: return "share &lt; " + medium;
    case ConfidenceClass::none: break;
  }
  return "no spin system placed";
}

std::size_t count_class(const ReportData& report, ConfidenceClass confidence) {
  return static_cast<std::size_t>(std::count_if(report.residues.begin(), report.residues.end(),
                                                [&](const ReportResidue& r) { return r.confidence == confidence; }));
}

// Asks link_state anew for every index, so the summary cannot disagree with the strips. First and
// proline are not among the states the summary prints, so its three counts can add up to less than
// the number of residues.
std::size_t count_links(const ReportData& report, LinkState state) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < report.residues.size(); ++i) count += link_state(report.residues, i) == state ? 1 : 0;
  return count;
}

std::string class_bar(const ReportData& report) {
  // Leaving early here keeps the width below from dividing by zero.
  if (report.residues.empty()) return "";
  std::string html = "<div class=\"classbar\" role=\"img\" aria-label=\"residues per class\">";
  for (const ClassStyle& style : kClassStyles) {
    // The share of the class in percent of the bar: 30 of 120 residues give 25.00%. A class
    // without residues still gets its span, of width 0.
    const double width = 100.0 * static_cast<double>(count_class(report, style.confidence)) /
                         static_cast<double>(report.residues.size());
    html += "<span class=\"" + std::string(style.css) + "\" style=\"width:" + fixed(width, 2) + "%\"></span>";
  }
  return html + "</div>\n";
}

std::string summary_section(const ReportData& report) {
  std::string html = "<section id=\"summary\">\n<h2>Summary</h2>\n";
  // Placed residues are counted as those not of class none. The count of none cannot exceed the
  // list's size, so the unsigned subtraction does not wrap.
  html += "<p>" + std::to_string(report.residues.size()) + " residues, " +
          std::to_string(report.residues.size() - count_class(report, ConfidenceClass::none)) +
          " with a spin system placed. The share of a placement is how far the runs agree on it, from 0 to 1.</p>\n";
  html += "<table class=\"summary\">\n<thead><tr><th>class</th><th>residues</th><th>rule</th></tr></thead>\n<tbody>\n";
  for (const ClassStyle& style : kClassStyles) {
    html += "<tr data-class=\"" + std::string(style.word) + "\"><td><span class=\"badge " + std::string(style.css) +
            "\">" + std::string(style.word) + "</span></td><td class=\"num count\">" +
            std::to_string(count_class(report, style.confidence)) + "</td><td>" + class_rule(style.confidence, report) +
            "</td></tr>\n";
  }
  html += "</tbody>\n</table>\n" + class_bar(report);
  html += "<p>Sequential links: " + std::to_string(count_links(report, LinkState::ok)) +
          " agree, <span class=\"broken\">" + std::to_string(count_links(report, LinkState::mismatch)) +
          " mismatched</span>, <span class=\"broken\">" + std::to_string(count_links(report, LinkState::missing)) +
          " missing</span>.</p>\n";
  return html + "</section>\n";
}

// ---- sequence -------------------------------------------------------------------------------------

constexpr std::size_t kResiduesPerLine = 50;
// The line length is a multiple of the block length, so blocks break at the same columns on each
// line and a full line holds five of them.
constexpr std::size_t kResiduesPerBlock = 10;

std::string class_legend() {
  std::string html = "<div class=\"legend\">";
  for (const ClassStyle& style : kClassStyles) {
    html += "<span><span class=\"badge " + std::string(style.css) + "\">" + std::string(1, style.letter) + " = " +
            std::string(style.word) + "</span></span>";
  }
  return html + "</div>\n";
}

// The link leads to `#r` with the residue number, the id that strip_svg gives the strip; the two
// have to change together. Numbers must be unique in the report for a cell to reach its own strip.
std::string sequence_cell(const ReportResidue& residue, bool first_of_block) {
  const ClassStyle& style = style_of(residue.confidence);
  const std::string tick = first_of_block ? std::to_string(residue.number) : "";
  // This goes into a quoted attribute. The residue label is escaped, and the rest is made of
  // digits, fixed words and the percent sign.
  const std::string tip =
      residue_label(residue) + ": " + std::string(style.word) +
      (residue.spin_system > 0 ? ", " + placement_label(residue) + " " + percent(residue.share) : "");
  return "<a class=\"res\" href=\"#r" + std::to_string(residue.number) + "\" data-class=\"" + std::string(style.word) +
         "\" title=\"" + tip + "\"><span class=\"tick\">" + tick + "</span><span class=\"aa " + std::string(style.css) +
         "\">" + escape_html(std::string(1, residue.code)) + "</span><span class=\"cl\">" + style.letter +
         "</span></a>";
}

// `first` must be a valid index, since the line starts with that residue's number. With 73
// residues the second line starts at 50 and ends before 73, in blocks of 10, 10 and 3.
std::string sequence_line(const std::vector<ReportResidue>& residues, std::size_t first) {
  const std::size_t end = std::min(residues.size(), first + kResiduesPerLine);
  std::string html =
      "<div class=\"seq-line\"><span class=\"seq-num\">" + std::to_string(residues[first].number) + "</span>";
  for (std::size_t block = first; block < end; block += kResiduesPerBlock) {
    html += "<span class=\"block\">";
    // The inner bound is cut at the line's end, so a short last block does not run past the list.
    // The first cell of a block carries the residue number as its tick.
    for (std::size_t i = block; i < std::min(end, block + kResiduesPerBlock); ++i)
      html += sequence_cell(residues[i], i == block);
    html += "</span>";
  }
  return html + "</div>\n";
}

std::string sequence_section(const ReportData& report) {
  std::string html = "<section id=\"sequence\">\n<h2>Sequence by confidence</h2>\n";
  if (report.residues.empty()) return html + "<p>The report holds no residues.</p>\n</section>\n";
  html += class_legend();
  html += "<p class=\"note\">Numbers are the residue numbers of the sequence file; a residue links to its strip.</p>\n";
  html += "<div class=\"seq\">\n";
  for (std::size_t first = 0; first < report.residues.size(); first += kResiduesPerLine)
    html += sequence_line(report.residues, first);
  return html + "</div>\n</section>\n";
}

// ---- strips ---------------------------------------------------------------------------------------

constexpr std::size_t kMostStripsPerRow = 20;
// Widths and heights are in SVG pixels. A full row of 20 strips takes 52 + 20 x 53 + 4 = 1116 and
// so fits the page's width of 1150.
constexpr double kStripWidth = 53.0;
constexpr double kAxisWidth = 52.0;
// The space above the plot holds the class box, the residue label and the placement, at the fixed
// heights used in strip_svg; lowering this value lets the plot run into them.
constexpr double kPlotTop = 52.0;
constexpr double kPixelsPerPpm = 5.0;
constexpr double kFooterHeight = 24.0;
// Fractions of the strip width: the markers sit 16.96 and 36.04 pixels from the strip's left edge.
// They lie evenly about its centre, and a link runs from one strip's own column to the next
// strip's i-1 column.
constexpr double kPrevColumn = 0.32;  // where in a strip the CA/CB of i-1 sit
constexpr double kOwnColumn = 0.68;   // where the residue's own CA/CB sit

// The carbon axis, drawn downward as in NMR strips: 10 to 75 ppm, widened in steps of 5 ppm to
// hold every shift of the report but never past 0 to 200 ppm.
struct CarbonAxis {
  double top = 10.0;
  double bottom = 75.0;

  // Larger shifts lie lower: on the default axis 58 ppm falls at 52 + (58 - 10) x 5 = 292. A shift
  // beyond the axis is held at its edge, so it is drawn there and not outside the plot.
  double y(double ppm) const { return kPlotTop + (std::clamp(ppm, top, bottom) - top) * kPixelsPerPpm; }
  double height() const { return (bottom - top) * kPixelsPerPpm; }
};

CarbonAxis carbon_axis(const std::vector<ReportResidue>& residues) {
  CarbonAxis axis;
  for (const ReportResidue& r : residues) {
    // The carbons of i-1 count as well, since they are drawn on the same axis.
    for (const double ppm : {r.shifts.ca, r.shifts.cb, r.shifts.ca_prev, r.shifts.cb_prev}) {
      if (!std::isfinite(ppm)) continue;
      // Rounds outward to a multiple of 5: a shift of 8.2 moves the top to 5, and one of 77.3
      // moves the bottom to 80. The min and max against the current ends mean the axis can grow
      // but not shrink below its default.
      axis.top = std::min(axis.top, std::max(0.0, 5.0 * std::floor(ppm / 5.0)));
      axis.bottom = std::max(axis.bottom, std::min(200.0, 5.0 * std::ceil(ppm / 5.0)));
    }
  }
  return axis;
}

// Rows of at most 20 strips, filled evenly so that the last row is not left with a few.
std::size_t strips_per_row(std::size_t residues) {
  // Both divisions round up. 45 residues need 3 rows and get 15 strips in each; 41 also need 3 and
  // get 14, 14 and 13. With no residues `rows` would be 0 and the next line would divide by it, so
  // the caller has to leave early for an empty report.
  const std::size_t rows = (residues + kMostStripsPerRow - 1) / kMostStripsPerRow;
  return (residues + rows - 1) / rows;
}

// Neither the attributes nor the text is escaped here, so callers pass markup that is ready to
// insert.
std::string svg_text(double x, double y, std::string_view attributes, std::string_view text) {
  return "<text x=\"" + fixed(x, 1) + "\" y=\"" + fixed(y, 1) + "\" " + std::string(attributes) + ">" +
         std::string(text) + "</text>";
}

std::string axis_svg(const CarbonAxis& axis, double right) {
  std::string svg = "<g class=\"axis\" font-size=\"11\">";
  // Starts at the first multiple of 10 on or below the top edge of the plot: an axis that begins
  // at 5 ppm gets its first line at 10. The step stays 10 even where the axis ends on a 5.
  for (double ppm = 10.0 * std::ceil(axis.top / 10.0); ppm <= axis.bottom; ppm += 10.0) {
    const std::string y = fixed(axis.y(ppm), 1);
    svg += "<line x1=\"" + fixed(kAxisWidth - 6, 1) + "\" x2=\"" + fixed(right, 1) + "\" y1=\"" + y + "\" y2=\"" + y +
           "\" stroke=\"#c4c4c4\"/>";
    svg += svg_text(kAxisWidth - 8, axis.y(ppm) + 4, "text-anchor=\"end\"", fixed(ppm, 0));
  }
  // The caption is turned by -90 degrees about its own anchor point, so it reads upward and stays
  // centred on the plot whatever the axis height.
  const double middle = kPlotTop + axis.height() / 2;
  svg += "<text transform=\"translate(12 " + fixed(middle, 1) + ") rotate(-90)\" text-anchor=\"middle\">" +
         "<tspan baseline-shift=\"super\" font-size=\"8\">13</tspan>C (ppm)</text>";
  return svg + "</g>";
}

std::string ca_marker(double x, double y, bool filled) {
  return "<circle cx=\"" + fixed(x, 1) + "\" cy=\"" + fixed(y, 1) + "\" r=\"4.2\" fill=\"" +
         (filled ? "#000" : "#fff") + "\" stroke=\"#000\" stroke-width=\"1.4\"/>";
}

// A rectangle is placed by its corner, so half the side of 7.6 is taken off to centre the square
// on the point, as the circle for CA is.
std::string cb_marker(double x, double y, bool filled) {
  return "<rect x=\"" + fixed(x - 3.8, 1) + "\" y=\"" + fixed(y - 3.8, 1) + "\" width=\"7.6\" height=\"7.6\" fill=\"" +
         (filled ? "#000" : "#fff") + "\" stroke=\"#000\" stroke-width=\"1.4\"/>";
}

// Each carbon is tested on its own, so a strip may hold from none to four markers. The test has to
// come first, because an absent shift would give a coordinate of `-`. Hollow markers are the
// carbons of i-1, filled ones the residue's own.
std::string shift_markers(const StripShifts& s, double x0, const CarbonAxis& axis) {
  const double prev_x = x0 + kPrevColumn * kStripWidth, own_x = x0 + kOwnColumn * kStripWidth;
  std::string svg;
  if (std::isfinite(s.ca_prev)) svg += ca_marker(prev_x, axis.y(s.ca_prev), false);
  if (std::isfinite(s.cb_prev)) svg += cb_marker(prev_x, axis.y(s.cb_prev), false);
  if (std::isfinite(s.ca)) svg += ca_marker(own_x, axis.y(s.ca), true);
  if (std::isfinite(s.cb)) svg += cb_marker(own_x, axis.y(s.cb), true);
  return svg;
}

std::string strip_tooltip(const ReportResidue& r) {
  const ClassStyle& style = style_of(r.confidence);
  std::string tip = residue_label(r) + ": " + std::string(style.word);
  // The share and probability are shown where a spin system is placed; without one they would
  // describe an empty placement. The line breaks are part of the title text, and absent shifts
  // show as dashes.
  if (r.spin_system > 0) tip += ", " + placement_label(r) + " " + percent(r.share);
  if (r.spin_system > 0) tip += "\nprobability " + percent(r.probability);
  // A stretch of 0 means it was not worked out, so it is left out and not shown as a length.
  if (r.stretch > 0) tip += ", stretch of " + std::to_string(r.stretch) + " linked residues";
  tip += "\nH " + fixed(r.shifts.h, 2) + "  N " + fixed(r.shifts.n, 1);
  tip += "\nCA " + fixed(r.shifts.ca, 2) + "  CB " + fixed(r.shifts.cb, 2) + "\ni-1: CA " + fixed(r.shifts.ca_prev, 2) +
         "  CB " + fixed(r.shifts.cb_prev, 2);
  return "<title>" + tip + "</title>";
}

// `column` is the strip's place within its row and decides the shading, so neighbouring strips
// alternate and each row starts with the same grey. `x0` is the strip's left edge. Links are left
// to strip_row_svg, because they cross from one strip to another.
std::string strip_svg(const ReportResidue& r, LinkState link, std::size_t column, double x0, const CarbonAxis& axis) {
  const ClassStyle& style = style_of(r.confidence);
  const double centre = x0 + kStripWidth / 2, bottom = kPlotTop + axis.height();
  std::string svg = "<g class=\"strip\" id=\"r" + std::to_string(r.number) + "\" data-residue=\"" +
                    std::to_string(r.number) + "\" data-class=\"" + std::string(style.word) + "\" data-link=\"" +
                    std::string(link_word(link)) + "\">" + strip_tooltip(r);
  // The background reaches 4 pixels beyond the plot above and below, which leaves room for markers
  // that sit on the edge of the axis. Its class `bg` is what the `:target` rule in the page style
  // outlines.
  svg += "<rect class=\"bg\" x=\"" + fixed(x0 + 2, 1) + "\" y=\"" + fixed(kPlotTop - 4, 1) + "\" width=\"" +
         fixed(kStripWidth - 4, 1) + "\" height=\"" + fixed(axis.height() + 8, 1) + "\" fill=\"" +
         (column % 2 == 0 ? "#e4e4e4" : "#d8d8d8") + "\" fill-opacity=\"0.5\"/>";
  svg += "<rect x=\"" + fixed(x0 + 1, 1) + "\" y=\"2\" width=\"" + fixed(kStripWidth - 2, 1) +
         "\" height=\"15\" fill=\"" + std::string(style.fill) + "\" stroke=\"#555\"" +
         (r.confidence == ConfidenceClass::none ? " stroke-dasharray=\"3 2\"" : "") + "/>";
  svg += svg_text(centre, 13, "text-anchor=\"middle\" font-size=\"10\" fill=\"" + std::string(style.ink) + "\"",
                  style.short_word);
  svg += svg_text(centre, 31, "text-anchor=\"middle\" font-size=\"12\" font-weight=\"bold\"", residue_label(r));
  if (r.spin_system > 0)
    svg += svg_text(centre, 43, "text-anchor=\"middle\" font-size=\"9\" fill=\"#333\"",
                    placement_label(r) + " " + percent(r.share));
  svg += shift_markers(r.shifts, x0, axis);
  const std::string footer_attributes =
      std::string("text-anchor=\"middle\" font-size=\"8.5\"") +
      (is_broken(link) ? " fill=\"" + std::string(kBrokenColour) + "\" font-weight=\"bold\"" : " fill=\"#888\"");
  // The first residue gets no footer, as it has no predecessor. A proline does get its word, in
  // grey, which explains why no line reaches it.
  if (link != LinkState::first) svg += svg_text(centre, bottom + 16, footer_attributes, link_word(link));
  return svg + "</g>";
}

// One carbon's link from the previous residue's own shift to the i-1 shift this residue claims.
// When one end is absent a broken link shows as a dashed stub ending in a cross.
std::string link_segment(double x1, double from_ppm, double x2, double to_ppm, bool broken, const CarbonAxis& axis) {
  const bool has_from = std::isfinite(from_ppm), has_to = std::isfinite(to_ppm);
  if (!has_from && !has_to) return "";
  // A link that is ok through one carbon may lack an end for the other. That carbon gets no line,
  // because a stub would mark a sound link as broken.
  if (!broken && !(has_from && has_to)) return "";
  const std::string stroke =
      broken ? "stroke=\"" + std::string(kBrokenColour) + "\" stroke-width=\"2\" stroke-dasharray=\"4 3\""
             : "stroke=\"" + std::string(kLinkColour) + "\" stroke-width=\"1.5\"";
  // An absent end borrows the height of the present one, so the stub runs level: from 58 ppm with
  // nothing claimed, both ends lie at 58.
  const double y1 = axis.y(has_from ? from_ppm : to_ppm), y2 = axis.y(has_to ? to_ppm : from_ppm);
  std::string svg = "<line class=\"" + std::string(broken ? "link-broken" : "link-ok") + "\" x1=\"" + fixed(x1, 1) +
                    "\" y1=\"" + fixed(y1, 1) + "\" x2=\"" + fixed(x2, 1) + "\" y2=\"" + fixed(y2, 1) + "\" " + stroke +
                    "/>";
  if (has_from && has_to) return svg;
  // The cross marks the side without a shift: the right end when the previous residue's shift is
  // there, the left end when the claimed one is. The path draws two diagonals of a 7 pixel square,
  // hence the offset of 3.5.
  const double cross_x = has_from ? x2 : x1, cross_y = has_from ? y2 : y1;
  svg += "<path d=\"M" + fixed(cross_x - 3.5, 1) + " " + fixed(cross_y - 3.5, 1) + "l7 7m0 -7l-7 7\" stroke=\"" +
         std::string(kBrokenColour) + "\" stroke-width=\"2\"/>";
  return svg;
}

std::string links_svg(const ReportResidue& previous, const ReportResidue& r, LinkState link, double from_x, double x0,
                      const CarbonAxis& axis) {
  const double to_x = x0 + kPrevColumn * kStripWidth;
  // The state belongs to the residue, not to one carbon: when CB alone disagrees, the CA line is
  // drawn in the broken style too.
  const bool broken = is_broken(link);
  return "<g class=\"link\" data-residue=\"" + std::to_string(r.number) + "\">" +
         link_segment(from_x, previous.shifts.ca, to_x, r.shifts.ca_prev, broken, axis) +
         link_segment(from_x, previous.shifts.cb, to_x, r.shifts.cb_prev, broken, axis) + "</g>";
}

// `first` must be a valid index and `row_length` at least 1. The last row may be shorter than the
// others, and the picture's width follows the number of strips it really holds.
std::string strip_row_svg(const std::vector<ReportResidue>& residues, std::size_t first, std::size_t row_length,
                          const CarbonAxis& axis) {
  const std::size_t end = std::min(residues.size(), first + row_length);
  const double width = kAxisWidth + static_cast<double>(end - first) * kStripWidth + 4;
  const double height = kPlotTop + axis.height() + kFooterHeight;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + fixed(width, 0) + "\" height=\"" +
                    fixed(height, 0) + "\" viewBox=\"0 0 " + fixed(width, 0) + " " + fixed(height, 0) +
                    "\" role=\"img\" aria-label=\"carbon strips of residues " + std::to_string(residues[first].number) +
                    " to " + std::to_string(residues[end - 1].number) + "\" font-family=\"DejaVu Sans, sans-serif\">";
  svg += axis_svg(axis, width - 4);
  // Links are collected apart and appended after the strips. SVG paints in document order, so a
  // line written with its strip would be covered in part by the background of the next one.
  std::string links;
  for (std::size_t i = first; i < end; ++i) {
    const double x0 = kAxisWidth + static_cast<double>(i - first) * kStripWidth;
    const LinkState link = link_state(residues, i);
    svg += strip_svg(residues[i], link, i - first, x0, axis);
    // Skipping the first residue also protects the access to i - 1 below.
    if (link == LinkState::first || link == LinkState::proline) continue;
    // The previous strip's own column lies 16.96 pixels left of this strip. At the start of a
    // later row that strip is on the row above, so the line starts at the axis edge instead, still
    // at the height of the previous residue's shift.
    const double from_x = i == first ? kAxisWidth : x0 - kStripWidth + kOwnColumn * kStripWidth;
    links += links_svg(residues[i - 1], residues[i], link, from_x, x0, axis);
  }
  return svg + links + "</svg>\n";
}

std::string strip_legend() {
  // Uses the same marker functions and link colours as the plot, so the key follows a change to
  // them. The positions are set by hand within a width of 560, so longer wording means moving the
  // items to its right.
  return "<div class=\"legend\"><svg width=\"560\" height=\"22\" xmlns=\"http://www.w3.org/2000/svg\" "
         "font-size=\"12\" font-family=\"DejaVu Sans, sans-serif\">" +
         ca_marker(8, 11, true) + cb_marker(22, 11, true) + svg_text(32, 15, "", "CA, CB of the residue") +
         ca_marker(190, 11, false) + cb_marker(204, 11, false) + svg_text(214, 15, "", "CA, CB of i-1 it claims") +
         "<line x1=\"378\" y1=\"11\" x2=\"404\" y2=\"11\" stroke=\"" + std::string(kLinkColour) +
         "\" stroke-width=\"1.5\"/>" + svg_text(410, 15, "", "link ok") +
         "<line x1=\"466\" y1=\"11\" x2=\"492\" y2=\"11\" stroke=\"" + std::string(kBrokenColour) +
         "\" stroke-width=\"2\" stroke-dasharray=\"4 3\"/>" + svg_text(498, 15, "", "broken") + "</svg></div>\n";
}

std::string strips_section(const ReportData& report) {
  std::string html = "<section id=\"strips\" class=\"strips\">\n<h2>Strips</h2>\n";
  // The early return is needed as well as helpful: strips_per_row cannot take a count of 0.
  if (report.residues.empty()) return html + "<p>The report holds no residues.</p>\n</section>\n";
  html +=
      "<p class=\"note\">Each strip shows a residue's own CA and CB and the CA and CB of residue i-1 that its "
      "sequential peak claims. A line joins the previous residue's own shifts to them: solid when they match, "
      "dashed red when they do not (mismatch) or when one side has no shift (missing). A proline has no amide "
      "peaks, so its link is not drawn (proline).</p>\n";
  html += strip_legend();
  // One axis and one row length serve the whole report, so a given shift lies at the same height
  // in every row.
  const CarbonAxis axis = carbon_axis(report.residues);
  const std::size_t row_length = strips_per_row(report.residues.size());
  for (std::size_t first = 0; first < report.residues.size(); first += row_length)
    html += strip_row_svg(report.residues, first, row_length, axis);
  return html + "</section>\n";
}

// ---- unassigned and alternatives ------------------------------------------------------------------

std::string unassigned_section(const ReportData& report) {
  std::string html = "<section id=\"unassigned\">\n<h2>Unassigned spin systems and peaks</h2>\n";
  if (report.unassigned.empty()) return html + "<p>Every spin system and peak is placed.</p>\n</section>\n";
  html += "<table class=\"unassigned\">\n<thead><tr><th>item</th><th>shifts or reason</th></tr></thead>\n<tbody>\n";
  for (const UnassignedItem& item : report.unassigned)
    html += "<tr><td>" + escape_html(item.what) + "</td><td>" + escape_html(item.detail) + "</td></tr>\n";
  return html + "</tbody>\n</table>\n</section>\n";
}

// `what` is inserted as it is, so text from the report has to be escaped by the caller. The bar is
// 60 pixels long at a share of 1; a share of 0.85 gives 51.0.
std::string share_cell(std::string_view what, double share) {
  const double width = 60.0 * (std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0.0);
  return "<span class=\"share\">" + std::string(what) + " " + percent(share) +
         "<span class=\"bar\" style=\"width:" + fixed(width, 1) + "px\"></span></span>";
}

// Needs at least one alternative, because it reads the front of the list. The report data keeps
// them best first, so that entry's share is the sort key of the last column.
std::string alternative_row(const ReportResidue& r) {
  const ClassStyle& style = style_of(r.confidence);
  const double top = r.alternatives.front().share;
  std::string html = "<tr><td data-sort=\"" + std::to_string(r.number) + "\"><a href=\"#r" + std::to_string(r.number) +
                     "\">" + residue_label(r) + "</a></td>";
  // Sorts by the enum's value and not by the word: high is 0 and none is 3, so the first click
  // puts high at the top. Reordering the enum would change this sort.
  html += "<td data-sort=\"" + std::to_string(static_cast<int>(r.confidence)) + "\"><span class=\"badge " +
          std::string(style.css) + "\">" + std::string(style.word) + "</span></td>";
  html += "<td data-sort=\"" + fixed(r.share, 4) + "\">" + share_cell(placement_label(r), r.share) + "</td>";
  // A share that is not finite sorts as 0; otherwise the key would be a dash, which the script
  // cannot read as a number.
  html += "<td data-sort=\"" + fixed(std::isfinite(top) ? top : 0.0, 4) + "\">";
  for (const Alternative& alternative : r.alternatives)
    html += share_cell(escape_html(alternative.what), alternative.share);
  return html + "</td></tr>\n";
}

std::string alternatives_section(const ReportData& report) {
  std::string html = "<section id=\"alternatives\">\n<h2>Residues with alternatives</h2>\n";
  // The rows are built before the table head, so that a report without alternatives gets a
  // sentence in place of an empty table.
  std::string rows;
  for (const ReportResidue& r : report.residues)
    if (!r.alternatives.empty()) rows += alternative_row(r);
  if (rows.empty()) return html + "<p>No residue has an alternative placement.</p>\n</section>\n";
  html += "<p class=\"note\">Share: how far the runs agree on each placement.</p>\n";
  html +=
      "<table class=\"alternatives sortable-table\">\n<thead><tr><th data-sortable>residue</th><th data-sortable>"
      "class</th><th data-sortable>placed</th><th data-sortable>alternatives</th></tr></thead>\n<tbody>\n";
  return html + rows + "</tbody>\n</table>\n</section>\n";
}

}  // namespace

// Works in a single pass over the input, so the ampersands it writes are not escaped again. Both
// kinds of quote are replaced, which makes the result fit for quoted attributes as well as for
// element text.
std::string escape_html(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default:
        // Control characters other than tab and line ends, and DEL, become U+FFFD, written as its
        // three UTF-8 bytes. The cast matters where char is signed: the bytes of a multi-byte
        // character would be negative there, pass the test for less than 0x20 and be replaced one
        // by one.
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == '\x7f')
          escaped += "\xEF\xBF\xBD";
        else
          escaped += c;
    }
  }
  return escaped;
}

std::string render_report_html(const ReportData& report) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      escape_html(page_title(report)) + "</title>\n" + page_style() + "</head>\n<body>\n";
  html += header_section(report) + summary_section(report) + sequence_section(report) + strips_section(report) +
          unassigned_section(report) + alternatives_section(report);
  // The script follows the sections so that the tables are already in the document when it looks
  // for them.
  html += std::string(page_script()) + "</body>\n</html>\n";
  return html;
}

}  // namespace orvelle::exporting
