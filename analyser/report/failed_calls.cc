// The failed outgoing calls that the log pass counted, per node and reason,
// in node order: a section of the wide layout after the summary box, and
// handed on to the JSON and HTML outputs whatever the layout.  The section
// is a box like the others, 76 wide with nothing grown; its bottom is the
// summary's kind of line (not the closing corner that ends a part for the
// report splitter), so the splitter keeps it with the summary.  Its texts
// are fixed English, as the binkd texts are.
#include <string>
#include <string_view>

#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "analyser/report/wide_columns.h"
#include "analyser/run/run_records.h"
#include "common/clamped_sum.h"
#include "common/field_widths.h"
#include "common/number_format.h"
#include "common/utilities.h"

namespace tlvx {
namespace {

constexpr NumberMask kMaskCalls = ParseNumberMask("#####");
constexpr size_t kReasonWidth = 52;  // columns 18 to 69

// Columns: the node (2-16), the reason (18-69), the calls (71-75).
WideColumns FailedCallColumns() { return {{16, 16, 0}, {69, 70, 0}, {75, 76, 0}}; }

std::string Run(int count, char c) { return std::string(static_cast<size_t>(count), c); }

WideBox Lines() {
  WideBox b;
  b.top = "\xDA" + Run(21, '\xC4') + "\xC2" + Run(30, '\xC4') + "\xC2" + Run(21, '\xC4') + "\xBF";
  b.title = "\xB3" + Run(21, '\xB0') + "\xB3    Failed Outgoing Calls     \xB3" + Run(21, '\xB0') +
            "\xB3";
  b.joining = "\xC6" + Run(14, '\xCD') + "\xD1" + Run(6, '\xCD') + "\xCF" + Run(30, '\xCD') +
              "\xCF" + Run(15, '\xCD') + "\xD1" + Run(5, '\xCD') + "\xB5";
  b.head1 = "\xB3Zone:Net/Node \xB3 Reason" + Run(46, ' ') +
            "\xB3"
            "Calls\xB3";
  b.head2 = "\xB3    Number    \xB3" + Run(53, ' ') + "\xB3     \xB3";
  b.headEnd =
      "\xC6" + Run(14, '\xCD') + "\xCF" + Run(53, '\xCD') + "\xCF" + Run(5, '\xCD') + "\xB5";
  b.rule = "\xC3" + Run(74, '\xC4') + "\xB4";
  b.bottom = "\xC0" + Run(74, '\xC4') + "\xD9";
  FitBoxToReport(b);
  return b;
}

void WriteSection(TextSink& sink, const std::vector<const FailedCallRow*>& rows) {
  WideColumns w = FailedCallColumns();
  int64_t total = 0;
  for (const FailedCallRow* r : rows) {
    FitText(w, 0, r->node.size(), kNodeWidth);
    FitText(w, 1, r->reason.size(), kReasonWidth);
    FitFigure(w, 2, kMaskCalls, r->calls);
    AddTo(total, r->calls);
  }
  FitFigure(w, 2, kMaskCalls, total);
  const int extra = TotalExtra(w);
  const WideBox b = Lines();
  WriteWideBoxHeading(sink, b, w, extra);
  if (rows.empty()) {
    WriteNoRecordsRow(sink, b, extra);
    return;
  }
  for (const FailedCallRow* r : rows) {
    WriteText(sink, run.columnBar);
    WriteText(sink, Padded(r->node, kNodeWidth));
    TabTo(sink, WidePosition(w, 18));
    WriteText(sink, r->reason);
    WriteFigure(sink, w, 2, kMaskCalls, r->calls);
    TabTo(sink, WidePosition(w, 76));
    WriteLine(sink, run.columnBar);
  }
  WriteLine(sink, WidenSpanningLine(b.rule, extra));
  WriteText(sink, run.columnBar);
  WriteText(sink, " TOTALS");
  WriteFigure(sink, w, 2, kMaskCalls, total);
  TabTo(sink, WidePosition(w, 76));
  WriteLine(sink, run.columnBar);
  WriteLine(sink, WidenSpanningLine(b.bottom, extra));
}

}  // namespace

void WriteFailedCalls() {
  const std::vector<const FailedCallRow*> rows = FailedCallsInOrder(run.failedCalls);
  if (WideLayout()) WriteSection(reportSink, rows);
  if (!run.rows.row) return;
  if (run.rows.begin) run.rows.begin(Section::kFailedCalls);
  for (const FailedCallRow* r : rows) {
    const FieldValue values[] = {std::string_view(r->node), std::string_view(r->reason), r->calls};
    static_assert(std::size(values) == std::size(kFailedCallFields));
    run.rows.row(Section::kFailedCalls, RowValues(values));
  }
  if (run.rows.end) run.rows.end(Section::kFailedCalls);
}

}  // namespace tlvx
