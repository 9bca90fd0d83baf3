// The report file and its head.  The head is a fixed sequence of lines: in
// the BBS variant three opening lines (form feed, byte 5, white), then an
// empty line, the log name with the version at column 57, the system name
// (or one empty line), the centred title, the period line and the six box
// lines that open Part I.  Every line goes through the report's TextSink, so
// the printable bytes of an escape sequence count towards the column just as
// the layouts expect.
#include "analyser/report/report_frame.h"

#include <string>

#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "analyser/screens/console_screens.h"
#include "analyser/sysname/system_name_field.h"
#include "common/number_format.h"
#include "common/output_files.h"

namespace tlvx {

TextSink reportSink;
TextSink dataSink;

namespace {

constexpr char kEscape = '\x1B';
constexpr const char* kWhite = "[1;37m";
constexpr const char* kGreen = "[1;32m";
constexpr const char* kCursorUp = "[1A";
constexpr const char* kVersionLabel = "Tolvex Version ";

void WriteEscape(TextSink& sink, std::string_view sequence) {
  if (sequence.empty() || sequence.front() != kEscape) WriteByte(sink, kEscape);
  WriteText(sink, sequence);
}

// Log name, then the version label from column 61 less the length of the
// version text (57), on a new line when the name reaches past it.
void WriteLogNameLine(TextSink& sink) {
  if (run.options.lastLogIndex > 0) {
    WriteText(sink, run.texts.lines[kMultipleLogs]);
  } else {
    WriteText(sink, run.options.logNames[0]);
  }
  TabTo(sink, 61 - static_cast<int>(std::string_view(kProgramVersion).size()));
  WriteText(sink, kVersionLabel);
  WriteText(sink, kProgramVersion);
  EndLine(sink);
}

}  // namespace

// An unconfigured field gives one empty line; a field holding a name gives
// an empty line and the name centred; anything else gives nothing.
void WriteSystemNameLines(TextSink& sink, std::string_view field) {
  if (field.find("Not Defined") != std::string_view::npos) {
    EndLine(sink);
    return;
  }
  std::string name;
  if (SystemNameFromField(field, name)) {
    EndLine(sink);
    WriteCentred(sink, name);
  }
}

namespace {

// The column is computed from twice the start text's length on purpose:
// reports of old runs were laid out that way and users compare them.
void WritePeriodLine(TextSink& sink) {
  const std::string& start = run.texts.strlg;
  const std::string& end = run.texts.endlg;
  int width = 2 * static_cast<int>(start.size()) + static_cast<int>(run.texts.hrsto.size()) +
              static_cast<int>(run.texts.hours.size()) + 3;
  TabTo(sink, 38 - width / 2);
  WriteText(sink, start);
  WriteByte(sink, ' ');
  WriteText(sink, run.texts.hrsto);
  WriteByte(sink, ' ');
  WriteText(sink, end);
  WriteByte(sink, ' ');
  WriteText(sink, run.texts.hours);
  if (run.options.bbsReport) WriteEscape(sink, kGreen);
  EndLine(sink);
}

}  // namespace

void OpenReport() { OpenOutputForWriting(reportSink, run.options.reportName); }

void WriteReportHead() {
  TextSink& sink = reportSink;
  if (run.options.bbsReport) {
    WriteLine(sink, "\x0C");
    WriteLine(sink, "\x05");
    WriteEscape(sink, kWhite);
    EndLine(sink);
  }
  EndLine(sink);
  WriteLogNameLine(sink);
  if (run.options.systemNameGiven) {
    // --system-name: as a stored name would show.
    EndLine(sink);
    WriteCentred(sink, run.options.systemName);
  } else {
    WriteSystemNameLines(sink, SystemNameField());
  }
  WriteCentred(sink, ReportTitle());
  WritePeriodLine(sink);
  // The wide heading of Part I depends on its rows: the section writes it.
  if (!run.state.wideLayout)
    for (int i = 0; i < kHeadingLines; ++i) WriteLine(sink, run.texts.lines[kCallsHeading + i]);
  ProgressReportHead();
}

void WriteCentred(TextSink& sink, std::string_view text) {
  TabTo(sink, 38 - static_cast<int>(text.size() / 2));
  WriteText(sink, text);
  EndLine(sink);
}

void WriteTrafficColumns(TextSink& sink, int64_t bytesOut, int64_t bytesIn, int64_t cps) {
  TabTo(sink, 37);
  WriteMasked(sink, kMaskBytes, bytesOut);
  TabTo(sink, 51);
  WriteMasked(sink, kMaskBytes, bytesIn);
  TabTo(sink, 65);
  WriteMasked(sink, kMaskFour, cps);
}

void WriteColourLine(TextSink& sink, std::string_view sequence) {
  if (!run.options.bbsReport) return;
  WriteEscape(sink, sequence);
  WriteEscape(sink, kCursorUp);
  EndLine(sink);
}

void CloseReportFile() {
  if (dataSink.fd >= 0) CloseSink(dataSink);
  if (reportSink.fd >= 0) CloseSink(reportSink);
}

}  // namespace tlvx
