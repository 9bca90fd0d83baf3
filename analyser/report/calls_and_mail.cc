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
// With -D the data file is created when this section opens, after the sorts
// (empty until a row is written), so every run that gets this far leaves a
// data file of its own.  A run the sorts end early (an external sort that
// left the sorted message file empty) never reaches this point and leaves
// an earlier run's data file as it was.
#include "analyser/report/calls_and_mail.h"

#include <algorithm>
#include <array>
#include <vector>

#include "analyser/screens/console_screens.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "analyser/report/record_fields.h"
#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "analyser/report/section_lines.h"
#include "common/number_format.h"
#include "common/clamped_sum.h"
#include "common/field_widths.h"

namespace tlvx {

namespace {

void AddCounts(NodeCounts& into, const NodeCounts& more) {
  AddTo(into.outCalls, more.outCalls);
  AddTo(into.connects, more.connects);
  AddTo(into.inCalls, more.inCalls);
  AddTo(into.bytesOut, more.bytesOut);
  AddTo(into.bytesIn, more.bytesIn);
  AddTo(into.secondsOut, more.secondsOut);
  AddTo(into.secondsIn, more.secondsIn);
}

bool AllZero(const NodeCounts& c) {
  return c.outCalls == 0 && c.connects == 0 && c.inCalls == 0 && c.bytesOut == 0 &&
         c.bytesIn == 0 && c.secondsOut == 0 && c.secondsIn == 0;
}

void AddToTotals(const NodeCounts& c, const NodeFigures& f) {
  AddTo(run.messageTotals.outCalls, c.outCalls);
  AddTo(run.messageTotals.connects, c.connects);
  AddTo(run.messageTotals.inCalls, c.inCalls);
  AddTo(run.messageTotals.bytesOut, c.bytesOut);
  AddTo(run.messageTotals.bytesIn, c.bytesIn);
  AddTo(run.messageTotals.seconds, f.seconds);
}

void Spin() {
  ++run.spinnerStep;
  ShowSpinner(run.spinnerStep, run.progressMargin);
}

void WriteDataLine(std::string_view line) {
  if (!run.options.dataFile) return;
  WriteText(dataSink, line);
  EndLine(dataSink);
}

void CloseDataFile() {
  if (dataSink.fd >= 0) CloseSink(dataSink);
}

// The rows of the built-in sort path, printed from the sorted row file.
void PrintRowFile() {
  TextSource rows;
  OpenForReading(rows, kRowTemp);
  std::vector<std::string> lines;
  while (!AtEnd(rows)) lines.push_back(ReadLine(rows));
  CloseSource(rows);
  // std::string compares as unsigned bytes, the order of the code page.
  std::sort(lines.begin(), lines.end());
  for (const std::string& line : lines) {
    WriteRowFromDataLine(reportSink, line);
    Spin();
  }
  for (const std::string& line : lines) WriteDataLine(line);
}

void WriteRecordRows() {
  const bool builtIn = run.options.internalSort;
  TextSink rowFile;
  if (builtIn) OpenForWriting(rowFile, kRowTemp);

  TextSource sorted;
  OpenForReading(sorted, kMessageSorted);
  GroupMessageRecords(sorted, [&](const NodeCounts& counts) {
    if (AllZero(counts)) return;
    NodeFigures figures = FiguresOf(counts);
    std::string line = DataRecordLine(counts, figures);
    if (builtIn) {
      WriteText(rowFile, line);
      EndLine(rowFile);
      Spin();
    } else {
      WriteDataLine(line);
      WriteNodeRow(reportSink, counts.node, counts.outCalls, counts.connects, counts.inCalls,
                   counts.bytesOut, counts.bytesIn, figures.cps, figures.minutes);
      Spin();
    }
    AddToTotals(counts, figures);
  });
  CloseSource(sorted);

  if (builtIn) {
    CloseSink(rowFile);
    PrintRowFile();
  }
}

}  // namespace

std::string NodeField(std::string_view text) {
  std::string node(text.substr(0, std::min(text.size(), kNodeWidth)));
  node.resize(kNodeWidth, ' ');
  return node;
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
  std::string_view node = fields[0];
  while (!node.empty() && node.front() == ' ') node.remove_prefix(1);
  record.node = NodeField(node);
  record.outCalls = IntegerValue(fields[1]);
  record.connects = IntegerValue(fields[2]);
  record.inCalls = IntegerValue(fields[3]);
  record.bytesOut = IntegerValue(fields[4]);
  record.bytesIn = IntegerValue(fields[5]);
  record.secondsOut = IntegerValue(fields[6]);
  record.secondsIn = IntegerValue(fields[7]);
  return true;
}

void GroupMessageRecords(TextSource& sorted,
                         const std::function<void(const NodeCounts&)>& finish) {
  NodeCounts current;
  NodeCounts next;
  bool holding = false;
  std::string line;
  while (!AtEnd(sorted)) {
    ReadLineInto(sorted, line);
    if (!ParseMessageRecord(line, next)) continue;
    if (IsEndMarker(next.node)) break;  // lines after the marker do not count
    if (holding && next.node == current.node) {
      AddCounts(current, next);
    } else {
      if (holding) finish(current);
      current = next;
      holding = true;
    }
  }
  if (holding) finish(current);
}

NodeFigures FiguresOf(const NodeCounts& c) {
  NodeFigures f;
  f.totalBytes = AddClamped(c.bytesOut, c.bytesIn);
  f.seconds = AddClamped(c.secondsOut, c.secondsIn);
  if (f.totalBytes > 0 && f.seconds > 0) {
    f.cps = f.totalBytes / f.seconds;
    f.minutes = static_cast<float>(static_cast<double>(f.seconds) / 60.0);
  }
  return f;
}

std::string DataRecordLine(const NodeCounts& c, const NodeFigures& f) {
  std::string line = NodeField(c.node);
  for (int64_t value : {c.outCalls, c.connects, c.inCalls, c.bytesOut, c.bytesIn, c.secondsOut,
                        c.secondsIn, f.totalBytes, f.seconds, f.cps}) {
    line += ',';
    AppendNumber(line, value);
  }
  line += ',';
  AppendNumber(line, f.minutes);
  return line;
}

void WriteNodeRow(TextSink& sink, std::string_view node, int64_t outCalls, int64_t connects,
                  int64_t inCalls, int64_t bytesOut, int64_t bytesIn, int64_t cps,
                  float minutes) {
  WriteText(sink, run.columnBar);
  WriteText(sink, NodeField(node));
  TabTo(sink, 18);
  WriteMasked(sink, kMaskThree, outCalls);
  TabTo(sink, 26);
  WriteMasked(sink, kMaskThree, connects);
  TabTo(sink, 33);
  WriteMasked(sink, kMaskThree, inCalls);
  TabTo(sink, 37);
  WriteMasked(sink, kMaskBytes, bytesOut);
  TabTo(sink, 51);
  WriteMasked(sink, kMaskBytes, bytesIn);
  TabTo(sink, 65);
  WriteMasked(sink, kMaskFour, cps);
  TabTo(sink, 71);
  WriteMasked(sink, kMaskTenths, minutes);
  WriteText(sink, run.columnBar);
  EndLine(sink);
}

void WriteRowFromDataLine(TextSink& sink, std::string_view line) {
  std::vector<std::string_view> fields;
  SplitFields(line, fields);
  WriteNodeRow(sink, FieldAt(fields, 0), IntegerValue(FieldAt(fields, 1)),
               IntegerValue(FieldAt(fields, 2)), IntegerValue(FieldAt(fields, 3)),
               IntegerValue(FieldAt(fields, 4)), IntegerValue(FieldAt(fields, 5)),
               IntegerValue(FieldAt(fields, 10)), RealValue(FieldAt(fields, 11)));
}

void WriteTotalsBlock(TextSink& sink) {
  MessageTotals& t = run.messageTotals;
  const int64_t totalBytes = AddClamped(t.bytesOut, t.bytesIn);
  int64_t cps = 0;
  t.minutes = 0;
  if (totalBytes > 0 && t.seconds > 0) {
    cps = totalBytes / t.seconds;
    t.minutes = static_cast<float>(static_cast<double>(t.seconds) / 60.0);
  }
  WriteText(sink, run.texts.rpt[7]);
  EndLine(sink);
  WriteText(sink, run.columnBar);
  WriteText(sink, " TOTALS");
  TabTo(sink, 17);
  WriteMasked(sink, kMaskFour, t.outCalls);
  TabTo(sink, 25);
  WriteMasked(sink, kMaskFour, t.connects);
  TabTo(sink, 33);
  WriteMasked(sink, kMaskThree, t.inCalls);
  TabTo(sink, 37);
  WriteMasked(sink, kMaskBytes, t.bytesOut);
  TabTo(sink, 51);
  WriteMasked(sink, kMaskBytes, t.bytesIn);
  TabTo(sink, 65);
  WriteMasked(sink, kMaskFour, cps);
  TabTo(sink, 70);
  WriteMasked(sink, kMaskWideTenths, t.minutes);
  WriteText(sink, run.columnBar);
  EndLine(sink);
  WriteText(sink, run.texts.rpt[8]);
  EndLine(sink);
}

void WritePartOne() {
  if (run.options.dataFile) OpenForWriting(dataSink, kDataFile);
  if (run.state.messageRecordsWritten) {
    WriteRecordRows();
    WriteTotalsBlock(reportSink);
  } else {
    WriteNoRecordsLine(reportSink);
    WriteText(reportSink, run.texts.rpt[8]);
    EndLine(reportSink);
  }
  EndLine(reportSink);
  CloseDataFile();
}

}  // namespace tlvx
