// TLVXCONN copies the report's first six lines and adds a table of outgoing
// connect percentages per node, read from the data file that "-D" leaves.
// The inputs are opened before the output, so a missing input never
// touches an existing TLVXConn.Txt; the output is written under its staging
// name and put in place only when complete, so a failure or an interrupt
// leaves the earlier TLVXConn.Txt as it was.  The directory's lock keeps an
// analyser run from replacing the inputs meanwhile.  The closing edge of a
// node or total line is a tabulation to column 68: a count too wide for its
// mask pushes the figures on, but the edge stays in its column (or, once the
// figures have passed it, goes onto a line of its own).
#include "connect/connect_report.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/companion_run.h"
#include "common/field_widths.h"
#include "common/output_files.h"
#include "common/text_sink.h"
#include "common/text_source.h"
#include "common/utilities.h"

namespace tlvx {
namespace {

constexpr const char* kReportFile = "TLVXRpt.Txt";
constexpr const char* kDataFile = "TLVXRpt.Dat";
constexpr const char* kConnectFile = "TLVXConn.Txt";
// The longest line of a classic report's head (the section boxes with
// their trailing blank).
constexpr size_t kClassicLineWidth = 77;

size_t TrimmedSize(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? 0 : last + 1;
}

// How many positions each column grows by: all 0 for a classic report,
// so that its table is the old one byte for byte.
struct Widths {
  int node = 0;
  int calls = 0;
  int connects = 0;
  int percent = 0;
  int Total() const { return node + calls + connects + percent; }
};

constexpr NumberMask kCount = ParseNumberMask("####");
constexpr NumberMask kTotal = ParseNumberMask("#####");
constexpr NumberMask kPercent = ParseNumberMask("###.#");

// One box line: nine blanks, a left edge, 57 fill bytes (and the growth of
// the columns), a right edge.
void WriteRule(TextSink& out, const Widths& w, char left, char fill, char right) {
  Spaces(out, 9);
  WriteByte(out, left);
  WriteText(out, std::string(static_cast<size_t>(57 + w.Total()), fill));
  WriteByte(out, right);
  EndLine(out);
}

void WriteTableHead(TextSink& out, const Widths& w) {
  const std::string shades(10, '\xB2');
  const int grown = w.Total();
  WriteRule(out, w, '\xDA', '\xC4', '\xBF');
  Spaces(out, 9);
  WriteText(out, "\xB3 " + std::string(static_cast<size_t>(grown / 2), '\xB2') + shades +
                     "  Percentage of Outgoing Connects  " + shades +
                     std::string(static_cast<size_t>(grown - grown / 2), '\xB2') + " \xB3");
  EndLine(out);
  WriteRule(out, w, '\xC6', '\xCD', '\xB5');
  Spaces(out, 9);
  WriteText(out, "\xB3 Node");
  Spaces(out, 13 + w.node);
  WriteText(out, "\xB3  Calls Out");
  Spaces(out, 2 + w.calls);
  WriteText(out, "\xB3  Connect");
  Spaces(out, 2 + w.connects);
  WriteText(out, "\xB3  Connect % ");
  Spaces(out, w.percent);
  WriteText(out, "\xB3");
  EndLine(out);
  WriteRule(out, w, '\xC3', '\xC4', '\xB4');
}

struct DataRow {
  std::string node;
  int64_t callsOut = 0;
  int64_t connects = 0;
  int64_t callsIn = 0;
  int64_t outConnects = 0;
  float percentage = 0;
};

// Reads all twelve fields of one data-file record; only four are used.  The
// node is the whole first field: a wide data file holds addresses longer
// than 15 characters.
DataRow ReadDataRow(TextSource& data) {
  DataRow row;
  row.node = ReadTextField(data);
  if (row.node.size() < kNodeWidth) row.node.resize(kNodeWidth, ' ');
  row.callsOut = ReadIntField(data);
  row.connects = ReadIntField(data);
  row.callsIn = ReadIntField(data);
  for (int field = 5; field <= 11; ++field) ReadIntField(data);
  ReadRealField(data);
  row.outConnects = row.connects - row.callsIn;
  if (row.callsOut > 0 && row.connects > 0) {
    row.percentage = static_cast<float>(static_cast<double>(row.outConnects) /
                                        static_cast<double>(row.callsOut) * 100.0);
  }
  return row;
}

void WriteNodeLine(TextSink& out, const Widths& w, const DataRow& row) {
  Spaces(out, 9);
  WriteText(out, "\xB3 ");
  std::string node = row.node;
  node.resize(kNodeWidth + static_cast<size_t>(w.node), ' ');
  WriteText(out, node);
  Spaces(out, 7);
  WriteMasked(out, Widened(kCount, w.calls), row.callsOut);
  Spaces(out, 8);
  WriteMasked(out, Widened(kCount, w.connects), row.outConnects);
  Spaces(out, 10);
  WriteMasked(out, Widened(kPercent, w.percent), row.percentage);
  TabTo(out, 68 + w.Total());
  WriteText(out, "\xB3");
  EndLine(out);
}

double TotalPercentage(int64_t callsOutTotal, int64_t connectsTotal) {
  if (callsOutTotal == 0) return 0.0;
  return static_cast<double>(connectsTotal) / static_cast<double>(callsOutTotal) * 100.0;
}

void WriteTableFoot(TextSink& out, const Widths& w, int64_t callsOutTotal, int64_t connectsTotal) {
  WriteRule(out, w, '\xC3', '\xC4', '\xB4');
  Spaces(out, 9);
  WriteText(out, "\xB3   TOTAL");
  Spaces(out, 14 + w.node);
  WriteMasked(out, Widened(kTotal, w.calls), callsOutTotal);
  Spaces(out, 7);
  WriteMasked(out, Widened(kTotal, w.connects), connectsTotal);
  Spaces(out, 10);
  WriteMasked(out, Widened(kPercent, w.percent), TotalPercentage(callsOutTotal, connectsTotal));
  TabTo(out, 68 + w.Total());
  WriteText(out, "\xB3");
  EndLine(out);
  WriteRule(out, w, '\xD4', '\xCD', '\xBE');
}

// A wide report (its first box line reaches past the classic 77 columns) or a
// data file with an address longer than 15 characters, which only the
// wide layout writes, gets a table whose columns fit every value; a classic
// one keeps the old table.
Widths WidthsFor(const std::vector<DataRow>& rows, bool wideReport, int64_t callsOutTotal,
                 int64_t connectsTotal) {
  Widths w;
  bool wide = wideReport;
  for (const DataRow& row : rows) wide = wide || TrimmedSize(row.node) > kNodeWidth;
  if (!wide) return w;
  for (const DataRow& row : rows) {
    if (row.callsOut == 0) continue;
    w.node =
        std::max(w.node, static_cast<int>(TrimmedSize(row.node)) - static_cast<int>(kNodeWidth));
    w.calls = std::max(w.calls, ExtraPositions(kCount, row.callsOut));
    w.connects = std::max(w.connects, ExtraPositions(kCount, row.outConnects));
    w.percent = std::max(w.percent, ExtraPositions(kPercent, row.percentage));
  }
  w.calls = std::max(w.calls, ExtraPositions(kTotal, callsOutTotal));
  w.connects = std::max(w.connects, ExtraPositions(kTotal, connectsTotal));
  w.percent =
      std::max(w.percent, ExtraPositions(kPercent, TotalPercentage(callsOutTotal, connectsTotal)));
  return w;
}

}  // namespace

ExitStatus RunConnectReport() {
  TextSource report;
  TextSource data;
  TextSink out;
  return RunCompanion("tlvxconn", "Program Failed!", out, [&] {
    OpenForReading(report, kReportFile);
    OpenForReading(data, kDataFile);
    OpenOutputForWriting(out, kConnectFile);

    bool wideReport = false;
    for (int i = 0; i < 6; ++i) {
      const std::string line = ReadLine(report);
      wideReport = wideReport || line.size() > kClassicLineWidth;
      WriteText(out, line);
      EndLine(out);
    }
    // With a system name the first box line is the seventh; it is looked
    // at, not copied.
    if (!AtEnd(report)) wideReport = wideReport || ReadLine(report).size() > kClassicLineWidth;
    CloseSource(report);

    // The whole table is measured before its head is written.
    std::vector<DataRow> rows;
    int64_t callsOutTotal = 0;
    int64_t connectsTotal = 0;
    while (!AtEnd(data)) {
      rows.push_back(ReadDataRow(data));
      callsOutTotal += rows.back().callsOut;
      connectsTotal += rows.back().outConnects;
    }
    const Widths w = WidthsFor(rows, wideReport, callsOutTotal, connectsTotal);
    WriteTableHead(out, w);
    for (const DataRow& row : rows)
      if (row.callsOut != 0) WriteNodeLine(out, w, row);
    WriteTableFoot(out, w, callsOutTotal, connectsTotal);
    CloseSource(data);
    CloseSink(out);
    CommitOutputs();
    return ConsoleLine("TLVXConn.Txt - Done");
  });
}

}  // namespace tlvx
