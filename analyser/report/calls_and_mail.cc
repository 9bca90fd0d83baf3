// Part I of the report: one row per node with its calls, message bytes,
// average rate and transfer minutes, then the totals.
//
// The sorted message file holds the records of one address next to each
// other, but (with the built-in sort) in the order of a CRC key, not of the
// address.  So with the built-in sort every finished node is first written
// as its data-file line to the row file TLVXRpt.$$$; the row file is then
// read back, its lines sorted as texts (the address leads each line) and
// printed, and the sorted lines become TLVXRpt.Dat.  An external sort
// program has already ordered the records by their text, so then each node
// is printed and written to the data file as soon as it is finished.
//
// Nodes are grouped and ordered by their whole addresses.  The classic
// layout prints them cut to 15 characters, in the rows and the data file,
// as its old reports had them; the wide layout measures all rows first, so
// that each column is as wide as its widest value, and prints them whole.
//
// With -D the data file is created when this section opens, after the sorts
// (empty until a row is written), so every run that gets this far leaves a
// data file of its own.  A run the sorts end early (an external sort that
// left the sorted message file empty) never reaches this point and leaves
// an earlier run's data file as it was.
#include "analyser/report/calls_and_mail.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

#include "analyser/report/record_fields.h"
#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "analyser/report/section_lines.h"
#include "analyser/report/section_progress.h"
#include "analyser/report/wide_columns.h"
#include "analyser/run/message_store.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "analyser/run/section_rows.h"
#include "common/ascii.h"
#include "common/clamped_sum.h"
#include "common/field_widths.h"
#include "common/number_format.h"
#include "common/output_files.h"

