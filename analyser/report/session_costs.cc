// The report's third section: the charged sessions.  The log pass already
// composed every line of this section, heading included, into the cost file,
// so it is copied unchanged; only a run without any charged session makes
// the heading and the "no records" row here.
#include <string>

#include "analyser/screens/console_screens.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "analyser/report/section_lines.h"
#include "common/text_source.h"

namespace tlvx {

void WritePartThree() {
  TextSink& sink = reportSink;
  if (runOptions.bbsReport) WriteColourLine(sink, "\x1B[1;36m");

  if (runState.costRecordsWritten) {
    TextSource costs;
    OpenForReading(costs, kCostTemp);
    EndLine(sink);
    std::string line;
    while (!AtEnd(costs)) {
      ReadLineInto(costs, line);
      WriteText(sink, line);
      EndLine(sink);
      ++spinnerStep;
      ShowSpinner(spinnerStep, progressMargin);
    }
    // Nothing reads the cost file again; closing it now keeps the end of the
    // report to the report file alone.
    CloseSource(costs);
  } else {
    EndLine(sink);
    for (int i = 15; i <= 20; ++i) {
      WriteText(sink, reportTexts.rpt[i]);
      EndLine(sink);
    }
    WriteNoRecordsLine(sink);
  }

  WriteText(sink, reportTexts.rpt[8]);
  EndLine(sink);
  EndLine(sink);
}

}  // namespace tlvx
