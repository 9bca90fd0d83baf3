// The page is written top to bottom as the run goes: the head and the
// charts when the report starts (the activity tables are complete by then),
// each section's table as the section prints its rows, the summary last.
// Tables sit in a box that scrolls sideways on a narrow screen; printing
// drops the scrolling and keeps rows and charts whole.  The figures are
// formatted through the report's own masks, so they round as the report
// does; the totals cells carry ids for whoever reads the page by machine.
#include "analyser/export/html_page.h"

#include <span>
#include <string>

#include "analyser/export/run_texts.h"
#include "analyser/export/svg_charts.h"
#include "analyser/run/date_window.h"
#include "analyser/run/local_time.h"
#include "analyser/run/run_records.h"
#include "common/ascii.h"
#include "common/cp437.h"
#include "common/number_format.h"

namespace tlvx {

namespace {

// The colour variables at the top are used by the legend keys and the bars alike, through the
// classes out, in, mail, files and failed, so a colour is changed in one place. In print, tfoot
// becomes an ordinary row group; as a footer group a browser may repeat the totals at the foot of
// each printed page. The raw string ends at the first closing parenthesis followed by a double
// quote, so the style must not contain that pair.
constexpr const char* kStyle = R"(<style>
:root{--ink:#1c2430;--muted:#56606e;--rule:#d5dbe3;--band:#f3f6f9;--out:#2466a8;--in:#e07b22;--mail:#2f8552;--files:#7b55c7;--total:#2c7a8c;--failed:#b8323a}
*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%;text-size-adjust:100%}
body{margin:0 auto;max-width:75rem;padding:1rem 1.25rem 2rem;font:16px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,"Helvetica Neue",Arial,sans-serif;color:var(--ink);background:#fff}
header h1{font-size:1.45rem;margin:.25rem 0}
header p{margin:.2rem 0;color:var(--muted)}
h2{font-size:1.1rem;margin:2rem 0 .6rem;padding-bottom:.2rem;border-bottom:2px solid var(--rule)}
.charts{display:grid;grid-template-columns:repeat(auto-fit,minmax(min(100%,28rem),1fr));gap:1rem;margin-top:1rem}
figure{margin:0;padding:.75rem;border:1px solid var(--rule);border-radius:.5rem;background:#fff}
#chart-nodes{grid-column:1/-1}
#chart-nodes svg{max-width:40rem}
figcaption{font-weight:600}
.legend{margin:.2rem 0 .4rem;font-size:.85rem;color:var(--muted)}
.key::before{content:"";display:inline-block;width:.8em;height:.8em;margin:0 .3em 0 .6em;vertical-align:-.05em;border-radius:2px}
.key.out::before{background:var(--out)}.key.in::before{background:var(--in)}
.key.mail::before{background:var(--mail)}.key.files::before{background:var(--files)}.key.failed::before{background:var(--failed)}
svg{display:block;width:100%;height:auto;overflow:visible}
svg text{font-size:13px;fill:var(--muted)}
svg text.name{fill:var(--ink)}
.grid{stroke:var(--rule);stroke-width:1}
.bar.out{fill:var(--out)}.bar.in{fill:var(--in)}.bar.mail{fill:var(--mail)}.bar.files{fill:var(--files)}.bar.total{fill:var(--total)}.bar.failed{fill:var(--failed)}
.scroll{overflow-x:auto;-webkit-overflow-scrolling:touch}
table{border-collapse:collapse;width:100%;font-size:.9rem;font-variant-numeric:tabular-nums}
th,td{padding:.3rem .55rem;border-bottom:1px solid var(--rule);text-align:right;white-space:nowrap}
th:first-child,td:first-child,.text{text-align:left}
thead th{background:var(--band);font-weight:600;vertical-align:bottom}
tfoot td{font-weight:700;border-top:2px solid var(--ink);border-bottom:none}
td.none{text-align:center;color:var(--muted);font-style:italic}
.summary{display:grid;grid-template-columns:repeat(auto-fit,minmax(min(100%,20rem),1fr));gap:0 2rem}
.summary th{text-align:left;font-weight:normal;background:none}
footer{margin-top:2rem;font-size:.85rem;color:var(--muted)}
@media (max-width:40rem){body{padding:.6rem .6rem 1.5rem;font-size:15px}table{font-size:.82rem}th,td{padding:.25rem .4rem}}
@media print{@page{margin:1.5cm}body{max-width:none;padding:0;font-size:10pt}
.charts{grid-template-columns:1fr 1fr}figure{border-color:#999}
.scroll{overflow:visible}table{font-size:8.5pt}tfoot{display:table-row-group}
figure,tr,.summary table{break-inside:avoid}h2{break-after:avoid}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}}
</style>
)";

// Writes through the sink the page borrows. OpenExports sets the pointer after it resets the page
// and before HtmlStartPage; a page without a sink must not get here.
void Put(HtmlPage& page, std::string_view text) { WriteText(*page.sink, text); }

// An escaped copy, for text that is joined into larger pieces of markup.
std::string Text(std::string_view cp437) {
  std::string out;
  AppendHtmlText(out, cp437);
  return out;
}

// A data cell, optionally with an id.
void Cell(std::string& out, const std::string& text, std::string_view id = {},
          std::string_view cls = {}) {
  // The text, id and class go out as they come, so a caller passes text that is already escaped,
  // as FieldText returns it.
  out += "<td";
  if (!id.empty()) {
    out += " id=\"";
    out += id;
    out += '"';
  }
  if (!cls.empty()) {
    out += " class=\"";
    out += cls;
    out += '"';
  }
  out += '>';
  out += text;
  out += "</td>";
}

// A text column is aligned left; the first column always is.
bool AlignedLeft(std::span<const RowField> fields, size_t column) {
  // Column 0 gives false because the style sheet already aligns first cells left and no class is
  // needed. The column must exist in the fields; there is no bounds check.
  return column > 0 && fields[column].form == FieldForm::kText;
}

// Leaves the section, the scrolling box, the table and its body open for the rows. CloseBody and
// CloseTable end them, in that order. The key, title and column heads are written unescaped, so
// the section tables must hold text that is valid as HTML.
void OpenTable(HtmlPage& page, const SectionTable& table) {
  std::string& out = page.piece;
  out.clear();
  out += "<section id=\"";
  out += table.key;
  out += "\">\n<h2>";
  out += table.title;
  out += "</h2>\n<div class=\"scroll\"><table>\n<thead><tr>";
  for (size_t i = 0; i < table.fields.size(); ++i) {
    out +=
        AlignedLeft(table.fields, i) ? "<th scope=\"col\" class=\"text\">" : "<th scope=\"col\">";
    out += table.fields[i].head;
    out += "</th>";
  }
  out += "</tr></thead>\n<tbody>\n";
  Put(page, out);
  // Starts the count afresh for each table, since the one before may have left it at -1. The
  // column count is kept for the colspan of the line that stands in for missing rows.
  page.rows = 0;
  page.columns = static_cast<int>(table.fields.size());
}

// A table without rows gets one cell across all its columns, so the reader sees a message and not
// a bare head. The message is built in page.piece and overwrites whatever is there, so a caller
// must not have begun its own piece yet.
void CloseBody(HtmlPage& page) {
  if (page.rows == 0) {
    page.piece = "<tr><td class=\"none\" colspan=\"" + std::to_string(page.columns) +
                 "\">No records to process for this report.</td></tr>\n";
    Put(page, page.piece);
  }
  Put(page, "</tbody>\n");
}

void CloseTable(HtmlPage& page) { Put(page, "</table></div>\n</section>\n"); }

// The float parameter selects the single-real overload of FixedNumber, and with it the mask for
// singles.
std::string Minutes(float minutes) { return FixedNumber(minutes, 1); }

std::string FieldText(const RowField& field, const FieldValue& value);

// The value goes through Cell and carries the id; the label is written as it is, so it must need
// no escaping.
void SummaryRow(std::string& out, std::string_view label, const std::string& value,
                std::string_view id) {
  out += "<tr><th scope=\"row\">";
  out += label;
  out += "</th>";
  Cell(out, value, id);
  out += "</tr>\n";
}

}  // namespace

// Appends to what `out` already holds. Quotes and apostrophes are escaped too, so the result also
// fits inside an attribute value. For example, A<B followed by two blanks becomes A&lt;B.
void AppendHtmlText(std::string& out, std::string_view cp437) {
  cp437 = TrimTrailingBlanks(cp437);
  for (const char c : cp437) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default: {
        // A plain char may be signed, and a byte such as 0xB3 would then be negative and fail as a
        // code page index. Printable ASCII is the same in UTF-8 and is copied; control bytes, 127
        // and the upper half go through the code page conversion.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127) {
          out += c;
        } else {
          AppendCp437AsUtf8(out, byte);
        }
      }
    }
  }
}

