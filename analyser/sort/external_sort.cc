// The command keeps its fixed shape "<program> < input > output ".  The
// file names are quoted so the shell leaves their "$$" alone, and the
// program name is quoted too: it names one program and is never parsed as
// shell syntax.  An upper-cased name that does not exist as written is
// looked up on PATH without regard to case, as DOS would find it.
#include "analyser/sort/external_sort.h"

#include <string>

#include "analyser/screens/console_screens.h"
#include "analyser/run/run_records.h"
#include "analyser/sort/sorts.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/process.h"
#include "common/terminal.h"
#include "common/utilities.h"

namespace tlvx {

namespace {

constexpr int kShellNotFound = 127;

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

void RunSortCommand(const std::string& input, const std::string& output) {
  const std::string program = FindProgramOnPath(run.options.sortProgram);
  // An empty name leaves the redirections alone, which still create the
  // (then empty) output file.
  std::string command = program.empty() ? std::string() : ShellQuoted(program);
  command += " < " + ShellQuoted(input) + " > " + ShellQuoted(output) + " ";
  if (RunShellCommand(command) == kShellNotFound) RaiseFailure(kFileNotFound, run.options.sortProgram);
}

}  // namespace

void RunExternalSort(bool resumed) {
  if (run.state.messageRecordsWritten) {
    run.state.externalSortStarted = true;
    if (!resumed) ProgressSortLine("Sorting I...");
    RunSortCommand(kMessageTemp, kMessageSorted);
  }
  if (run.state.fileRecordsWritten) {
    ProgressSortLine("Sorting II..");
    RunSortCommand(kFileTemp, kFileSorted);
  }
  ClearScreenBlock(14, 1, 23, 79, kKeepCellColours, 255);
}

void EndRunIfSortedMessagesEmpty() {
  if (!run.state.messageRecordsWritten) return;
  const int fd = OpenRawRead(kMessageSorted);
  const int64_t length = FileLength(fd);
  CloseFile(fd);
  if (length != 0) return;

  ConsoleBell();
  ShowErrorBox("");
  ShowErrorLine(17, 13, "Sort file TLVXMTmp.$$S is Nul (Zero length). Deleting file.", kYellow);
  DeleteIfPresent(kMessageSorted);
  for (const char* name : {kMessageTemp, kFileTemp, kCostTemp, kFileSorted, kDetailTemp}) {
    if (FileExists(name)) DeleteIfPresent(name);
  }
  ShowErrorLine(18, 17, "You may have run out of disk space or sort memory.", kLightGreen);
  if (run.options.sortProgram == "SORT") ShowErrorLine(20, 2, "SORT program. Failed!", kLightCyan);
  SetExitCode(1);
  throw RunEnded{};
}

}  // namespace tlvx
