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
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "analyser/screens/console_screens.h"
#include "common/clamped_sum.h"

namespace tlvx {
namespace {

void WriteLine(TextSink& sink, std::string_view text) {
  WriteText(sink, text);
  EndLine(sink);
}

// Left half with a long label: edge, blank, label, blank, count, blank.
void LeftWide(TextSink& sink, int label, int64_t count) {
  WriteText(sink, run.columnBar);
  WriteText(sink, " ");
  WriteText(sink, run.texts.rpt[label]);
  WriteText(sink, " ");
  WriteMasked(sink, "####", count);
  WriteText(sink, " ");
}

// Left half with a short label, indented under the long one above it.
void LeftIndented(TextSink& sink, int label, int64_t count) {
  WriteText(sink, run.columnBar);
  Spaces(sink, 17);
  WriteText(sink, run.texts.rpt[label]);
  WriteText(sink, " ");
  WriteMasked(sink, "####", count);
  WriteText(sink, " ");
}

void LeftEmpty(TextSink& sink) {
  WriteText(sink, run.columnBar);
  Spaces(sink, 31);
}

// Right half of a byte line: the closing edge stands in column 76.
void RightBytes(TextSink& sink, int label, int64_t bytes) {
  WriteText(sink, run.columnBar);
  WriteText(sink, " ");
  WriteText(sink, run.texts.rpt[label]);
  WriteMasked(sink, "###,###,###", bytes);
  TabTo(sink, 76);
  WriteText(sink, run.columnBar);
  EndLine(sink);
}

void RightHours(TextSink& sink, int label, float hours) {
  WriteText(sink, run.columnBar);
  WriteText(sink, " ");
  WriteText(sink, run.texts.rpt[label]);
  Spaces(sink, 6);
  WriteMasked(sink, "###.#", hours);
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

void WriteSummaryBox(TextSink& sink, const SummaryFigures& f) {
  LeftWide(sink, 27, f.bbs14400);
  RightBytes(sink, 28, f.messageBytes);
  LeftIndented(sink, 29, f.bbs9600);
  RightBytes(sink, 30, f.fileBytes);
  LeftIndented(sink, 31, f.bbs2400);
  RightBytes(sink, 32, f.totalBytes);
  LeftIndented(sink, 33, f.bbs1200);
  WriteLine(sink, run.texts.rpt[25]);
  LeftIndented(sink, 34, f.bbsOther);
  RightHours(sink, 35, f.messageHours);
  LeftWide(sink, 36, f.bbsCalls);
  RightHours(sink, 37, f.fileHours);
  LeftEmpty(sink);
  RightHours(sink, 38, f.totalHours);

  LeftWide(sink, 39, f.passwordErrors);
  WriteText(sink, run.columnBar);
  WriteText(sink, " ");
  WriteText(sink, run.texts.rpt[40]);
  Spaces(sink, 3);
  WriteMasked(sink, "$####.##", f.sessionCost);
  WriteText(sink, run.columnBar);
  EndLine(sink);

  LeftWide(sink, 41, f.nuisanceCallers);
  WriteLine(sink, run.texts.rpt[25]);

  LeftEmpty(sink);
  WriteText(sink, run.columnBar);
  WriteText(sink, " ");
  WriteText(sink, run.texts.rpt[42]);
  Spaces(sink, 6);
  WriteMasked(sink, "#####", f.failedConnects);
  WriteText(sink, run.columnBar);
  EndLine(sink);
}

}  // namespace

void WritePartFour() {
  TextSink& sink = reportSink;
  if (run.options.bbsReport) WriteColourLine(sink, "\x1B[1;31m");
  for (int i = 21; i <= 23; ++i) WriteLine(sink, run.texts.rpt[i]);
  const SummaryFigures figures = Figures();
  WriteSummaryBox(sink, figures);
  if (run.rows.summary) run.rows.summary(figures);
  WriteLine(sink, run.texts.rpt[26]);

  if (run.options.lastLogIndex > 0) {
    const std::string& title = run.texts.rpt[43];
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
