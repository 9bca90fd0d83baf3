// The report's third section: the charged sessions.  The log pass already
// composed every line of this section, heading included, into the cost file,
// so it is copied unchanged; only a run without any charged session makes
// the heading and the "no records" row here.
#include <string>

#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "analyser/report/section_lines.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "analyser/screens/console_screens.h"
#include "common/output_files.h"
#include "common/text_source.h"

namespace tlvx {

void WritePartThree() {
  TextSink& sink = reportSink;
  if (run.rows.begin) run.rows.begin(Section::kCosts);
  if (run.options.bbsReport) WriteColourLine(sink, "\x1B[1;36m");

  if (run.state.costRecordsWritten) {
    TextSource costs;
    OpenOwnForReading(costs, kCostTemp);
    EndLine(sink);
    std::string line;
    int lineNumber = 0;
    while (!AtEnd(costs)) {
      ReadLineInto(costs, line);
      WriteText(sink, line);
      EndLine(sink);
      // The first six lines are the heading the log pass put there.
      if (++lineNumber > 6 && run.rows.costLine) run.rows.costLine(line);
      ++run.spinnerStep;
      ShowSpinner(run.spinnerStep, run.progressMargin);
    }
    // Nothing reads the cost file again; closing it now keeps the end of the
    // report to the report file alone.
    CloseSource(costs);
  } else {
    EndLine(sink);
    for (int i = 15; i <= 20; ++i) {
      WriteText(sink, run.texts.rpt[i]);
      EndLine(sink);
    }
    WriteNoRecordsLine(sink);
  }

  WriteText(sink, run.texts.rpt[8]);
  EndLine(sink);
  EndLine(sink);
  if (run.rows.end) run.rows.end(Section::kCosts);
}

}  // namespace tlvx
