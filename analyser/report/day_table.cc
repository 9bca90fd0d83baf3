// The traffic per day: the last section of the wide layout, after the
// failed calls, and handed on to the JSON and HTML outputs whatever the
// layout.  A box 76 wide like the others, its columns grown as the run's
// figures need; its texts are fixed English, as the failed calls' are.
#include <string>
#include <string_view>

#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "analyser/report/wide_columns.h"
#include "analyser/run/day_rows.h"
#include "analyser/run/run_records.h"
#include "common/number_format.h"
#include "common/utilities.h"

namespace tlvx {
namespace {

// The starting widths of the figure columns: four places for a count, ten for bytes with the
// commas included. They match the gaps between kEdges, so a mask changed here needs its edges
// moved too.
constexpr NumberMask kMaskCalls = ParseNumberMask("####");
constexpr NumberMask kMaskBytes = ParseNumberMask("##,###,###");
constexpr size_t kDateWidth = 10;

// Columns: the day (2-11), calls out (13-16), connects (18-21), calls in
// (23-26), mail bytes out (28-37) and in (39-48), file bytes out (50-59)
// and in (61-70), failed calls (72-75).
constexpr int kEdges[] = {12, 17, 22, 27, 38, 49, 60, 71, 76};

// Each column ends one place before its edge and starts with no growth: edge 12 gives {11, 12, 0},
// a day ending at column 11 with its bar at 12.
WideColumns DayColumns() {
  WideColumns w;
  for (int edge : kEdges) w.push_back({edge - 1, edge, 0});
  return w;
}

// `count` must not be negative, as the cast would turn it into a huge length.
std::string Run(int count, char c) { return std::string(static_cast<size_t>(count), c); }

// A line of 76 with `fill` inside, `first` and `last` at the ends and
// `joint` at the column edges.
std::string ColumnLine(char first, char fill, char joint, char last) {
  std::string line = first + Run(74, fill) + last;
  // Edges are 1-based columns, so edge 12 is index 11. Edge 76 is left out because `last` already
  // stands there.
  for (int edge : kEdges)
    if (edge < 76) line[static_cast<size_t>(edge - 1)] = joint;
  return line;
}

WideBox Lines() {
  WideBox b;
  b.top = "\xDA" + Run(21, '\xC4') + "\xC2" + Run(30, '\xC4') + "\xC2" + Run(21, '\xC4') + "\xBF";
  b.title = "\xB3" + Run(21, '\xB0') + "\xB3        Traffic Per Day       \xB3" + Run(21, '\xB0') +
            "\xB3";
  b.joining = ColumnLine('\xC6', '\xCD', '\xD1', '\xB5');
  // The title's sides come down at columns 23 and 54, which are not column edges, so ColumnLine
  // has put no joint there.
  b.joining[22] = '\xCF';
  b.joining[53] = '\xCF';
  // The column texts between the edges.
  const auto columns = [](std::initializer_list<const char*> texts) {
    // Each text must be exactly as wide as its column: 66 characters in nine texts and ten bars
    // make the 76 of the other lines.
    std::string line = "\xB3";
    for (const char* t : texts) line += std::string(t) + "\xB3";
    return line;
  };
  b.head1 = columns({"   Day    ", "Call", "Con-", "Call", "Mail Bytes", "Mail Bytes", "File Bytes",
                     "File Bytes", "Fail"});
  b.head2 = columns({"          ", " Out", "nect", " In ", "  Outgoing", "  Incoming", "  Outgoing",
                     "  Incoming", "-ed "});
  b.headEnd = ColumnLine('\xC6', '\xCD', '\xCF', '\xB5');
  b.rule = "\xC3" + Run(74, '\xC4') + "\xB4";
  b.bottom = "\xC0" + Run(74, '\xC4') + "\xD9";
  FitBoxToReport(b);
  return b;
}

// Column numbers and masks must stay the same as in WriteFigures, or a column is fitted to one
// figure and prints another.
void Measure(WideColumns& w, const DayRow& r) {
  FitText(w, 0, r.date.size(), kDateWidth);
  FitFigure(w, 1, kMaskCalls, r.outCalls);
  FitFigure(w, 2, kMaskCalls, r.connects);
  FitFigure(w, 3, kMaskCalls, r.inCalls);
  FitFigure(w, 4, kMaskBytes, r.mailBytesOut);
  FitFigure(w, 5, kMaskBytes, r.mailBytesIn);
  FitFigure(w, 6, kMaskBytes, r.fileBytesOut);
  FitFigure(w, 7, kMaskBytes, r.fileBytesIn);
  FitFigure(w, 8, kMaskCalls, r.failedCalls);
}

// Expects the bar and the first column's text to be written already; it finishes the line, for day
// rows and the totals row alike.
void WriteFigures(TextSink& sink, const WideColumns& w, const DayRow& r) {
  WriteFigure(sink, w, 1, kMaskCalls, r.outCalls);
  WriteFigure(sink, w, 2, kMaskCalls, r.connects);
  WriteFigure(sink, w, 3, kMaskCalls, r.inCalls);
  WriteFigure(sink, w, 4, kMaskBytes, r.mailBytesOut);
  WriteFigure(sink, w, 5, kMaskBytes, r.mailBytesIn);
  WriteFigure(sink, w, 6, kMaskBytes, r.fileBytesOut);
  WriteFigure(sink, w, 7, kMaskBytes, r.fileBytesIn);
  WriteFigure(sink, w, 8, kMaskCalls, r.failedCalls);
  TabTo(sink, WidePosition(w, 76));
  WriteLine(sink, run.columnBar);
}

void WriteSection(TextSink& sink, const std::vector<DayRow>& rows, const DayRow& totals) {
  WideColumns w = DayColumns();
  for (const DayRow& r : rows) Measure(w, r);
  // The sums can need more room than any single day: two days of 6000 calls fit four places, but
  // their total of 12000 does not. All measuring has to come before the heading, which is drawn
  // with the final widths.
  Measure(w, totals);
  const int extra = TotalExtra(w);
  const WideBox b = Lines();
  WriteWideBoxHeading(sink, b, w, extra);
  if (rows.empty()) {
    WriteNoRecordsRow(sink, b, extra);
    return;
  }
  for (const DayRow& r : rows) {
    WriteText(sink, run.columnBar);
    WriteText(sink, r.date);
    WriteFigures(sink, w, r);
  }
  WriteLine(sink, WidenSpanningLine(b.rule, extra));
  WriteText(sink, run.columnBar);
  // Seven characters, so the label fits the ten-wide day column and needs no measuring.
  WriteText(sink, " TOTALS");
  WriteFigures(sink, w, totals);
  WriteLine(sink, WidenSpanningLine(b.bottom, extra));
}

}  // namespace

// The rows and totals are worked out once and serve both the printed box and the other outputs, so
// the two show the same figures.
void WriteDayTable() {
  const std::vector<DayRow> rows = DayRows(run.activity);
  const DayRow totals = DayTotals(rows);
  if (WideLayout()) WriteSection(reportSink, rows, totals);
  // Without a row receiver the begin, totals and end calls are skipped as well.
  if (!run.rows.row) return;
  if (run.rows.begin) run.rows.begin(Section::kDays);
  for (const DayRow& r : rows) {
    const FieldValue values[] = {std::string_view(r.date),
                                 r.outCalls,
                                 r.connects,
                                 r.inCalls,
                                 r.mailBytesOut,
                                 r.mailBytesIn,
                                 r.fileBytesOut,
                                 r.fileBytesIn,
                                 r.failedCalls};
    // This checks only the number of values; their order has to be kept in step with kDayFields by
    // hand.
    static_assert(std::size(values) == std::size(kDayFields));
    run.rows.row(Section::kDays, RowValues(values));
  }
  // With no days the totals are not handed on, though begin and end still are when set.
  if (!rows.empty() && run.rows.totals) {
    const FieldValue values[] = {totals.outCalls,     totals.connects,    totals.inCalls,
                                 totals.mailBytesOut, totals.mailBytesIn, totals.fileBytesOut,
                                 totals.fileBytesIn,  totals.failedCalls};
    static_assert(std::size(values) == std::size(kDayTotals));
    run.rows.totals(Section::kDays, RowValues(values));
  }
  if (run.rows.end) run.rows.end(Section::kDays);
}

}  // namespace tlvx
