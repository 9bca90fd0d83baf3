// The operator's screens: banner, help, error box and the progress rows of a
// report run.  On a terminal they are drawn at their rows and columns in
// colour; when standard output is no terminal the same texts are written as
// plain lines, without any escape sequence.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tlvx {

/// Clears the screen and writes the title line and the rule.
void ShowBanner();
/// The help screen of -H (waits for a key only on a terminal).
void ShowHelp();
/// The error screen with `message` in its box; returns at once.
void ShowErrorBox(std::string_view message);
/// A further line below the error box, at `row`, `column`, in foreground `colour`.
void ShowErrorLine(int row, int column, std::string_view text, int colour);
/// Sounds the console bell.
void ConsoleBell();

/// A log is about to be opened: sets run.progressMargin and shows "Using : ".
void ProgressOpenLog(std::string_view logName);
/// `count` lines have been read from `logName` (cheap; refreshes the screen
/// only now and then).
void ProgressReading(std::string_view logName, int64_t count);
/// The same once per block of lines: looks at the clock at every call.
void ProgressReadingBlock(std::string_view logName, int64_t count);
/// The log is finished after `count` lines: shows the exact final count.
void ProgressLogDone(std::string_view logName, int64_t count);
/// Row 13: "Sorting I...", "Sorting II..." or "Sorting II..".
void ProgressSortLine(std::string_view text);
/// Row 14: the spinner for `step` (adjusted to 1..4 in place).
void ShowSpinner(int& step, int margin);
/// Row 16: "Finished Output: " and the report name.
void ProgressFinished(std::string_view reportName);
/// The console cursor goes to row 7 and one line is ended there (report head).
void ProgressReportHead();

/// The attribute of ClearScreenBlock that keeps each cell's colour.
inline constexpr int kKeepCellColours = 255;
/// Blanks a rectangle of the screen (rows and columns 1-based, inclusive) in
/// `attribute`, or keeping each cell's colour.
void ClearScreenBlock(int top, int left, int bottom, int right, int attribute, int page);

/// Ctrl-C, SIGTERM and SIGHUP from now on: terminal restored, every
/// temporary file of the run removed, exit code 1.
void InstallSignalHandlers();

// Console writing for other screens (the -SN dialogue).  Texts follow the
// console fit rule; without a terminal the texts of a row become one plain
// line.
void ConsoleLocate(int row, int column);
/// Foreground 0..31 (16 and more blink); background 0..7, or -1 to keep it.
void ConsoleColour(int foreground, int background = -1);
void ConsolePrint(std::string_view text);
void ConsolePrintLine(std::string_view text);
/// Sends the screen to the terminal (before waiting for a key).
void ConsoleFlush();

// The geometry of the screens, for the screens and their tests.
/// The message as the error box shows it: trimmed, odd length, 9 to 75 wide.
std::string ErrorBoxText(std::string_view message);
/// The box's first column for that text (the box is its length + 4 wide).
int ErrorBoxColumn(std::string_view boxText);
/// The spinner text of step 1..4; empty for any other step.
std::string_view SpinnerText(int step);
/// The blanks in front of the progress rows while `logName` is read.
int ProgressMarginFor(std::string_view logName);

}  // namespace tlvx
