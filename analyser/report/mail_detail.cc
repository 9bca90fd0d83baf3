// The message transfer detail, written between Part I and Part II with -MD
// when the period has message records.  The records are copied in the order
// the log pass wrote them; only the node and the time stand in fixed
// columns, the figures after them follow one another with fixed gaps, so a
// figure too wide for its mask pushes the rest of its line to the right.
// The classic layout cuts the node to 15 characters; the wide layout reads
// the records twice, once to measure the node and the figures.
#include "analyser/report/mail_detail.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "analyser/report/calls_and_mail.h"
#include "analyser/report/record_fields.h"
#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "analyser/report/section_lines.h"
#include "analyser/report/wide_columns.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "analyser/run/run_threads.h"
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

// The classic row's text, without the hand-on.
void FormatDetailRow(TextSink& sink, const DetailRecord& row) {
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
}

// Lines are read in batches; their fields and their text are worked out on
// the run's threads, each slice of a batch into a text of its own, and the
// rows are then written and handed on one by one in their order.
constexpr size_t kBatchLines = 32768;
constexpr size_t kFlushAt = 64 * 1024;  // what a file sink gathers before writing
constexpr size_t kLinesPerSlice = 4096;

struct DetailBatch {
  std::vector<std::string> lines = std::vector<std::string>(kBatchLines);
  size_t used = 0;
  std::vector<DetailRecord> rows;
  std::vector<size_t> ends;  // where each row's text ends in its slice's text
  std::vector<TextSink> slices;
};

void WriteDetailBatch(TextSink& sink, DetailBatch& batch, bool wide, const WideColumns& w) {
  const size_t n = batch.used;
  if (n == 0) return;
  const size_t threads = static_cast<size_t>(std::max(1, RunThreads()));
  const size_t slices = std::min(threads, (n + kLinesPerSlice - 1) / kLinesPerSlice);
  const size_t per = (n + slices - 1) / slices;
  batch.rows.resize(n);
  batch.ends.resize(n);
  if (batch.slices.size() < slices) batch.slices = std::vector<TextSink>(slices);
  RunSlices(slices, [&](size_t s) {
    TextSink& text = batch.slices[s];
    OpenMemorySink(text);
    text.width = sink.width;
    text.consoleFit = sink.consoleFit;
    for (size_t i = s * per; i < std::min(n, (s + 1) * per); ++i) {
      batch.rows[i] = ParseDetailRow(batch.lines[i]);
      if (wide) {
        WriteWideDetailRow(text, batch.rows[i], w);
      } else {
        FormatDetailRow(text, batch.rows[i]);
      }
      batch.ends[i] = text.buffer.size();
    }
  });
  for (size_t i = 0; i < n; ++i) {
    const std::string& text = batch.slices[i / per].buffer;
    const size_t from = i % per == 0 ? 0 : batch.ends[i - 1];
    // Each row ends with its line end, so the column stays 0.
    sink.buffer.append(text, from, batch.ends[i] - from);
    if (sink.fd >= 0 && sink.buffer.size() >= kFlushAt) FlushSink(sink);
    HandOnDetail(batch.rows[i]);
  }
  batch.used = 0;
}

int64_t WriteRows(TextSource& detail, TextSink& sink, bool wide, const WideColumns& w) {
  int64_t written = 0;
  DetailBatch batch;
  while (!AtEnd(detail)) {
    ReadLineInto(detail, batch.lines[batch.used]);
    if (batch.lines[batch.used].empty()) continue;
    ++written;
    if (++batch.used == kBatchLines) WriteDetailBatch(sink, batch, wide, w);
  }
  WriteDetailBatch(sink, batch, wide, w);
  return written;
}

}  // namespace

void WriteDetailRow(TextSink& sink, std::string_view record) {
  const DetailRecord row = ParseDetailRow(record);
  FormatDetailRow(sink, row);
  HandOnDetail(row);
}

int64_t WriteDetailRows(TextSource& detail, TextSink& sink) {
  return WriteRows(detail, sink, false, DetailColumns());
}

void WriteMailDetail() {
  TextSink& sink = reportSink;
  if (run.rows.begin) run.rows.begin(Section::kDetail);
  const bool wide = WideLayout();
  const WideColumns w = wide ? MeasureDetail() : DetailColumns();
  WriteWideHeading(sink, kDetailHeading, w);
  TextSource detail;
  OpenOwnForReading(detail, kDetailTemp);
  const int64_t written = WriteRows(detail, sink, wide, w);
  if (written == 0) WriteNoRecordsLine(sink);
  CloseSource(detail);
  WriteSpanningLine(sink, kSectionBottom, TotalExtra(w));
  EndLine(sink);
  if (run.rows.end) run.rows.end(Section::kDetail);
}

}  // namespace tlvx
