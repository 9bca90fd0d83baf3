// The driver runs the phases of one analyser run in their fixed order.  Up to
// the banner a phase may end the run by itself (response file, -SN, -H, -LL);
// from the banner on every failure is a RunFailure that unwinds to the single
// catch around RunReportPhases, which is the run's error handler.  The
// handler never resumes: the one retry of the run (the external sort falling
// back to SORT) happens inside the sort module.  RunEnded, thrown when the
// sorts have already ended the run with their own messages, passes both
// catches' failure handling untouched.  Both catches end in EndOnFailure, so
// whatever escapes (memory, anything unforeseen) is still turned into an
// error screen and a failure, never a crash.  Each
// phase returns how the run ends (ExitStatus); RunTolvex alone turns that
// into the exit code.
#include "analyser/driver/driver.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analyser/driver/command_line.h"
#include "analyser/driver/dos_words.h"
#include "analyser/driver/long_options.h"
#include "analyser/driver/parallel_sections.h"
#include "analyser/export/export_outputs.h"
#include "analyser/logpass/format_ahead.h"
#include "analyser/logpass/log_pass.h"
#include "analyser/logpass/period_start.h"
#include "analyser/logpass/record_files.h"
#include "analyser/report/report_writer.h"
#include "analyser/run/file_store.h"
#include "analyser/run/message_store.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "analyser/screens/console_screens.h"
#include "analyser/screens/report_lister.h"
#include "analyser/sort/sorts.h"
#include "analyser/sysname/system_name_config.h"
#include "common/diagnostics.h"
#include "common/exit_status.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/log_input.h"
#include "common/number_format.h"
#include "common/output_files.h"
#include "common/run_lock.h"
#include "common/terminal.h"
#include "common/utilities.h"

