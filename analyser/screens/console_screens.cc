// The operator's screens.
//
// Every screen is written the way the PC console wrote it: the cursor is
// placed, a colour chosen and texts printed with the console fit rule (a
// text that would run past column 80 starts a new line unless the cursor
// is at the line's start).  The terminal layer keeps the cells and draws
// them.  Without a terminal the same texts leave as plain lines: the
// title, each log's "Using : " and final "Reading " line, the sort lines,
// "Finished Output: " and the error texts; spinner and rules are left out.
// With --quiet the banner and the progress rows are left out everywhere;
// the error screens stay.
//
// The "Reading" row is refreshed on a clock, not on every line: the log
// pass calls ProgressReading once per line, so that call only counts down
// and looks at the clock every few thousand lines.  The final count of each
// log is always shown by ProgressLogDone.
#include "analyser/screens/console_screens.h"

#include <time.h>

#include <string>

#include "analyser/run/run_records.h"
#include "common/ascii.h"
#include "common/diagnostics.h"
#include "common/number_format.h"
#include "common/terminal.h"

namespace tlvx {

namespace {

constexpr int kProgressRefreshMs = 40;
constexpr int kLinesPerClockCheck = 4096;
constexpr int kSpinnerCallsPerClockCheck = 64;

const std::string kTitleLine = std::string(kProgramTitle) + kProgramVersion;

// --- Console writing as the PC console did it. ---

void Print(std::string_view text) {
  const int column = CursorColumn() - 1;
  if (column != 0 && column + static_cast<int>(text.size()) > kScreenColumns) NewLine();
  PutText(text);
}

void PrintLine(std::string_view text) {
  Print(text);
  NewLine();
}

// Blanks move on (count modulo the line width); a negative count moves nothing.
void Blanks(int count) {
  if (count <= 0) return;
  PutText(std::string(static_cast<size_t>(count % kScreenColumns), ' '));
}

// Tabulation: a line end first when the column is already passed.
void ToColumn(int column) {
  const int target = column - 1 < 0 ? 0 : (column - 1) % kScreenColumns;
  if (CursorColumn() - 1 > target) NewLine();
  Blanks(target - (CursorColumn() - 1));
}

std::string Repeated(char c, int count) { return std::string(static_cast<size_t>(count), c); }

// Plain lines carry no trailing blanks (the number form ends with one).
void PlainText(std::string_view text) { PlainLine(std::string(TrimTrailingBlanks(text))); }

int64_t NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int linesToClockCheck = 1;
int spinnerCallsToClockCheck = 1;
int64_t lastReadingDraw = -kProgressRefreshMs;
int64_t lastSpinnerFlush = -kProgressRefreshMs;

void DrawReading(std::string_view logName, int64_t count) {
  MoveCursor(12, 1);
  SetForeground(kGreen);
  Blanks(run.progressMargin);
  Print("Reading ");
  Print(VisibleText(logName));
  Print(":");
  SetForeground(kWhite);
  PrintLine(FormatNumber(count));
}

void DrawBanner() {
  ClearScreen();
  SetForeground(kYellow);
  ToColumn(40 - static_cast<int>(kTitleLine.size()) / 2);
  PrintLine(kTitleLine);
  SetForeground(kCyan);
  PrintLine(Repeated('\xDC', 79));
  SetForeground(kLightGrey);
}

// The help texts: first page, then the lines that overwrite the prompt.
constexpr const char* kHelpIntro[] = {
    "       Switches, LNG=langfilename, LOG=logfile, SP=SortProgram",
    "       and @ResponseFile are optional and may be given in any order.",
    "       The default produces TLVXRpt.Txti in the parent/home directory",
    "       where Tolvex.Exe and Binkley.log reside.",
};
constexpr const char* kHelpSwitches[] = {
    " -BBS  = Produce a colourized TLVXRpt.Bbs suitable for a BBS display.",
    " -D    = Make a data file TLVXRpt.Dat from Part I of the report.",
    " -EXN  = -EXN,Zone:Net (ie -EXN,9:999). Exclude a Nets from TLVXRpt.*.",
    " -H    = This brief help screen.",
    " -KTF  = Don't delete created temp files (.$$$, .$$S).",
    " -L    = Produce TLVXRpt.Txt and list it to the screen.",
    " -LL   = List the last created TLVXRpt.Txt file to the screen.",
    " -MD   = Provide mail detail in TLVXRpt.*.",
    " -MT   = Use a MilqueToast log file to produce TLVXRpt.*.",
    " -NHA  = Don't use high ascii characters in TLVXARpt.*.",
};
constexpr const char* kHelpMore[] = {
    " -SN   = Configure TOLVEX.EXE to display your System Name on the output report.",
    " -SUP  = Suppress filenames in Part II of TLVXRpt.* (-SUP,.LZH,FNEWS)",
    " LNG=  = Use an alternate Tolvex language/translate file.",
    " LOG=  = Log path\\log filename.  Optional if Binkley.LOG in default directory.",
    " SP=   = Use an external sort program.  ie: SP=QSort.",
    " @     = ResponseFile<.ext>.  A text file containing command line switches.",
};
constexpr const char* kHelpUse = "TOLVEX [<-switches>] [LNG=langfilename] [LOG=logfilename]";
constexpr const char* kHelpUseMore = "       [SP=External_SortProgram] [@ResponseFile]";
constexpr const char* kHelpNoSwitch =
    "= No switch produces TLVXRpt.Txt using Binkley.log and exits.";

void PlainHelp() {
  PlainText(kTitleLine);
  PlainText(std::string("Use:   ") + kHelpUse);
  PlainText(kHelpUseMore);
  PlainText("");
  for (const char* line : kHelpIntro) PlainText(line);
  PlainText("Switches:");
  PlainText(std::string("       ") + kHelpNoSwitch);
  for (const char* line : kHelpSwitches) PlainText(line);
  for (const char* line : kHelpMore) PlainText(line);
}

std::string plainPending;  // texts of the current row in plain mode

void EndPlainRow() {
  if (!plainPending.empty()) PlainText(std::move(plainPending));
  plainPending.clear();
}

}  // namespace

std::string ErrorBoxText(std::string_view message) {
  size_t from = 0, to = message.size();
  while (from < to && message[from] == ' ') ++from;
  while (to > from && message[to - 1] == ' ') --to;
  std::string text(message.substr(from, to - from));
  if (text.size() % 2 == 0) text += ' ';
  while (text.size() < 9) text = ' ' + text + ' ';
  if (text.size() > 75) text.resize(75);
  return text;
}

int ErrorBoxColumn(std::string_view boxText) { return 38 - static_cast<int>(boxText.size()) / 2; }

std::string_view SpinnerText(int step) {
  static constexpr std::string_view kTexts[] = {"Working    |", "Working    / ", "Working    - ",
                                                "Working    \\ "};
  return step >= 1 && step <= 4 ? kTexts[step - 1] : std::string_view();
}

int ProgressMarginFor(std::string_view logName) {
  return (50 - static_cast<int>(logName.size())) / 2;
}

void ShowBanner() {
  if (run.options.quiet) return;
  if (!DrawsScreen()) {
    PlainText(kTitleLine);
    return;
  }
  DrawBanner();
  FlushScreen();
}

void ShowHelp() {
  if (!DrawsScreen()) {
    PlainHelp();
    return;
  }
  ClearScreen();
  SetForeground(kLightCyan);
  ToColumn(40 - static_cast<int>(kTitleLine.size()) / 2);
  PrintLine(kTitleLine);
  SetForeground(kYellow);
  PrintLine(Repeated('\xC4', 79));
  SetForeground(kWhite);
  Print("Use:");
  Blanks(3);
  SetForeground(kGreen);
  PrintLine(kHelpUse);
  PrintLine(kHelpUseMore);
  PrintLine("");
  for (const char* line : kHelpIntro) PrintLine(line);
  SetForeground(kWhite);
  PrintLine("Switches:");
  SetForeground(kGreen);
  ToColumn(8);
  PrintLine(kHelpNoSwitch);
  for (const char* line : kHelpSwitches) PrintLine(line);
  SetForeground(Blinking(kYellow));
  PrintLine("");
  Print(" -- More --");
  FlushScreen();

  WaitForKey();

  MoveCursor(CursorRow() - 2, 1);
  SetForeground(kGreen);
  PrintLine("");
  for (const char* line : kHelpMore) PrintLine(line);
  SetForeground(kYellow);
  Print(Repeated('\xC4', 79));
  SetForeground(kLightGrey);
  FlushScreen();
}

void ShowErrorBox(std::string_view message) {
  const std::string text = ErrorBoxText(message);
  if (!DrawsScreen()) {
    EndPlainRow();
    PlainText("Darn.  I think we just blew it!");
    PlainText("* ERROR * " + std::string(message));
    return;
  }
  const int length = static_cast<int>(text.size());
  const int column = ErrorBoxColumn(text);
  SetColours(kLightGrey, kBlack);
  DrawBanner();
  SetColours(kLightGreen, kBlack);
  MoveCursor(8, 10);
  PrintLine("Darn.  I think we just blew it!");
  SetColours(kLightRed, kRed);
  MoveCursor(12, column);
  Print("\xC9" + Repeated('\xCD', length + 2) + "\xBB");
  for (int row = 13; row <= 14; ++row) {
    MoveCursor(row, column);
    Print("\xBA" + Repeated(' ', length + 2) + "\xBA");
  }
  MoveCursor(15, column);
  Print("\xC8" + Repeated('\xCD', length + 2) + "\xBC");
  SetColours(kLightCyan, kRed);
  MoveCursor(13, 36);
  Print("* ERROR *");
  SetColours(kYellow, kRed);
  MoveCursor(14, column + 2);
  Print(text);
  SetColours(kLightGrey, kBlack);
  FlushScreen();
}

void ShowErrorLine(int row, int column, std::string_view text, int colour) {
  if (!DrawsScreen()) {
    PlainText(std::string(text));
    return;
  }
  MoveCursor(row, column);
  SetForeground(colour);
  PrintLine(text);
  FlushScreen();
}

void ConsoleBell() { SoundBell(); }

void ProgressOpenLog(std::string_view logName) {
  run.progressMargin = ProgressMarginFor(logName);
  linesToClockCheck = 1;
  const RunOptions& o = run.options;
  if (o.quiet) return;
  if (!DrawsScreen()) {
    if (o.languageFileRead) PlainText("Using : " + VisibleText(o.languageFile));
    return;
  }
  // The rows of an earlier log would otherwise show through shorter texts.
  FillBlock(11, 1, 12, kScreenColumns, ' ', -1);
  MoveCursor(12, 1);
  if (o.languageFileRead) {
    MoveCursor(11, 1);
    SetForeground(kCyan);
    Blanks(run.progressMargin);
    Print("Using : ");
    PrintLine(VisibleText(o.languageFile));
  }
  FlushScreen();
}

void ProgressReading(std::string_view logName, int64_t count) {
  if (--linesToClockCheck > 0) return;
  linesToClockCheck = kLinesPerClockCheck;
  if (!DrawsScreen() || run.options.quiet) return;
  const int64_t now = NowMs();
  if (now - lastReadingDraw < kProgressRefreshMs) return;
  lastReadingDraw = now;
  DrawReading(logName, count);
  FlushScreen();
}

void ProgressReadingBlock(std::string_view logName, int64_t count) {
  linesToClockCheck = 1;
  ProgressReading(logName, count);
}

void ProgressLogDone(std::string_view logName, int64_t count) {
  if (run.options.quiet) return;
  if (!DrawsScreen()) {
    PlainText("Reading " + VisibleText(logName) + ":" + FormatNumber(count));
    return;
  }
  DrawReading(logName, count);
  FlushScreen();
}

void ProgressSortLine(std::string_view text) {
  if (run.options.quiet) return;
  if (!DrawsScreen()) {
    PlainText(std::string(text));
    return;
  }
  MoveCursor(13, 1);
  // The external sort's second line keeps the colour then current.
  if (text != "Sorting II..") SetForeground(kGreen);
  Blanks(run.progressMargin);
  PrintLine(text);
  FlushScreen();
}

void ShowSpinner(int& step, int margin) {
  if (step > 4) step = 1;
  if (step < 1 || !DrawsScreen() || run.options.quiet) return;
  MoveCursor(14, 1);
  Blanks(margin);
  PrintLine(SpinnerText(step));
  // The model always holds the latest glyph; the terminal sees it a few
  // dozen times a second at most.
  if (--spinnerCallsToClockCheck > 0) return;
  spinnerCallsToClockCheck = kSpinnerCallsPerClockCheck;
  const int64_t now = NowMs();
  if (now - lastSpinnerFlush < kProgressRefreshMs) return;
  lastSpinnerFlush = now;
  FlushScreen();
}

void ProgressFinished(std::string_view reportName) {
  if (run.options.quiet) return;
  if (!DrawsScreen()) {
    PlainText("Finished Output: " + std::string(reportName));
    return;
  }
  MoveCursor(16, 1);
  Blanks(run.progressMargin);
  Print("Finished Output: ");
  SetForeground(kLightCyan);
  PrintLine(reportName);
  SetColours(kLightGrey, kBlack);
  FlushScreen();
}

void ProgressReportHead() {
  if (!DrawsScreen() || run.options.quiet) return;
  MoveCursor(7, 1);
  NewLine();
}

void ClearScreenBlock(int top, int left, int bottom, int right, int attribute, int /*page*/) {
  if (!DrawsScreen()) return;
  FillBlock(top, left, bottom, right, ' ', attribute == kKeepCellColours ? -1 : attribute);
  // Another program may have written anywhere, even scrolled the terminal.
  RepaintScreen();
  FlushScreen();
}

void InstallSignalHandlers() {
  static const char* const kNames[] = {kMessageSorted, kMessageTemp, kFileTemp, kCostTemp,
                                       kFileSorted,    kDetailTemp,  kRowTemp,  kFileRuns};
  SetInterruptCleanupFiles(kNames, static_cast<int>(sizeof kNames / sizeof kNames[0]));
  InstallInterruptHandlers();
}

void ConsoleLocate(int row, int column) {
  if (!DrawsScreen()) {
    EndPlainRow();
    return;
  }
  MoveCursor(row, column);
}

void ConsoleColour(int foreground, int background) {
  if (!DrawsScreen()) return;
  if (background < 0) {
    SetForeground(foreground);
  } else {
    SetColours(foreground, background);
  }
}

void ConsolePrint(std::string_view text) {
  if (!DrawsScreen()) {
    plainPending.append(text);
    return;
  }
  Print(text);
}

void ConsolePrintLine(std::string_view text) {
  if (!DrawsScreen()) {
    plainPending.append(text);
    PlainText(std::move(plainPending));
    plainPending.clear();
    return;
  }
  PrintLine(text);
}

void ConsoleFlush() {
  if (!DrawsScreen()) {
    EndPlainRow();
    return;
  }
  FlushScreen();
}

}  // namespace tlvx