namespace {

// A mask with a wide whole part: one decimal ends it in ".#", two in ".##", and none leaves out
// the point. The width shows up as leading blanks, which the callers trim.
std::string RealMask(int decimals) {
  std::string mask = "###################";
  if (decimals > 0) mask += "." + std::string(static_cast<size_t>(decimals), '#');
  return mask;
}

}  // namespace

// For example, 1234567 becomes 1,234,567; the blanks that pad the mask are trimmed from the front.
std::string GroupedNumber(int64_t value) {
  // Wide enough for any 64-bit value, so the mask never overflows.
  return std::string(TrimLeadingBlanks(FormatMasked("#,###,###,###,###,###,###", value)));
}

// The type of the argument chooses between this overload and the one for float, so a cast at the
// call can change which mask rounds the figure.
std::string FixedNumber(double value, int decimals) {
  return std::string(TrimLeadingBlanks(FormatMasked(RealMask(decimals), value)));
}

// A single real goes through the single-real mask, as in the report.
std::string FixedNumber(float value, int decimals) {
  return std::string(TrimLeadingBlanks(FormatMasked(RealMask(decimals), value)));
}

namespace {

// The form decides which member of the value is read: text, whole or real. The section must
// therefore have filled the member that its field table calls for. Only the text forms need
// escaping, as the others yield digits and signs. A kMoney value of 3.5 becomes $3.50.
std::string FieldText(const RowField& field, const FieldValue& value) {
  std::string text;
  switch (field.form) {
    case FieldForm::kText:
    case FieldForm::kDuration:
      text = Text(value.text);
      break;
    case FieldForm::kCount:
      text = GroupedNumber(value.whole);
      break;
    case FieldForm::kTenths:
      text = Minutes(static_cast<float>(value.real));
      break;
    case FieldForm::kMoney:
      text = "$" + FixedNumber(value.real, 2);
      break;
  }
  // The unit follows the figure after one blank and is added unescaped.
  if (!field.unit.empty()) {
    text += ' ';
    text += field.unit;
  }
  return text;
}

}  // namespace