namespace tlvx {

namespace {

void HandOnTotals(int64_t cps, float minutes) {
  if (!run.rows.totals) return;
  const NodeCounters& c = run.messageTotals.counts;
  const FieldValue values[] = {c.outCalls, c.connects, c.inCalls, c.bytesOut,
                               c.bytesIn,  cps,        minutes};
  static_assert(std::size(values) == std::size(kCallsTotals));
  run.rows.totals(Section::kCalls, RowValues(values));
}

void AddToTotals(const NodeCounts& node, const NodeFigures& f) {
  AddCounters(run.messageTotals.counts, node.counts);
  AddTo(run.messageTotals.seconds, f.seconds);
}

// The row as the other outputs take it, in the order of kCallsFields.
void HandOn(const NodeCounts& node, const NodeFigures& f) {
  if (!run.rows.row) return;
  const NodeCounters& c = node.counts;
  const FieldValue values[] = {std::string_view(node.node),
                               c.outCalls,
                               c.connects,
                               c.inCalls,
                               c.bytesOut,
                               c.bytesIn,
                               f.cps,
                               f.minutes};
  static_assert(std::size(values) == std::size(kCallsFields));
  run.rows.row(Section::kCalls, RowValues(values));
}

void WriteDataLine(std::string_view line) {
  if (!run.options.dataFile) return;
  if (!WideLayout()) {
    // The node as the classic data file held it: cut to its 15 characters.
    const size_t comma = line.find(',');
    if (comma != std::string_view::npos && comma > kNodeWidth) {
      WriteText(dataSink, line.substr(0, kNodeWidth));
      line.remove_prefix(comma);
    }
  }
  WriteText(dataSink, line);
  EndLine(dataSink);
}

// Part I's columns: node, calls out, connects, calls in, bytes out, bytes
// in, average CPS, minutes (where they end in the classic rows, and the
// heading positions they grow at).
WideColumns PartOneColumns() {
  return {{16, 16}, {20, 22}, {28, 32}, {35, 37}, {47, 50}, {61, 63}, {68, 70}, {75, 76}};
}

struct TotalsFigures {
  int64_t cps = 0;
  float minutes = 0;
};

// The average CPS and minutes of the totals row, from run.messageTotals.
TotalsFigures TotalsOf() {
  const MessageTotals& t = run.messageTotals;
  const int64_t totalBytes = AddClamped(t.counts.bytesOut, t.counts.bytesIn);
  TotalsFigures f;
  if (totalBytes > 0 && t.seconds > 0) {
    f.cps = totalBytes / t.seconds;
    f.minutes = static_cast<float>(static_cast<double>(t.seconds) / 60.0);
  }
  return f;
}

void MeasureRow(WideColumns& w, const NodeCounts& node, const NodeFigures& f) {
  const NodeCounters& c = node.counts;
  FitText(w, 0, TrimmedLength(node.node), kNodeWidth);
  FitFigure(w, 1, kMaskThree, c.outCalls);
  FitFigure(w, 2, kMaskThree, c.connects);
  FitFigure(w, 3, kMaskThree, c.inCalls);
  FitFigure(w, 4, kMaskBytes, c.bytesOut);
  FitFigure(w, 5, kMaskBytes, c.bytesIn);
  FitFigure(w, 6, kMaskFour, f.cps);
  FitFigure(w, 7, kMaskTenths, f.minutes);
}

void MeasureTotals(WideColumns& w) {
  const NodeCounters& c = run.messageTotals.counts;
  const TotalsFigures f = TotalsOf();
  FitFigure(w, 1, kMaskFour, c.outCalls);
  FitFigure(w, 2, kMaskFour, c.connects);
  FitFigure(w, 3, kMaskThree, c.inCalls);
  FitFigure(w, 4, kMaskBytes, c.bytesOut);
  FitFigure(w, 5, kMaskBytes, c.bytesIn);
  FitFigure(w, 6, kMaskFour, f.cps);
  FitFigure(w, 7, kMaskWideTenths, f.minutes);
}

// The wide section, from its rows in print order (the totals are complete).
void PrintWideRows(const std::vector<std::pair<NodeCounts, NodeFigures>>& rows) {
  WideColumns w = PartOneColumns();
  for (const auto& [node, figures] : rows) MeasureRow(w, node, figures);
  MeasureTotals(w);
  WriteWideHeading(reportSink, kCallsHeading, w);
  for (const auto& [node, figures] : rows) {
    WriteWideNodeRow(reportSink, node, figures, w);
    HandOn(node, figures);
    SectionSpin();
  }
  WriteWideTotalsBlock(reportSink, w);
}

void CloseDataFile() {
  if (dataSink.fd >= 0) CloseSink(dataSink);
}

// The rows of the built-in sort path, printed from the sorted row file.
void PrintRowFile() {
  TextSource rows;
  OpenOwnForReading(rows, kRowTemp);
  std::vector<std::string> lines;
  while (!AtEnd(rows)) lines.push_back(ReadLine(rows));
  CloseSource(rows);
  // std::string compares as unsigned bytes, the order of the code page.
  std::sort(lines.begin(), lines.end());
  if (WideLayout()) {
    std::vector<std::pair<NodeCounts, NodeFigures>> rows;
    for (const std::string& line : lines) {
      NodeFigures figures;
      NodeCounts node = NodeOfDataLine(line, figures);
      rows.emplace_back(std::move(node), figures);
    }
    PrintWideRows(rows);
    for (const std::string& line : lines) WriteDataLine(line);
    return;
  }
  for (const std::string& line : lines) {
    NodeFigures figures;
    const NodeCounts node = NodeOfDataLine(line, figures);
    WriteNodeRow(reportSink, node, figures);
    HandOn(node, figures);
    SectionSpin();
  }
  for (const std::string& line : lines) WriteDataLine(line);
}

void WriteRecordRows() {
  const bool builtIn = run.options.internalSort;
  TextSink rowFile;
  if (builtIn) OpenForWriting(rowFile, kRowTemp);
  // The wide rows of an external sort, held until every width is known.
  std::vector<std::pair<NodeCounts, NodeFigures>> wideRows;

  const auto finish = [&](const NodeCounts& node) {
    if (AllZero(node.counts)) return;
    NodeFigures figures = FiguresOf(node.counts);
    std::string line = DataRecordLine(node, figures);
    if (builtIn) {
      WriteText(rowFile, line);
      EndLine(rowFile);
    } else if (WideLayout()) {
      WriteDataLine(line);
      wideRows.emplace_back(node, figures);
    } else {
      WriteDataLine(line);
      WriteNodeRow(reportSink, node, figures);
      HandOn(node, figures);
    }
    SectionSpin();
    AddToTotals(node, figures);
  };
  if (MessagesHeld()) {
    GroupHeldMessageRecords(finish);
    FreeHeldMessages();  // nothing reads them again
  } else {
    TextSource sorted;
    OpenOwnForReading(sorted, kMessageSorted);
    GroupMessageRecords(sorted, finish);
    CloseSource(sorted);
  }

  if (builtIn) {
    CloseSink(rowFile);
    PrintRowFile();
  } else if (WideLayout()) {
    PrintWideRows(wideRows);
  }
}

}  // namespace

std::string NodeField(std::string_view text) { return Padded(text, kNodeWidth); }

std::string ClassicField(std::string_view text, size_t width) {
  std::string field(text.substr(0, std::min(text.size(), width)));
  field.resize(width, ' ');
  return field;
}

bool IsEndMarker(std::string_view node) {
  return node.size() >= kNodeWidth &&
         std::all_of(node.begin(), node.begin() + kNodeWidth,
                     [](char c) { return static_cast<unsigned char>(c) == 254; });
}

bool ParseMessageRecord(std::string_view line, NodeCounts& record) {
  if (line.empty()) return false;
  std::array<std::string_view, 8> fields;  // node and seven counters
  SplitFields(line, fields);
  // A text field starts after its leading blanks, as field reading has it.
  record.node = NodeField(TrimLeadingBlanks(fields[0]));
  NodeCounters& c = record.counts;
  c.outCalls = IntegerValue(fields[1]);
  c.connects = IntegerValue(fields[2]);
  c.inCalls = IntegerValue(fields[3]);
  c.bytesOut = IntegerValue(fields[4]);
  c.bytesIn = IntegerValue(fields[5]);
  c.secondsOut = IntegerValue(fields[6]);
  c.secondsIn = IntegerValue(fields[7]);
  return true;
}

void GroupMessageRecords(TextSource& sorted, const std::function<void(const NodeCounts&)>& finish) {
  NodeCounts current;
  NodeCounts next;
  bool holding = false;
  std::string line;
  while (!AtEnd(sorted)) {
    ReadLineInto(sorted, line);
    if (!ParseMessageRecord(line, next)) continue;
    if (IsEndMarker(next.node)) break;  // lines after the marker do not count
    if (holding && next.node == current.node) {
      AddCounters(current.counts, next.counts);
    } else {
      if (holding) finish(current);
      current = next;
      holding = true;
    }
  }
  if (holding) finish(current);
}

void GroupHeldMessageRecords(const std::function<void(const NodeCounts&)>& finish) {
  NodeCounts node;
  for (const HeldRun& r : HeldMessageRuns()) {
    node.node = r.node;
    node.counts = r.counts;
    finish(node);
  }
}

NodeFigures FiguresOf(const NodeCounters& c) {
  NodeFigures f;
  f.totalBytes = AddClamped(c.bytesOut, c.bytesIn);
  f.seconds = AddClamped(c.secondsOut, c.secondsIn);
  if (f.totalBytes > 0 && f.seconds > 0) {
    f.cps = f.totalBytes / f.seconds;
    f.minutes = static_cast<float>(static_cast<double>(f.seconds) / 60.0);
  }
  return f;
}

std::string DataRecordLine(const NodeCounts& node, const NodeFigures& f) {
  std::string line = NodeField(node.node);
  const NodeCounters& c = node.counts;
  for (int64_t value : {c.outCalls, c.connects, c.inCalls, c.bytesOut, c.bytesIn, c.secondsOut,
                        c.secondsIn, f.totalBytes, f.seconds, f.cps}) {
    line += ',';
    AppendNumber(line, value);
  }
  line += ',';
  AppendNumber(line, f.minutes);
  return line;
}

void WriteNodeRow(TextSink& sink, const NodeCounts& node, const NodeFigures& figures) {
  const NodeCounters& c = node.counts;
  WriteText(sink, run.columnBar);
  WriteText(sink, ClassicField(node.node, kNodeWidth));
  TabTo(sink, 18);
  WriteMasked(sink, kMaskThree, c.outCalls);
  TabTo(sink, 26);
  WriteMasked(sink, kMaskThree, c.connects);
  TabTo(sink, 33);
  WriteMasked(sink, kMaskThree, c.inCalls);
  WriteTrafficColumns(sink, c.bytesOut, c.bytesIn, figures.cps);
  TabTo(sink, 71);
  WriteMasked(sink, kMaskTenths, figures.minutes);
  WriteText(sink, run.columnBar);
  EndLine(sink);
}

void WriteWideNodeRow(TextSink& sink, const NodeCounts& node, const NodeFigures& figures,
                      const WideColumns& w) {
  const NodeCounters& c = node.counts;
  WriteText(sink, run.columnBar);
  WriteText(sink, Padded(node.node, kNodeWidth + static_cast<size_t>(w[0].extra)));
  WriteFigure(sink, w, 1, kMaskThree, c.outCalls);
  WriteFigure(sink, w, 2, kMaskThree, c.connects);
  WriteFigure(sink, w, 3, kMaskThree, c.inCalls);
  WriteFigure(sink, w, 4, kMaskBytes, c.bytesOut);
  WriteFigure(sink, w, 5, kMaskBytes, c.bytesIn);
  WriteFigure(sink, w, 6, kMaskFour, figures.cps);
  WriteFigure(sink, w, 7, kMaskTenths, figures.minutes);
  TabTo(sink, WidePosition(w, 76));
  WriteText(sink, run.columnBar);
  EndLine(sink);
}

void WriteRowFromDataLine(TextSink& sink, std::string_view line) {
  NodeFigures figures;
  const NodeCounts node = NodeOfDataLine(line, figures);
  WriteNodeRow(sink, node, figures);
}

NodeCounts NodeOfDataLine(std::string_view line, NodeFigures& figures) {
  std::vector<std::string_view> fields;
  SplitFields(line, fields);
  NodeCounts node;
  node.node = FieldAt(fields, 0);
  NodeCounters& c = node.counts;
  c.outCalls = IntegerValue(FieldAt(fields, 1));
  c.connects = IntegerValue(FieldAt(fields, 2));
  c.inCalls = IntegerValue(FieldAt(fields, 3));
  c.bytesOut = IntegerValue(FieldAt(fields, 4));
  c.bytesIn = IntegerValue(FieldAt(fields, 5));
  c.secondsOut = IntegerValue(FieldAt(fields, 6));
  c.secondsIn = IntegerValue(FieldAt(fields, 7));
  figures.totalBytes = IntegerValue(FieldAt(fields, 8));
  figures.seconds = IntegerValue(FieldAt(fields, 9));
  figures.cps = IntegerValue(FieldAt(fields, 10));
  // Worked out from the seconds as FiguresOf does, not read back: the row
  // file holds it in the default number form, rounded to seven digits,
  // and the JSON would show another figure than a run that kept the rows.
  if (figures.totalBytes > 0 && figures.seconds > 0) {
    figures.minutes = static_cast<float>(static_cast<double>(figures.seconds) / 60.0);
  }
  return node;
}

void WriteWideTotalsBlock(TextSink& sink, const WideColumns& w) {
  const NodeCounters& c = run.messageTotals.counts;
  const TotalsFigures f = TotalsOf();
  run.messageTotals.minutes = f.minutes;
  const int extra = TotalExtra(w);
  WriteSpanningLine(sink, kTotalsRule, extra);
  WriteText(sink, run.columnBar);
  WriteText(sink, " TOTALS");
  WriteFigure(sink, w, 1, kMaskFour, c.outCalls);
  WriteFigure(sink, w, 2, kMaskFour, c.connects);
  WriteFigure(sink, w, 3, kMaskThree, c.inCalls);
  WriteFigure(sink, w, 4, kMaskBytes, c.bytesOut);
  WriteFigure(sink, w, 5, kMaskBytes, c.bytesIn);
  WriteFigure(sink, w, 6, kMaskFour, f.cps);
  WriteFigure(sink, w, 7, kMaskWideTenths, f.minutes);
  TabTo(sink, WidePosition(w, 76));
  WriteText(sink, run.columnBar);
  EndLine(sink);
  WriteSpanningLine(sink, kSectionBottom, extra);
  HandOnTotals(f.cps, f.minutes);
}

void WriteTotalsBlock(TextSink& sink) {
  MessageTotals& t = run.messageTotals;
  const NodeCounters& c = t.counts;
  const int64_t totalBytes = AddClamped(c.bytesOut, c.bytesIn);
  int64_t cps = 0;
  t.minutes = 0;
  if (totalBytes > 0 && t.seconds > 0) {
    cps = totalBytes / t.seconds;
    t.minutes = static_cast<float>(static_cast<double>(t.seconds) / 60.0);
  }
  WriteText(sink, run.texts.lines[kTotalsRule]);
  EndLine(sink);
  WriteText(sink, run.columnBar);
  WriteText(sink, " TOTALS");
  TabTo(sink, 17);
  WriteMasked(sink, kMaskFour, c.outCalls);
  TabTo(sink, 25);
  WriteMasked(sink, kMaskFour, c.connects);
  TabTo(sink, 33);
  WriteMasked(sink, kMaskThree, c.inCalls);
  WriteTrafficColumns(sink, c.bytesOut, c.bytesIn, cps);
  TabTo(sink, 70);
  WriteMasked(sink, kMaskWideTenths, t.minutes);
  WriteText(sink, run.columnBar);
  EndLine(sink);
  WriteText(sink, run.texts.lines[kSectionBottom]);
  EndLine(sink);
  HandOnTotals(cps, t.minutes);
}

void WriteCallsAndMail() {
  if (run.rows.begin) run.rows.begin(Section::kCalls);
  if (run.options.dataFile) OpenOutputForWriting(dataSink, kDataFile);
  if (run.state.messageRecordsWritten) {
    WriteRecordRows();
    if (!WideLayout()) WriteTotalsBlock(reportSink);
  } else {
    // The wide head leaves the section's heading to the section.
    if (WideLayout()) WriteWideHeading(reportSink, kCallsHeading, PartOneColumns());
    WriteNoRecordsLine(reportSink);
    WriteText(reportSink, run.texts.lines[kSectionBottom]);
    EndLine(reportSink);
  }
  EndLine(reportSink);
  CloseDataFile();
  if (run.rows.end) run.rows.end(Section::kCalls);
}

}  // namespace tlvx
