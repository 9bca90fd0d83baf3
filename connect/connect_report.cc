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

#include <cstdint>
#include <string>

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

// One box line: nine blanks, a left edge, 57 fill bytes, a right edge.
void WriteRule(TextSink& out, char left, char fill, char right) {
  Spaces(out, 9);
  WriteByte(out, left);
  WriteText(out, std::string(57, fill));
  WriteByte(out, right);
  EndLine(out);
}

void WriteTableHead(TextSink& out) {
  WriteRule(out, '\xDA', '\xC4', '\xBF');
  Spaces(out, 9);
  WriteText(out,
            "\xB3 \xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2  Percentage of Outgoing Connects  "
            "\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2 \xB3");
  EndLine(out);
  WriteRule(out, '\xC6', '\xCD', '\xB5');
  Spaces(out, 9);
  WriteText(out, "\xB3 Node             \xB3  Calls Out  \xB3  Connect");
  WriteText(out, "  \xB3  Connect % \xB3");
  EndLine(out);
  WriteRule(out, '\xC3', '\xC4', '\xB4');
}

struct DataRow {
  std::string node;
  int64_t callsOut = 0;
  int64_t connects = 0;
  int64_t callsIn = 0;
};

// Reads all twelve fields of one data-file record; only four are used.
DataRow ReadDataRow(TextSource& data) {
  DataRow row;
  row.node = ReadTextField(data, kNodeWidth);
  row.callsOut = ReadIntField(data);
  row.connects = ReadIntField(data);
  row.callsIn = ReadIntField(data);
  for (int field = 5; field <= 11; ++field) ReadIntField(data);
  ReadRealField(data);
  return row;
}

void WriteNodeLine(TextSink& out, const DataRow& row, int64_t outConnects, float percentage) {
  Spaces(out, 9);
  WriteText(out, "\xB3 ");
  WriteText(out, row.node);
  Spaces(out, 7);
  WriteMasked(out, "####", row.callsOut);
  Spaces(out, 8);
  WriteMasked(out, "####", outConnects);
  Spaces(out, 10);
  WriteMasked(out, "###.#", percentage);
  TabTo(out, 68);
  WriteText(out, "\xB3");
  EndLine(out);
}

void WriteTableFoot(TextSink& out, int64_t callsOutTotal, int64_t connectsTotal) {
  double percentage = 0.0;
  if (callsOutTotal != 0) {
    percentage = static_cast<double>(connectsTotal) / static_cast<double>(callsOutTotal) * 100.0;
  }
  WriteRule(out, '\xC3', '\xC4', '\xB4');
  Spaces(out, 9);
  WriteText(out, "\xB3   TOTAL");
  Spaces(out, 14);
  WriteMasked(out, "#####", callsOutTotal);
  Spaces(out, 7);
  WriteMasked(out, "#####", connectsTotal);
  Spaces(out, 10);
  WriteMasked(out, "###.#", percentage);
  TabTo(out, 68);
  WriteText(out, "\xB3");
  EndLine(out);
  WriteRule(out, '\xD4', '\xCD', '\xBE');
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

    for (int i = 0; i < 6; ++i) {
      WriteText(out, ReadLine(report));
      EndLine(out);
    }
    CloseSource(report);

    WriteTableHead(out);
    int64_t callsOutTotal = 0;
    int64_t connectsTotal = 0;
    while (!AtEnd(data)) {
      DataRow row = ReadDataRow(data);
      int64_t outConnects = row.connects - row.callsIn;
      callsOutTotal += row.callsOut;
      connectsTotal += outConnects;
      float percentage = 0.0f;
      if (row.callsOut > 0 && row.connects > 0) {
        percentage = static_cast<float>(static_cast<double>(outConnects) /
                                        static_cast<double>(row.callsOut) * 100.0);
      }
      if (row.callsOut != 0) WriteNodeLine(out, row, outConnects, percentage);
    }
    WriteTableFoot(out, callsOutTotal, connectsTotal);
    CloseSource(data);
    CloseSink(out);
    CommitOutputs();
    return ConsoleLine("TLVXConn.Txt - Done");
  });
}

}  // namespace tlvx
