// TLVXRPTS cuts the plain report into one file per section.  Each part file
// starts with the report's first five head lines; a line beginning with the
// closing corner (code 212) ends a part, and empty lines are dropped.
//
// The part files are written under their staging names and put in place
// together when the last is done, so a failure or an interrupt leaves the
// earlier part files as they were.
//
// A report with fewer than four sections (made with "-NHA", whose closing
// lines hold no box corner) ends the split quietly after its last section
// instead of creating an empty part file and failing.
#include "split/report_split.h"

#include <array>
#include <string>

#include "common/companion_run.h"
#include "common/output_files.h"
#include "common/text_sink.h"
#include "common/text_source.h"
#include "common/utilities.h"

namespace tlvx {
namespace {

constexpr char kPartEnd = '\xD4';

// False when the line could not be written.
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

ExitStatus RunReportSplit() {
  TextSource report;
  TextSink out;
  return RunCompanion("tlvxrpts", "Program bombed!", out, [&] {
    bool consoleWritten = true;
    OpenForReading(report, "TLVXRpt.Txt");
    std::array<std::string, 6> head;
    for (std::string& line : head) line = ReadLine(report);

    for (int part = 1; part <= 4; ++part) {
      if (part > 1 && AtEnd(report)) break;
      std::string name = "TLVXRpt" + std::to_string(part) + ".Txt";
      OpenOutputForWriting(out, name);
      for (int i = 0; i < 5; ++i) {
        WriteText(out, head[i]);
        EndLine(out);
      }
      CopyPart(report, out);
      CloseSink(out);
      consoleWritten = ConsoleLine(name + " - Done") && consoleWritten;
    }
    CloseSource(report);
    CommitOutputs();
    return consoleWritten;
  });
}

}  // namespace tlvx
