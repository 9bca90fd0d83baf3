// The report's two halves around the sorts, each in its fixed order.  Each
// section writes its own BBS colour line; Part IV closes the files, and the
// report file is closed here as well in case it is still open.
//
// The report and data files are buffered, so when a failure (or the end of
// the run after an empty external sort) leaves the phase early, what the
// sections had already written is put on disk before the failure travels
// on: a stopped run keeps the report as far as it got.
#include "analyser/report/report_writer.h"

#include "analyser/run/run_records.h"
#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"

namespace tlvx {

namespace {

// Must not raise: a second failure (the disk still full) only loses what
// could not be written anyway.
void KeepWrittenPart(TextSink& sink) {
  try {
    CloseSink(sink);
  } catch (...) {
  }
}

}  // namespace

void StartReport() {
  OpenReport();
  WriteReportHead();
}

void WriteReportSections() {
  WritePartOne();
  if (run.options.mailDetail && run.state.messageRecordsWritten) WriteMailDetail();
  WritePartTwo();
  WriteClosingSections();
}

void WriteClosingSections() {
  WritePartThree();
  WritePartFour();
  CloseReportFile();
}

void KeepReportWritten() {
  KeepWrittenPart(dataSink);
  KeepWrittenPart(reportSink);
}

}  // namespace tlvx
