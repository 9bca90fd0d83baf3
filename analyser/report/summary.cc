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

#include "analyser/screens/console_screens.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "common/clamped_sum.h"

namespace tlvx {
namespace {

void WriteLine(TextSink& sink, std::string_view text) {
  WriteText(sink, text);
  EndLine(sink);
}

// Left half with a long label: edge, blank, label, blank, count, blank.
void LeftWide(TextSink& sink, int label, int64_t count) {
  WriteText(sink, columnBar);
  WriteText(sink, " ");
  WriteText(sink, reportTexts.rpt[label]);
  WriteText(sink, " ");
  WriteMasked(sink, "####", count);
  WriteText(sink, " ");
}

// Left half with a short label, indented under the long one above it.
void LeftIndented(TextSink& sink, int label, int64_t count) {
  WriteText(sink, columnBar);
  Spaces(sink, 17);
  WriteText(sink, reportTexts.rpt[label]);
  WriteText(sink, " ");
  WriteMasked(sink, "####", count);
  WriteText(sink, " ");
}

void LeftEmpty(TextSink& sink) {
  WriteText(sink, columnBar);
  Spaces(sink, 31);
}

// Right half of a byte line: the closing edge stands in column 76.
void RightBytes(TextSink& sink, int label, int64_t bytes) {
  WriteText(sink, columnBar);
  WriteText(sink, " ");
  WriteText(sink, reportTexts.rpt[label]);
  WriteMasked(sink, "###,###,###", bytes);
  TabTo(sink, 76);
  WriteText(sink, columnBar);
  EndLine(sink);
}

void RightHours(TextSink& sink, int label, float hours) {
  WriteText(sink, columnBar);
  WriteText(sink, " ");
  WriteText(sink, reportTexts.rpt[label]);
  Spaces(sink, 6);
  WriteMasked(sink, "###.#", hours);
  WriteText(sink, columnBar);
  EndLine(sink);
}

// Hours from minutes, computed only for a positive time (else 0).
float HoursOf(float minutes) {
  return minutes > 0.0f ? static_cast<float>(static_cast<double>(minutes) / 60.0) : 0.0f;
}

void WriteSummaryBox(TextSink& sink) {
  const LogPassTotals& calls = logPassTotals;
  const int64_t messageBytes = AddClamped(messageTotals.bytesOut, messageTotals.bytesIn);
  const int64_t fileBytes = AddClamped(fileTotals.fileBytesIn, fileTotals.fileBytesOut);
  const int64_t totalBytes = AddClamped(AddClamped(messageTotals.bytesIn, fileBytes), messageTotals.bytesOut);
  const int64_t bbsCalls =
      calls.bbs14400 + calls.bbs9600 + calls.bbs2400 + calls.bbs1200 + calls.bbsOther;
  const float messageHours = HoursOf(messageTotals.minutes);
  const float fileHours = HoursOf(fileTotals.fileMinutes);
  const float totalHours = static_cast<float>(messageHours + fileHours);
  // Connects count sessions in both directions, so what is left of all
  // calls are the outgoing calls that never connected.
  const int64_t failedConnects =
      messageTotals.inCalls + messageTotals.outCalls - messageTotals.connects;

  LeftWide(sink, 27, calls.bbs14400);
  RightBytes(sink, 28, messageBytes);
  LeftIndented(sink, 29, calls.bbs9600);
  RightBytes(sink, 30, fileBytes);
  LeftIndented(sink, 31, calls.bbs2400);
  RightBytes(sink, 32, totalBytes);
  LeftIndented(sink, 33, calls.bbs1200);
  WriteLine(sink, reportTexts.rpt[25]);
  LeftIndented(sink, 34, calls.bbsOther);
  RightHours(sink, 35, messageHours);
  LeftWide(sink, 36, bbsCalls);
  RightHours(sink, 37, fileHours);
  LeftEmpty(sink);
  RightHours(sink, 38, totalHours);

  LeftWide(sink, 39, calls.passwordErrors);
  WriteText(sink, columnBar);
  WriteText(sink, " ");
  WriteText(sink, reportTexts.rpt[40]);
  Spaces(sink, 3);
  WriteMasked(sink, "$####.##", calls.totalSessionCost);
  WriteText(sink, columnBar);
  EndLine(sink);

  LeftWide(sink, 41, calls.nuisanceCallers);
  WriteLine(sink, reportTexts.rpt[25]);

  LeftEmpty(sink);
  WriteText(sink, columnBar);
  WriteText(sink, " ");
  WriteText(sink, reportTexts.rpt[42]);
  Spaces(sink, 6);
  WriteMasked(sink, "#####", failedConnects);
  WriteText(sink, columnBar);
  EndLine(sink);
}

}  // namespace

void WritePartFour() {
  TextSink& sink = reportSink;
  if (runOptions.bbsReport) WriteColourLine(sink, "\x1B[1;31m");
  for (int i = 21; i <= 23; ++i) WriteLine(sink, reportTexts.rpt[i]);
  WriteSummaryBox(sink);
  WriteLine(sink, reportTexts.rpt[26]);

  if (runOptions.lastLogIndex > 0) {
    const std::string& title = reportTexts.rpt[43];
    WriteLine(sink, title);
    WriteLine(sink, std::string(title.size(), '-'));
    // The log pass has already marked a log it could not find.
    for (int i = 0; i <= runOptions.lastLogIndex; ++i) WriteLine(sink, runOptions.logNames[i]);
  }

  // With -D the first section always creates the data file (empty when no
  // node had a row), so the note is true whenever -D was given.
  if (runOptions.dataFile) {
    const std::string& note = reportTexts.credf;
    EndLine(sink);
    TabTo(sink, 38 - static_cast<int>((note.size() + 11) / 2));
    WriteText(sink, note);
    WriteText(sink, " ");
    WriteLine(sink, kDataFile);
  }

  // A failed write (a full disk) surfaces here and goes to the driver's
  // handler; the console line is then not shown.
  CloseReportFile();
  ProgressFinished(runOptions.reportName);
}

}  // namespace tlvx
