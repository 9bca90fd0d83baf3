// The message transfer detail, written between Part I and Part II with -MD
// when the period has message records.  The records are copied in the order
// the log pass wrote them; only the node and the time stand in fixed
// columns, the figures after them follow one another with fixed gaps, so a
// figure too wide for its mask pushes the rest of its line to the right.
#include "analyser/report/mail_detail.h"

#include <array>
#include <iterator>
#include <string>

#include "analyser/report/calls_and_mail.h"
#include "analyser/report/record_fields.h"
#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "analyser/report/section_lines.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "analyser/run/section_rows.h"
#include "common/field_widths.h"
#include "common/number_format.h"
#include "common/output_files.h"

namespace tlvx {

namespace {

std::string_view WithoutLeadingBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

}  // namespace

void WriteDetailRow(TextSink& sink, std::string_view record) {
  std::array<std::string_view, 6> fields;  // node, time and four figures
  SplitFields(record, fields);
  const std::string_view node = WithoutLeadingBlanks(fields[0]);
  const std::string_view time = WithoutLeadingBlanks(fields[1]);
  const int64_t bytesOut = IntegerValue(fields[2]);
  const int64_t cpsOut = IntegerValue(fields[3]);
  const int64_t bytesIn = IntegerValue(fields[4]);
  const int64_t cpsIn = IntegerValue(fields[5]);
  // No piece of the row depends on the column (the gaps are fixed) and the
  // line end sets it to 0, so the row goes straight into the sink's buffer.
  // Only the console's fit rule looks at each piece.
  if (sink.consoleFit) {
    WriteText(sink, run.columnBar);
    WriteText(sink, NodeField(node));
    WriteByte(sink, ' ');
    WriteText(sink, time);
    Spaces(sink, 4);
    WriteMasked(sink, kMaskBytes, bytesOut);
    Spaces(sink, 4);
    WriteMasked(sink, kMaskFour, cpsOut);
    Spaces(sink, 6);
    WriteMasked(sink, kMaskBytes, bytesIn);
    Spaces(sink, 3);
    WriteMasked(sink, kMaskFour, cpsIn);
    Spaces(sink, 3);
    WriteText(sink, run.columnBar);
  } else {
    std::string& out = sink.buffer;
    out += run.columnBar;
    const std::string_view cut = node.substr(0, kNodeWidth);
    out += cut;
    out.append(kNodeWidth - cut.size(), ' ');
    out += ' ';
    out += time;
    out.append(4, ' ');
    AppendMasked(out, kMaskBytes, bytesOut);
    out.append(4, ' ');
    AppendMasked(out, kMaskFour, cpsOut);
    out.append(6, ' ');
    AppendMasked(out, kMaskBytes, bytesIn);
    out.append(3, ' ');
    AppendMasked(out, kMaskFour, cpsIn);
    out.append(3, ' ');
    out += run.columnBar;
  }
  EndLine(sink);
  if (run.rows.row) {
    const std::string field = NodeField(node);
    const FieldValue values[] = {std::string_view(field), time, bytesOut, cpsOut, bytesIn, cpsIn};
    static_assert(std::size(values) == std::size(kDetailFields));
    run.rows.row(Section::kDetail, RowValues(values));
  }
}

int64_t WriteDetailRows(TextSource& detail, TextSink& sink) {
  int64_t written = 0;
  std::string line;
  while (!AtEnd(detail)) {
    ReadLineInto(detail, line);
    if (line.empty()) continue;
    WriteDetailRow(sink, line);
    ++written;
  }
  return written;
}

void WriteMailDetail() {
  TextSink& sink = reportSink;
  if (run.rows.begin) run.rows.begin(Section::kDetail);
  for (int i = 45; i <= 50; ++i) {
    WriteText(sink, run.texts.rpt[i]);
    EndLine(sink);
  }
  TextSource detail;
  OpenOwnForReading(detail, kDetailTemp);
  if (WriteDetailRows(detail, sink) == 0) WriteNoRecordsLine(sink);
  CloseSource(detail);
  WriteText(sink, run.texts.rpt[8]);
  EndLine(sink);
  EndLine(sink);
  if (run.rows.end) run.rows.end(Section::kDetail);
}

}  // namespace tlvx
