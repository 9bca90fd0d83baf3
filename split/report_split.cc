// TLVXRPTS cuts the plain report into one file per section.  Each part file
// starts with the report's first five head lines; a line beginning with the
// closing corner (code 212) ends a part, and empty lines are dropped.
//
// A report with fewer than four sections (made with "-NHA", whose closing
// lines hold no box corner) ends the split quietly after its last section
// instead of creating an empty part file and failing.
#include "split/report_split.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "common/failure.h"
#include "common/text_sink.h"
#include "common/text_source.h"

namespace tlvx {
namespace {

constexpr char kPartEnd = '\xD4';

void ConsoleLine(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

// Copies report lines into `out` up to and including the next part end.
void CopyPart(TextSource& report, TextSink& out) {
  while (true) {
    std::string line = ReadLine(report);
    if (!line.empty()) {
      WriteText(out, line);
      EndLine(out);
    }
    if ((!line.empty() && line[0] == kPartEnd) || AtEnd(report)) return;
  }
}

}  // namespace

int RunReportSplit() {
  TextSource report;
  TextSink out;
  try {
    OpenForReading(report, "TLVXRpt.Txt");
    std::array<std::string, 6> head;
    for (std::string& line : head) line = ReadLine(report);

    for (int part = 1; part <= 4; ++part) {
      if (part > 1 && AtEnd(report)) break;
      std::string name = "TLVXRpt" + std::to_string(part) + ".Txt";
      OpenForWriting(out, name);
      for (int i = 0; i < 5; ++i) {
        WriteText(out, head[i]);
        EndLine(out);
      }
      CopyPart(report, out);
      CloseSink(out);
      ConsoleLine(name + " - Done");
    }
    CloseSource(report);
  } catch (const RunFailure&) {
    if (isatty(STDOUT_FILENO)) std::fputs("\a", stdout);
    ConsoleLine("Program bombed!");
    // Keep what was written so far; a second failure only drops the rest.
    try {
      CloseSink(out);
    } catch (const RunFailure&) {
    }
    return 1;
  }
  return 0;
}

}  // namespace tlvx
