#pragma once
// The assignment report as one self-contained HTML page (inline CSS and SVG, no network): summary,
// sequence coloured by confidence, a carbon strip per residue, unassigned items and alternatives.

#include <string>
#include <string_view>

#include "export/report_data.hpp"

namespace orvelle::exporting {

// The text safe to place in HTML content or a quoted attribute: `& < > " '` become entities and
// control characters other than tab and line ends become U+FFFD.
std::string escape_html(std::string_view text);

// The whole page. Every text taken from the report is escaped.
std::string render_report_html(const ReportData& report);

}  // namespace orvelle::exporting