namespace tlvx {

namespace {

// The driver's own "not found" endings: the error box, a line on row 18 that
// names what is missing; `name` is told on standard error.
ExitStatus EndNotFound(const std::string& name, const std::string& line, int colour) {
  ConsoleBell();
  ShowErrorBox(ErrorText(kFileNotFound));
  ShowErrorLine(18, 10, line, colour);
  Diagnose(name, "not found");
  return ExitStatus::kFailure;
}

// Another run holds the directory's lock.
ExitStatus EndLocked() {
  ConsoleBell();
  ShowErrorBox(ErrorText(kLockingConflict));
  ShowErrorLine(18, 10, LockHeldMessage(), kWhite);
  DiagnoseLockHeld();
  return ExitStatus::kFailure;
}

// A failure before the handler is installed (inside -SN, -H or -LL): the
// same error screen, but no temporary file is touched — this run has made
// none, and those of an earlier run kept with -KTF are not ours to remove.
void ShowEarlyFailure(int number, const std::string&) {
  try {
    ConsoleBell();
    ShowErrorBox(ErrorText(number));
  } catch (...) {
  }
}

// Ends the run on the failure being handled, whatever was thrown: `show`
// draws it (the error handler, or the early ending), then it is named on
// standard error.  Called inside a catch block only.
ExitStatus EndOnFailure(void (*show)(int number, const std::string& note)) {
  try {
    throw;
  } catch (const RunFailure& failure) {
    show(failure.number, failure.note);
    DiagnoseFailure(failure);
  } catch (const std::bad_alloc&) {
    show(kOutOfMemory, {});
    Diagnose({}, ErrorText(kOutOfMemory));
  } catch (...) {
    show(kUndefinedFailure, {});
    Diagnose({}, ErrorText(kUndefinedFailure));
  }
  return ExitStatus::kFailure;
}

// What --help and --version print; a failed write is a failure, not
// silence (a full disk under "tolvex --help > file").
bool WriteToStandardOutput(std::string_view text) {
  const bool written =
      std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
  if (!written) Diagnose("standard output", std::strerror(errno));
  return written;
}

// The default language file lies beside the program.
void SetProgramDirectory() {
  std::string path = ProgramPath();
  int slash = FindLast(-1, path, "/");
  if (slash <= 0) return;
  const std::string directory = path.substr(0, static_cast<size_t>(slash));
  run.options.languageFile = directory + "TolvexE.LNG";
  // An installed program (bin/ of a prefix, where a package owns the
  // directory) finds it in the prefix's data directory instead.
  const std::string bin = directory.substr(0, directory.size() - 1);
  const size_t up = bin.find_last_of('/');
  if (FileExists(run.options.languageFile) || up == std::string::npos) return;
  const std::string installed = bin.substr(0, up + 1) + "share/tolvex/TolvexE.LNG";
  if (FileExists(installed)) run.options.languageFile = installed;
}

// Clean-up after a normal end.  The three record files exist after every
// log pass, so their deletion is made without a test and a failure reaches
// the handler; the others are made only on some runs.
void CleanUp() {
  if (run.options.deleteTempFiles) {
    // Held in memory, the message records left no file of this run, but one
    // of an earlier run may be there.
    if (MessageFileSpared()) {
      DeleteIfPresent(kMessageTemp);
    } else {
      DeleteFile(kMessageTemp);
    }
    DeleteFile(kFileTemp);
    DeleteFile(kCostTemp);
    if (run.state.messageRecordsWritten) {
      DeleteIfPresent(kMessageSorted);
      DeleteIfPresent(kDetailTemp);
    }
    if (run.state.fileRecordsWritten) DeleteIfPresent(kFileSorted);
  }
  ReleaseHeldFiles();  // and their runs' file
  DeleteIfPresent(kRowTemp);
}

// The classic layout for Binkley and MilqueToast logs, whose old reports
// are compared with the new; the wide one once a binkd log was read, since
// no old report exists for those and their figures do not fit.
void SettleLayout() {
  for (const LogRead& log : run.activity.logs) {
    if (!log.found) continue;
    if (log.format == "binkd") {
      run.state.binkdLogsRead = true;
    } else if (log.format == "MilqueToast") {
      run.state.milqLogsRead = true;
    } else {
      run.state.binkleyLogsRead = true;
    }
  }
  switch (run.options.layout) {
    case ReportLayout::kClassic:
      run.state.wideLayout = false;
      break;
    case ReportLayout::kWide:
      run.state.wideLayout = true;
      break;
    case ReportLayout::kAuto:
      // Uncounted, a binkd log the look ahead did not see (one put in
      // place of a Binkley log since) has no traffic per day to show.
      run.state.wideLayout = run.state.binkdLogsRead && run.activity.counting;
      break;
  }
}

// A classic report that had to show figures in the "%" form says so once.
void WarnOfOverflows() {
  const int64_t count = OverflowedFigures();
  if (run.state.wideLayout || count == 0) return;
  Diagnose(run.options.reportName,
           std::to_string(count) + (count == 1 ? " figure was" : " figures were") +
               " too wide for the classic columns and shown in the % form; --layout=wide "
               "shows them whole");
}

// Everything from the first-log check to the listing runs under the handler.
ExitStatus RunReportPhases() {
  RunOptions& o = run.options;

  const std::string firstLog = ResolveUserPath(o.logNames[0]);
  if (!LogExists(firstLog)) {
    // A directory is there but cannot be read as a log: a failure, not "missing".
    if (IsDirectoryPath(firstLog)) RaiseFailure(kAccessDenied, o.logNames[0]);
    return EndNotFound(o.logNames[0], o.logNames[0] + " not found - Tolvex terminated.", kWhite);
  }

  // The name stays as given: it is shown on the "Using : " line, and the
  // loader matches it without regard to case as FileExists does.  A
  // directory under that name cannot be read: a failure, not "missing";
  // so is a link or a pipe, which the loader refuses with its reason.
  const std::string languagePath = ResolveUserPath(o.languageFile);
  if (IsDirectoryPath(languagePath)) RaiseFailure(kAccessDenied, o.languageFile);
  if (FileExists(o.languageFile) || EntryExists(languagePath)) {
    LoadLanguageFile();
    o.languageFileRead = true;
  }
  if (!o.highAscii) PlainReportTexts();

  FindPeriodStart();
  run.columnBar = o.highAscii ? "\xB3" : "|";

  o.holdRecords = o.deleteTempFiles && o.internalSort;
  // From the log pass on: it writes the cost rows the report copies.
  ResetOverflowedFigures();
  // The wide layout ends with the traffic per day; the default layout is
  // wide only for binkd logs, so the look ahead spares a Binkley run the
  // dating of every line.
  run.activity.counting = ExportsWanted() || run.options.layout == ReportLayout::kWide ||
                          (run.options.layout == ReportLayout::kAuto && LogsMayHoldBinkd());
  RunLogPass();
  SettleLayout();
  try {
    OpenExports();
    StartReport();
    SortAndWriteSections();
    WarnOfOverflows();
    FinishExports();
    // Every output is complete: all are put in place together.
    CommitOutputs();
  } catch (...) {
    AbandonReport();
    AbandonExports();
    throw;
  }
  CleanUp();

  if (o.listAtEnd) ListReport(ResolveUserPath(kPlainReport));
  return ExitStatus::kSuccess;
}

// The option line, and the same line as typed for the file names in it.
void SetOptionLine(const std::vector<std::string>& words) {
  run.options.typedLine = TypedCommandTail(words);
  run.options.commandLine = UpperCaseAscii(run.options.typedLine);
}

// Defaults, the option line, the stand-alone modes, the switches, the
// banner; then the report phases under the error handler.
ExitStatus RunAllPhases(int argc, char** argv) {
  ResetRunRecords();
  SetProgramDirectory();

  std::vector<std::string> dosArguments;
  if (!ParseLongOptions(argc, argv, dosArguments)) return ExitStatus::kUsage;
  SetOptionLine(dosArguments);
  if (!run.options.usageWanted && !run.options.versionWanted) {
    if (!ReadResponseFile()) return ExitStatus::kFailure;
    if (run.options.responseFileRead) {
      // The file's words are read as the command line's: its long options
      // and log names are no text for the switch search ("--LOG" holds "-L").
      dosArguments.clear();
      if (!ParseLongOptions(SplitAtBlanks(run.options.responseLine), dosArguments))
        return ExitStatus::kUsage;
      SetOptionLine(dosArguments);
    }
  }
  if (run.options.usageWanted || run.options.versionWanted) {
    const bool written =
        WriteToStandardOutput(run.options.usageWanted ? UsageText() : VersionText());
    return written ? ExitStatus::kSuccess : ExitStatus::kFailure;
  }
  const std::string line = SwitchSearchLine(run.options.commandLine);
  WarnUnknownWords(dosArguments);

  if (HasSwitch(line, "-SN")) return ConfigureSystemName();
  if (HasSwitch(line, "-H") || AsksForHelp(line)) {
    ShowHelp();
    return ExitStatus::kSuccess;
  }
  if (HasSwitch(line, "-LL")) {
    // Always the plain report, whatever -BBS says.
    const std::string report = ResolveUserPath(kPlainReport);
    if (!FileExists(report) && !EntryExists(report))
      return EndNotFound(kPlainReport, std::string(kPlainReport) + " not found.", kLightGrey);
    // Only a report a run made is listed, not a link, a pipe or another
    // user's file planted under its name: refused here with the reason.
    CloseFile(OpenCheckedRead(report));
    ListReport(report);
    return ExitStatus::kSuccess;
  }

  ApplySwitches();
  TakeStandardOutputForJson();
  // A run that ends in the lister draws on the lister's own screen from
  // its banner on: closing the lister then gives the terminal back as it
  // was before the run, with no progress box left on it.
  if (run.options.listAtEnd && ListerDrawsScreen()) EnterFullScreen();
  ShowBanner();

  // One run per directory, taken before any file is made: a second run
  // ends here and touches nothing, not even the first run's temporary
  // files (which the error handler and the interrupt handler would remove).
  if (!LockCurrentDirectory()) return EndLocked();
  // From here on an interrupt, too, removes the temporary files.
  InstallSignalHandlers();
  try {
    return RunReportPhases();
  } catch (const RunEnded&) {
    throw;
  } catch (...) {
    return EndOnFailure(HandleRunError);
  }
}

}  // namespace

void RemoveTemporaryFiles() {
  for (const char* name : {kMessageSorted, kMessageTemp, kFileTemp, kCostTemp, kFileSorted,
                           kDetailTemp, kRowTemp, kFileRuns}) {
    DeleteIfPresent(name);
  }
}

void HandleRunError(int number, const std::string& note) {
  // A failure while the error screen is drawn must not keep the files from
  // going or the exit code from being set.
  try {
    ConsolePrintLine("");
    ConsoleBell();
    ShowErrorBox(ErrorText(number));
    if (!note.empty()) ShowErrorLine(18, 10, note, kWhite);
  } catch (...) {
  }
  try {
    RemoveTemporaryFiles();
  } catch (...) {
  }
  DiscardOutputs();
}

namespace {

// Does nothing: a write to a closed pipe or past a file-size limit then
// fails with its error instead of killing the run with its temporary files
// left behind.  A handler rather than SIG_IGN, so that the external sort
// program starts with the default actions.
void IgnoreWriteSignal(int) {}

}  // namespace

int RunTolvex(int argc, char** argv) {
  struct sigaction act {};
  act.sa_handler = IgnoreWriteSignal;
  sigemptyset(&act.sa_mask);
  act.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &act, nullptr);
  sigaction(SIGXFSZ, &act, nullptr);
  ExitStatus status = ExitStatus::kFailure;
  try {
    status = RunAllPhases(argc, argv);
  } catch (const RunEnded&) {
    // The sorts have shown their messages.
  } catch (...) {
    status = EndOnFailure(ShowEarlyFailure);
  }
  // Lines that never reached standard output are a failure too, even when
  // the report itself was made.
  if (PlainOutputError() != 0 && status == ExitStatus::kSuccess) {
    Diagnose("standard output", std::strerror(PlainOutputError()));
    status = ExitStatus::kFailure;
  }
  return ExitCodeOf(status);
}

}  // namespace tlvx