namespace {

// The period with its years when the pass dated its lines, else as the
// report shows it.
std::string PeriodText() {
  const PeriodDates& d = run.periodDates;
  // Both ends must be known; with only one, the whole period falls back to the report's texts, so
  // the two styles are never mixed. Those texts are escaped one by one, which also drops their
  // padding before the single blanks are put between them.
  if (d.startKnown && d.endKnown) return DateTimeText(d.start) + " to " + DateTimeText(d.end);
  return Text(run.texts.strlg) + " " + Text(run.texts.hrsto) + " " + Text(run.texts.endlg) + " " +
         Text(run.texts.hours);
}

}  // namespace

// Writes everything above the first section in one piece. It has to run after the log pass,
// because the logs and charts are taken from run.activity as it stands now and nothing goes back
// to correct them. The title, period and system name are escaped once here and then used in both
// the head and the body.
void HtmlStartPage(HtmlPage& page) {
  const std::string title = Text(ReportTitle());
  const std::string period = PeriodText();
  std::string system;
  std::string name;
  // The system name stays empty when none is found or when it is only blanks; the prefix in the
  // title and the paragraph above the heading are then both left out.
  if (SystemNameOfRun(name) && !name.empty()) system = Text(name);

  std::string& out = page.piece;
  out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  if (!system.empty()) out += system + ": ";
  out += title + " " + period + "</title>\n";
  out += kStyle;
  out += "</head>\n<body>\n<header>\n";
  if (!system.empty()) out += "<p id=\"system\">" + system + "</p>\n";
  out += "<h1>" + title + "</h1>\n<p id=\"period\">" + period + "</p>\n<p id=\"logs\">";
  // Joins the logs with commas, as in "Logs read: a.log (1,204 lines), b.log (not found)". With no
  // logs the paragraph stays, but empty.
  bool first = true;
  for (const LogRead& log : run.activity.logs) {
    out += first ? "Logs read: " : ", ";
    first = false;
    out += Text(log.name);
    out += log.found ? " (" + GroupedNumber(log.lines) + " lines)" : " (not found)";
  }
  // The first 16 characters end at the minutes: 2026-03-14 08:05:12 is cut to 2026-03-14 08:05.
  out += "</p>\n<p id=\"made\">Made " + DateTimeText(LocalNow()).substr(0, 16) + "</p>\n";
  out += "</header>\n<div class=\"charts\">\n";
  AppendHourChart(out, run.activity);
  AppendDayCharts(out, run.activity);
  AppendTopNodesChart(out, run.activity);
  out += "</div>\n";
  Put(page, out);
}

// A section runs in a fixed order: HtmlBegin, its rows, HtmlTotals if it has any, then HtmlEnd.
void HtmlBegin(HtmlPage& page, Section section) { OpenTable(page, TableOf(section)); }

