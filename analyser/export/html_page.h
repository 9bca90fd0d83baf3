// The HTML page of a run: one self-contained HTML5 file (inline style and
// SVG, no script, nothing fetched) with the period, three charts of the
// activity tables, and the report's sections as tables with the same
// figures.  Like the JSON document it is written as the sections print
// their rows.
#pragma once

#include <string>
#include <string_view>

#include "analyser/run/section_rows.h"
#include "common/text_sink.h"

namespace tlvx {

struct HtmlPage {
  TextSink* sink = nullptr;
  int rows = 0;     // rows of the section being written; -1 once its body is closed
  int columns = 0;  // of the table being written
  std::string piece;
};

void HtmlStartPage(HtmlPage& page);
void HtmlBegin(HtmlPage& page, Section section);
/// A row, its cells formed as the section's table describes them.
void HtmlRow(HtmlPage& page, Section section, RowValues values);
/// The section's totals, below its rows.
void HtmlTotals(HtmlPage& page, Section section, RowValues values);
void HtmlSummary(HtmlPage& page, const SummaryFigures& figures);
void HtmlEnd(HtmlPage& page, Section section);
void HtmlFinishPage(HtmlPage& page);

/// Appends code page 437 text as UTF-8 with the characters HTML gives a
/// meaning escaped; trailing blanks are left out.
void AppendHtmlText(std::string& out, std::string_view cp437);
/// A whole number as the report writes it (thousands grouped by commas,
/// never the overflow mark).
std::string GroupedNumber(int64_t value);
/// A real with `decimals` places, rounded as the report rounds.
std::string FixedNumber(double value, int decimals);
std::string FixedNumber(float value, int decimals);

}  // namespace tlvx
