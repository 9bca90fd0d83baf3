// The terminal layer: an 80 x 25 screen of code page 437 cells with a
// cursor and a colour, drawn on the real terminal with cursor-addressed
// writes and colour sequences; the keyboard; and the restoring of the
// terminal however the program ends.  When standard output is no terminal
// nothing is drawn and the screens write plain lines instead (PlainLine).
// Tests use a memory screen that records the cells and sends nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tlvx {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
/// The most a screen may hold while it takes the terminal's own size.
inline constexpr int kMaxScreenRows = 200;
inline constexpr int kMaxScreenColumns = 400;

enum class TerminalMode { kPlain, kScreen, kMemory };

/// The mode of this run, chosen at the first call: kScreen when standard
/// output is a terminal that can place its cursor, kPlain otherwise.
TerminalMode CurrentTerminalMode();
/// True in kScreen and kMemory: the screens are drawn cell by cell.
inline bool DrawsScreen() { return CurrentTerminalMode() != TerminalMode::kPlain; }

/// Tests: a fresh memory screen (no output at all), fed from a queue of keys.
void UseMemoryTerminal();
void QueueTestKey(int key);
/// Tests: plain mode, with the lines collected in `capture` (or written to
/// standard output when it is null).
void UsePlainTerminal(std::string* capture);

// --- The screen (kScreen and kMemory).  Rows and columns count from 1. ---

/// The sixteen text colours of the PC by their numbers.  The first eight are
/// also the backgrounds.  A foreground is a colour, or a colour made to
/// blink (Blinking), 0..31.
enum TextColour : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

/// The foreground `colour`, blinking: the colour's number plus 16.
constexpr int Blinking(TextColour colour) { return colour | 16; }

/// The PC colour attribute of a foreground 0..31 on a background 0..7: the
/// colour in the low four bits, the background in the next three, and the
/// blink in the top bit.
constexpr uint8_t ColourAttribute(int foreground, int background) {
  return static_cast<uint8_t>((foreground & 15) | ((background & 7) << 4) |
                              ((foreground & 16) ? 0x80 : 0));
}

/// The colour the terminal starts in and is given back in: light grey on
/// black.
inline constexpr uint8_t kNormalAttribute = ColourAttribute(kLightGrey, kBlack);

struct ScreenCell {
  uint8_t ch = ' ';
  uint8_t attr = kNormalAttribute;
};

/// Blanks the screen in the current colour; the cursor goes to row 1, column 1.
void ClearScreen();
void MoveCursor(int row, int column);
int CursorRow();
int CursorColumn();
/// Foreground 0..31 (16 and more blink); the background stays.
void SetForeground(int foreground);
void SetColours(int foreground, int background);
uint8_t CurrentAttribute();
void SetAttribute(uint8_t attribute);
/// Writes bytes at the cursor in the current colour; the cursor wraps after
/// column 80 and the screen scrolls up below row 25.
void PutText(std::string_view bytes);
/// Cursor to column 1 of the next row, scrolling below row 25.
void NewLine();
/// Sets every cell of the rectangle to `ch`; `attribute` < 0 keeps each
/// cell's colour.  The cursor does not move.
void FillBlock(int top, int left, int bottom, int right, uint8_t ch, int attribute);
/// Writes cells directly, without moving the cursor or scrolling; cells
/// past column 80 are dropped.
void PutCells(int row, int column, const ScreenCell* cells, int count);
ScreenCell CellAt(int row, int column);
/// The 80 characters of a row.
std::string RowText(int row);

void SoundBell();
enum class CursorShape { kUnderline, kHalfBlock, kBlock };
void ShowCursor(bool visible);
void SetCursorShape(CursorShape shape);
CursorShape CurrentCursorShape();

/// Sends what changed on the screen since the last flush to the terminal.
void FlushScreen();
/// Paints the whole screen afresh at the next flush (after another program
/// may have written to the terminal).
void RepaintScreen();
/// A screen of its own for the lister and for a run that ends in it: the
/// terminal's alternate screen where it has one.  LeaveFullScreen gives the
/// terminal back as a pager does: the screen as it was before, or, with no
/// alternate screen, a cleared one.  (The memory screen keeps its cells.)
void EnterFullScreen();
void LeaveFullScreen();
/// True once after the terminal changed its size; the next flush repaints.
bool TerminalResized();
/// The size of the real terminal (80 x 25 for the memory screen).
int TerminalRows();
int TerminalColumns();
/// The screen is 80 x 25, as the screens of the run expect, unless it is
/// set to take the real terminal's size (up to kMaxScreenRows x
/// kMaxScreenColumns, and following a resize), as the lister does.
void UseTerminalExtent(bool terminalSize);
/// The screen's rows and columns now: what MoveCursor, PutText, scrolling
/// and the flush work within.
int ScreenRows();
int ScreenColumns();

// --- Plain output (kPlain). ---

/// True when the locale (LC_ALL, LC_CTYPE or LANG, the first one set) names
/// UTF-8.
bool LocaleUsesUtf8();

/// One line of text on standard output, bytes unchanged.
void PlainLine(std::string_view text);
/// Bytes on standard output unchanged.
void PlainBytes(std::string_view bytes);
/// The errno of the first plain write that failed (a full disk, a closed
/// pipe), or 0 while every one has succeeded.
int PlainOutputError();

// --- The keyboard.  Key codes as in common/keys.h. ---

/// True when keys can be read (a terminal, or queued test keys).
bool KeyboardAvailable();
/// Waits for a key; Esc when no keyboard is there.
int WaitForKey();
/// The next key within `timeoutMs` milliseconds (0: do not wait), or 0.
int PollKey(int timeoutMs);
/// Waits up to `timeoutMs` for a key and leaves it to be read; true when
/// one is waiting.
bool KeyWaiting(int timeoutMs);

// --- Ending. ---

/// Files to remove when the program is interrupted (names must stay valid).
void SetInterruptCleanupFiles(const char* const* names, int count);
/// The process group of a running child program (0: none); an interrupt
/// ends that group first.
void SetInterruptChildGroup(int group);
/// Ctrl-C, SIGTERM and SIGHUP end the child's process group, restore the
/// terminal, remove the cleanup files and the staged outputs (see
/// common/output_files.h) and end the program with exit code 1.  Safe to
/// call more than once.
void InstallInterruptHandlers();
/// Puts the terminal back as it was found (colours, cursor, keyboard mode);
/// the screen's contents stay, those of a full screen not left before (an
/// error box) drawn again on the main screen.  Also runs at the end of the
/// program.
void RestoreTerminal();

}  // namespace tlvx
