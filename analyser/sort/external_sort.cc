// The program reads the record file on its standard input and writes the
// sorted file on its standard output, both opened here rather than by the
// shell's redirections: the input must be a regular file and the output is
// made new (see common/output_files.h), so that a link or a pipe planted
// under either name is never followed.  The program name is quoted: it
// names one program and is never parsed as shell syntax.  An upper-cased
// name that does not exist as written is looked up on PATH without regard
// to case, as DOS would find it.  A program that fails (any exit status but
// 0, or a signal) fails the run: its output is not to be trusted.  Status
// 127, the shell's "not found", raises "File not found", which the sort
// phase answers by falling back to SORT.
#include "analyser/sort/external_sort.h"

#include <cstring>
#include <string>

#include "analyser/run/run_records.h"
#include "analyser/screens/console_screens.h"
#include "analyser/sort/sorts.h"
#include "common/diagnostics.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/output_files.h"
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

// How the program ended, for standard error; the screen line wraps it.
std::string SortFailureReason(int status) {
  if (status > 128 && status < 128 + 65) {
    const char* name = strsignal(status - 128);
    std::string reason = "was ended by signal " + std::to_string(status - 128);
    if (name != nullptr) reason += std::string(" (") + name + ")";
    return reason;
  }
  return "ended with exit status " + std::to_string(status);
}

void RunSortCommand(const std::string& input, const std::string& output) {
  const std::string program = FindProgramOnPath(run.options.sortProgram);
  int status;
  {
    const RawFile in(OpenOwnRead(input));
    const RawFile out(CreateFreshFile(output, 0600));
    // An empty name runs an empty command, which leaves the output empty.
    status = RunShellCommand(program.empty() ? std::string() : ShellQuoted(program), in.fd, out.fd);
  }
  if (status == 0) return;
  if (status == kShellNotFound) RaiseFailure(kFileNotFound, run.options.sortProgram);
  const std::string reason = SortFailureReason(status);
  throw RunFailure{kUndefinedFailure, run.options.sortProgram, "sort program " + reason,
                   "Sort program " + run.options.sortProgram + " " + reason + "."};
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
  const int fd = OpenOwnRead(kMessageSorted);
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
  Diagnose(kMessageSorted, "empty after the sort: out of disk space or sort memory?");
  throw RunEnded{};
}

}  // namespace tlvx
