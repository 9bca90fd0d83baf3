// The message transfer detail, written between Part I and Part II with -MD
// when the period has message records.  The records are copied in the order
// the log pass wrote them; only the node and the time stand in fixed
// columns, the figures after them follow one another with fixed gaps, so a
// figure too wide for its mask pushes the rest of its line to the right.
// The classic layout cuts the node to 15 characters; the wide layout reads
// the records twice, once to measure the node and the figures.
#include "analyser/report/mail_detail.h"

#include <array>
#include <iterator>
#include <string>

#include "analyser/report/calls_and_mail.h"
#include "analyser/report/record_fields.h"
#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "analyser/report/section_lines.h"
#include "analyser/report/wide_columns.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "analyser/run/section_rows.h"
#include "common/ascii.h"
#include "common/field_widths.h"
#include "common/number_format.h"
#include "common/output_files.h"

namespace tlvx {

namespace {

// One record of the detail file, its texts views into the line.
struct DetailRecord {
  std::string_view node;
  std::string_view time;
  int64_t bytesOut = 0;
  int64_t cpsOut = 0;
  int64_t bytesIn = 0;
  int64_t cpsIn = 0;
};

DetailRecord ParseDetailRow(std::string_view record) {
  std::array<std::string_view, 6> fields;  // node, time and four figures
  SplitFields(record, fields);
  return DetailRecord{TrimLeadingBlanks(fields[0]), TrimLeadingBlanks(fields[1]),
                      IntegerValue(fields[2]),      IntegerValue(fields[3]),
                      IntegerValue(fields[4]),      IntegerValue(fields[5])};
}

// The detail's columns: node, bytes out, CPS out, bytes in, CPS in (the
// time between node and figures keeps its 8 characters).  The row has fixed
// gaps rather than tabulations, so only the extra widths count.
WideColumns DetailColumns() { return {{16, 16}, {40, 53}, {48, 53}, {65, 76}, {72, 76}}; }

void HandOnDetail(const DetailRecord& row) {
  if (run.rows.row) {
    const std::string field = NodeField(row.node);
    const FieldValue values[] = {
        std::string_view(field), row.time, row.bytesOut, row.cpsOut, row.bytesIn, row.cpsIn};
    static_assert(std::size(values) == std::size(kDetailFields));
    run.rows.row(Section::kDetail, RowValues(values));
  }
}

void WriteWideDetailRow(TextSink& sink, const DetailRecord& row, const WideColumns& w) {
  WriteText(sink, run.columnBar);
  WriteText(sink, Padded(row.node, kNodeWidth + static_cast<size_t>(w[0].extra)));
  WriteByte(sink, ' ');
  WriteText(sink, row.time);
  Spaces(sink, 4);
  WriteMasked(sink, Widened(kMaskBytes, w[1].extra), row.bytesOut);
  Spaces(sink, 4);
  WriteMasked(sink, Widened(kMaskFour, w[2].extra), row.cpsOut);
  Spaces(sink, 6);
  WriteMasked(sink, Widened(kMaskBytes, w[3].extra), row.bytesIn);
  Spaces(sink, 3);
  WriteMasked(sink, Widened(kMaskFour, w[4].extra), row.cpsIn);
  Spaces(sink, 3);
  WriteText(sink, run.columnBar);
  EndLine(sink);
  HandOnDetail(row);
}

WideColumns MeasureDetail() {
  WideColumns w = DetailColumns();
  TextSource detail;
  OpenOwnForReading(detail, kDetailTemp);
  std::string line;
  while (!AtEnd(detail)) {
    ReadLineInto(detail, line);
    if (line.empty()) continue;
    const DetailRecord row = ParseDetailRow(line);
    FitText(w, 0, TrimmedLength(row.node), kNodeWidth);
    FitFigure(w, 1, kMaskBytes, row.bytesOut);
    FitFigure(w, 2, kMaskFour, row.cpsOut);
    FitFigure(w, 3, kMaskBytes, row.bytesIn);
    FitFigure(w, 4, kMaskFour, row.cpsIn);
  }
  CloseSource(detail);
  return w;
}

}  // namespace

void WriteDetailRow(TextSink& sink, std::string_view record) {
  const DetailRecord row = ParseDetailRow(record);
  const std::string_view node = row.node;
  const std::string_view time = row.time;
  const int64_t bytesOut = row.bytesOut;
  const int64_t cpsOut = row.cpsOut;
  const int64_t bytesIn = row.bytesIn;
  const int64_t cpsIn = row.cpsIn;
  // No piece of the row depends on the column (the gaps are fixed) and the
  // line end sets it to 0, so the row goes straight into the sink's buffer.
  // Only the console's fit rule looks at each piece.
  if (sink.consoleFit) {
    WriteText(sink, run.columnBar);
    WriteText(sink, ClassicField(node, kNodeWidth));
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
  HandOnDetail(row);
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
  const bool wide = WideLayout();
  const WideColumns w = wide ? MeasureDetail() : DetailColumns();
  WriteWideHeading(sink, kDetailHeading, w);
  TextSource detail;
  OpenOwnForReading(detail, kDetailTemp);
  int64_t written = 0;
  if (wide) {
    std::string line;
    while (!AtEnd(detail)) {
      ReadLineInto(detail, line);
      if (line.empty()) continue;
      WriteWideDetailRow(sink, ParseDetailRow(line), w);
      ++written;
    }
  } else {
    written = WriteDetailRows(detail, sink);
  }
  if (written == 0) WriteNoRecordsLine(sink);
  CloseSource(detail);
  WriteSpanningLine(sink, kSectionBottom, TotalExtra(w));
  EndLine(sink);
  if (run.rows.end) run.rows.end(Section::kDetail);
}

}  // namespace tlvx
