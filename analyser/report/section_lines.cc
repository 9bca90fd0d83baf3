/*
 * Builds the row of an empty section between two run.columnBar edges; a text of 20 characters
 * starts at column 28.
 */
#include "analyser/report/section_lines.h"

#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"

namespace tlvx {

void WriteNoRecordsLine(TextSink& sink) {
  const std::string& text = run.texts.lines[kNoRecords];
  WriteText(sink, run.columnBar);
  TabTo(sink, 38 - static_cast<int>(text.size() / 2));
  WriteText(sink, text);
  TabTo(sink, 76);
  WriteText(sink, run.columnBar);
  EndLine(sink);
}

}  // namespace tlvx