// The values are matched to the fields by position, so there must be at least as many values as
// fields, in the table's order.
void HtmlRow(HtmlPage& page, Section section, RowValues values) {
  const std::span<const RowField> fields = TableOf(section).fields;
  std::string& out = page.piece;
  out = "<tr>";
  for (size_t i = 0; i < fields.size(); ++i)
    Cell(out, FieldText(fields[i], values[i]), {}, AlignedLeft(fields, i) ? "text" : "");
  out += "</tr>\n";
  Put(page, out);
  // Any count above zero keeps CloseBody from writing the "No records" line.
  ++page.rows;
}

// Each totals cell stands under the column after the first and carries the
// id "<table>-total-<field>".
void HtmlTotals(HtmlPage& page, Section section, RowValues values) {
  const SectionTable& table = TableOf(section);
  // Has to come before the piece is filled, because CloseBody may build its own line in the same
  // string.
  CloseBody(page);
  std::string& out = page.piece;
  out = "<tfoot><tr>";
  Cell(out, "Totals");
  std::string id;
  for (size_t i = 0; i < table.totals.size(); ++i) {
    id = std::string(table.key) + "-total-" + std::string(table.totals[i].name);
    // The "Totals" cell takes column 0, so total i stands in column i + 1 and takes its alignment
    // from there. A table therefore needs fewer totals than fields.
    Cell(out, FieldText(table.totals[i], values[i]), id,
         AlignedLeft(table.fields, i + 1) ? "text" : "");
  }
  out += "</tr></tfoot>\n";
  Put(page, out);
  // Keeps HtmlEnd from closing the body a second time. No row may follow: it would raise the count
  // to 0, and HtmlEnd would then write the "No records" line below the totals.
  page.rows = -1;  // the body is closed
}

// Without totals the body is still open and is closed here; after HtmlTotals only the table and
// its section remain.
void HtmlEnd(HtmlPage& page, Section) {
  if (page.rows >= 0) CloseBody(page);
  CloseTable(page);
}

// Stands apart from the section tables: two label and value tables side by side, with no use of
// the row count.
void HtmlSummary(HtmlPage& page, const SummaryFigures& f) {
  std::string& out = page.piece;
  out = "<section id=\"summary\">\n<h2>Summary</h2>\n<div class=\"summary\">\n<table>\n<tbody>\n";
  SummaryRow(out, "BBS callers at 14400 (and 38400)", GroupedNumber(f.bbs14400),
             "summary-bbs14400");
  SummaryRow(out, "BBS callers at 9600", GroupedNumber(f.bbs9600), "summary-bbs9600");
  SummaryRow(out, "BBS callers at 2400", GroupedNumber(f.bbs2400), "summary-bbs2400");
  SummaryRow(out, "BBS callers at 1200", GroupedNumber(f.bbs1200), "summary-bbs1200");
  SummaryRow(out, "BBS callers at other speeds", GroupedNumber(f.bbsOther), "summary-bbsOther");
  SummaryRow(out, "Total BBS calls", GroupedNumber(f.bbsCalls), "summary-bbsCalls");
  SummaryRow(out, "Net password errors", GroupedNumber(f.passwordErrors), "summary-passwordErrors");
  SummaryRow(out, "Net nuisance callers", GroupedNumber(f.nuisanceCallers),
             "summary-nuisanceCallers");
  out += "</tbody>\n</table>\n<table>\n<tbody>\n";
  SummaryRow(out, "Message bytes transferred", GroupedNumber(f.messageBytes),
             "summary-messageBytes");
  SummaryRow(out, "File bytes transferred", GroupedNumber(f.fileBytes), "summary-fileBytes");
  SummaryRow(out, "Total bytes transferred", GroupedNumber(f.totalBytes), "summary-totalBytes");
  SummaryRow(out, "Message connect time (hours)", FixedNumber(f.messageHours, 1),
             "summary-messageHours");
  SummaryRow(out, "File transfer connect time (hours)", FixedNumber(f.fileHours, 1),
             "summary-fileHours");
  SummaryRow(out, "Total connect time (hours)", FixedNumber(f.totalHours, 1), "summary-totalHours");
  SummaryRow(out, "Total network session costs", "$" + FixedNumber(f.sessionCost, 2),
             "summary-sessionCost");
  // The id follows the member name unsuccessfulConnects of the JSON summary, not the field
  // failedConnects.
  SummaryRow(out, "Unsuccessful connect attempts", GroupedNumber(f.failedConnects),
             "summary-unsuccessfulConnects");
  out += "</tbody>\n</table>\n</div>\n</section>\n";
  Put(page, out);
}

// Ends the markup only; FinishExports closes the sink afterwards.
void HtmlFinishPage(HtmlPage& page) {
  page.piece = "<footer>Made by Tolvex Version ";
  page.piece += kProgramVersion;
  page.piece += ".</footer>\n</body>\n</html>\n";
  Put(page, page.piece);
}

}  // namespace tlvx
