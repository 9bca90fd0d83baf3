// The report's two halves around the sorts, each in its fixed order.  Each
// section writes its own BBS colour line; Part IV closes the files, and the
// report file is closed here as well in case it is still open.
//
// The report and data files are written under their staging names and put
// in place by the driver only when every output of the run is complete
// (Part IV has closed them, the JSON and HTML are finished), so when a
// failure (or the end
// of the run after an empty external sort) leaves the phase early, the
// partial files are removed and the earlier report and data file stay as
// they were: yesterday's complete report is of more use than half of
// today's.
#include "analyser/report/report_writer.h"

#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "analyser/run/run_records.h"
#include "common/output_files.h"

namespace tlvx {

void StartReport() {
  OpenReport();
  WriteReportHead();
}

void WriteReportSections() {
  WriteCallsAndMail();
  if (run.options.mailDetail && run.state.messageRecordsWritten) WriteMailDetail();
  WriteFileTransfers();
  WriteClosingSections();
}

void WriteClosingSections() {
  WriteSessionCosts();
  WriteSummary();
  CloseReportFile();
}

void AbandonReport() {
  AbandonSink(dataSink);
  AbandonSink(reportSink);
  DiscardOutputs({run.options.reportName, kDataFile});
}

}  // namespace tlvx
