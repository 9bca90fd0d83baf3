// The report's last section: the summary box, then the list of processed
// logs and the data-file note, and the end of the report file.
//
// The box is two columns side by side, so each of its ten lines is written
// as a left half (BBS callers and network problems) and a right half (bytes,
// connect hours, cost, failed connects).  The halves are written piece by
// piece rather than tabulated, so a label of another length from a language
// file shifts only the rest of its own line.
#include <string>
#include <string_view>

#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "analyser/report/wide_columns.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "analyser/screens/console_screens.h"
#include "common/clamped_sum.h"
#include "common/number_format.h"

namespace tlvx {
namespace {

// The positions each half's figures grow by (0 in the classic layout).
int leftExtra = 0;
int rightExtra = 0;

constexpr NumberMask kMaskCount = ParseNumberMask("####");
constexpr NumberMask kMaskCost = ParseNumberMask("$####.##");
constexpr NumberMask kMaskAttempts = ParseNumberMask("#####");

NumberMask Left(const NumberMask& mask) { return Widened(mask, leftExtra); }
NumberMask Right(const NumberMask& mask) { return Widened(mask, rightExtra); }

// Left half with a long label: edge, blank, label, blank, count, blank.
void LeftWide(TextSink& sink, ReportLine label, int64_t count) {
  WriteText(sink, run.columnBar);
  WriteText(sink, " ");
  WriteText(sink, run.texts.lines[label]);
  WriteText(sink, " ");
  WriteMasked(sink, Left(kMaskCount), count);
  WriteText(sink, " ");
}

// Left half with a short label, indented under the long one above it.
void LeftIndented(TextSink& sink, ReportLine label, int64_t count) {
  WriteText(sink, run.columnBar);
  Spaces(sink, 17);
  WriteText(sink, run.texts.lines[label]);
  WriteText(sink, " ");
  WriteMasked(sink, Left(kMaskCount), count);
  WriteText(sink, " ");
}

void LeftEmpty(TextSink& sink) {
  WriteText(sink, run.columnBar);
  Spaces(sink, 31 + leftExtra);
}

// Right half of a byte line: the closing edge stands in column 76.
void RightBytes(TextSink& sink, ReportLine label, int64_t bytes) {
  WriteText(sink, run.columnBar);
  WriteText(sink, " ");
  WriteText(sink, run.texts.lines[label]);
  WriteMasked(sink, Right(kMaskBytes), bytes);
  TabTo(sink, 76 + leftExtra + rightExtra);
  WriteText(sink, run.columnBar);
  EndLine(sink);
}

void RightHours(TextSink& sink, ReportLine label, float hours) {
  WriteText(sink, run.columnBar);
  WriteText(sink, " ");
  WriteText(sink, run.texts.lines[label]);
  Spaces(sink, 6);
  WriteMasked(sink, Right(kMaskTenths), hours);
  WriteText(sink, run.columnBar);
  EndLine(sink);
}

// Hours from minutes, computed only for a positive time (else 0).
float HoursOf(float minutes) {
  return minutes > 0.0f ? static_cast<float>(static_cast<double>(minutes) / 60.0) : 0.0f;
}

// The figures the box shows, worked out once for the box and the other outputs.
SummaryFigures Figures() {
  const LogPassTotals& calls = run.passTotals;
  const NodeCounters& mail = run.messageTotals.counts;
  SummaryFigures f;
  f.bbs14400 = calls.bbs14400;
  f.bbs9600 = calls.bbs9600;
  f.bbs2400 = calls.bbs2400;
  f.bbs1200 = calls.bbs1200;
  f.bbsOther = calls.bbsOther;
  f.bbsCalls = calls.bbs14400 + calls.bbs9600 + calls.bbs2400 + calls.bbs1200 + calls.bbsOther;
  f.passwordErrors = calls.passwordErrors;
  f.nuisanceCallers = calls.nuisanceCallers;
  f.messageBytes = AddClamped(mail.bytesOut, mail.bytesIn);
  f.fileBytes = AddClamped(run.fileTotals.fileBytesIn, run.fileTotals.fileBytesOut);
  f.totalBytes = AddClamped(AddClamped(mail.bytesIn, f.fileBytes), mail.bytesOut);
  f.messageHours = HoursOf(run.messageTotals.minutes);
  f.fileHours = HoursOf(run.fileTotals.fileMinutes);
  f.totalHours = static_cast<float>(f.messageHours + f.fileHours);
  f.sessionCost = calls.totalSessionCost;
  // Connects count sessions in both directions, so what is left of all
  // calls are the outgoing calls that never connected.
  f.failedConnects = mail.inCalls + mail.outCalls - mail.connects;
  return f;
}

// The separator of the right half (RPT25), grown with its figures.
void WriteSeparator(TextSink& sink) {
  WriteLine(sink, WidenSpanningLine(run.texts.lines[kSummaryRule], rightExtra));
}

// The two halves as columns: where their figures end, where they grow.
WideColumns SummaryColumns() { return {{31, 33, leftExtra}, {75, 76, rightExtra}}; }

void MeasureFigures(const SummaryFigures& f) {
  WideColumns w = {{31, 33}, {75, 76}};
  for (const int64_t count : {f.bbs14400, f.bbs9600, f.bbs2400, f.bbs1200, f.bbsOther, f.bbsCalls,
                              f.passwordErrors, f.nuisanceCallers})
    FitFigure(w, 0, kMaskCount, count);
  for (const int64_t bytes : {f.messageBytes, f.fileBytes, f.totalBytes})
    FitFigure(w, 1, kMaskBytes, bytes);
  for (const float hours : {f.messageHours, f.fileHours, f.totalHours})
    FitFigure(w, 1, kMaskTenths, hours);
  FitFigure(w, 1, kMaskCost, f.sessionCost);
  FitFigure(w, 1, kMaskAttempts, f.failedConnects);
  leftExtra = w[0].extra;
  rightExtra = w[1].extra;
}

void WriteSummaryBox(TextSink& sink, const SummaryFigures& f) {
  LeftWide(sink, kBbs14400Label, f.bbs14400);
  RightBytes(sink, kMessageBytesLabel, f.messageBytes);
  LeftIndented(sink, kBbs9600Label, f.bbs9600);
  RightBytes(sink, kFileBytesLabel, f.fileBytes);
  LeftIndented(sink, kBbs2400Label, f.bbs2400);
  RightBytes(sink, kTotalBytesLabel, f.totalBytes);
  LeftIndented(sink, kBbs1200Label, f.bbs1200);
  WriteSeparator(sink);
  LeftIndented(sink, kBbsOtherLabel, f.bbsOther);
  RightHours(sink, kMessageHoursLabel, f.messageHours);
  LeftWide(sink, kBbsCallsLabel, f.bbsCalls);
  RightHours(sink, kFileHoursLabel, f.fileHours);
  LeftEmpty(sink);
  RightHours(sink, kTotalHoursLabel, f.totalHours);

  LeftWide(sink, kPasswordErrorsLabel, f.passwordErrors);
  WriteText(sink, run.columnBar);
  WriteText(sink, " ");
  WriteText(sink, run.texts.lines[kSessionCostsLabel]);
  Spaces(sink, 3);
  WriteMasked(sink, Right(kMaskCost), f.sessionCost);
  WriteText(sink, run.columnBar);
  EndLine(sink);

  LeftWide(sink, kNuisanceCallersLabel, f.nuisanceCallers);
  WriteSeparator(sink);

  LeftEmpty(sink);
  WriteText(sink, run.columnBar);
  WriteText(sink, " ");
  WriteText(sink, run.texts.lines[kFailedConnectsLabel]);
  Spaces(sink, 6);
  WriteMasked(sink, Right(kMaskAttempts), f.failedConnects);
  WriteText(sink, run.columnBar);
  EndLine(sink);
}

}  // namespace

void WriteSummary() {
  TextSink& sink = reportSink;
  if (run.options.bbsReport) WriteColourLine(sink, "\x1B[1;31m");
  const SummaryFigures figures = Figures();
  leftExtra = rightExtra = 0;
  if (WideLayout()) MeasureFigures(figures);
  const WideColumns w = SummaryColumns();
  const int extra = TotalExtra(w);
  WriteLine(sink, WidenSpanningLine(run.texts.lines[kSummaryHeading], extra));
  WriteLine(sink, WidenSpanningLine(run.texts.lines[kSummaryHeading + 1], extra));
  WriteLine(sink, WidenJoiningLine(run.texts.lines[kSummaryHeading + 2],
                                   run.texts.lines[kSummaryBottom], w));
  WriteSummaryBox(sink, figures);
  if (run.rows.summary) run.rows.summary(figures);
  WriteLine(sink, WidenColumnLine(run.texts.lines[kSummaryBottom], w));
  WriteFailedCalls();
  WriteDayTable();

  if (run.options.lastLogIndex > 0) {
    const std::string& title = run.texts.lines[kProcessedLogsTitle];
    WriteLine(sink, title);
    WriteLine(sink, std::string(title.size(), '-'));
    // The log pass has already marked a log it could not find.
    for (int i = 0; i <= run.options.lastLogIndex; ++i) WriteLine(sink, run.options.logNames[i]);
  }

  // With -D the first section always creates the data file (empty when no
  // node had a row), so the note is true whenever -D was given.
  if (run.options.dataFile) {
    const std::string& note = run.texts.credf;
    EndLine(sink);
    TabTo(sink, 38 - static_cast<int>((note.size() + 11) / 2));
    WriteText(sink, note);
    WriteText(sink, " ");
    WriteLine(sink, kDataFile);
  }

  // A failed write (a full disk) surfaces here and goes to the driver's
  // handler; the console line is then not shown.
  CloseReportFile();
  ProgressFinished(run.options.reportName);
}

}  // namespace tlvx
