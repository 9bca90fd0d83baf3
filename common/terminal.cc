// The terminal layer.
//
// The screens are written into a model of the PC's 80 x 25 text screen
// (`want`): one byte of code page 437 and one colour attribute per cell, a
// cursor and a current colour, with the scrolling and wrapping of a PC
// console.  FlushScreen compares the model with what the terminal is known
// to show (`shown`) and sends only the differing cells, each placed with
// its own cursor address.  Nothing is ever sent as a line feed, so the real
// terminal never scrolls: a terminal smaller than 80 x 25 just shows the
// cells that fit, and the counters of a run cost a few bytes per refresh.
// Curses decodes the keys (common/keys.cc) but draws nothing.
//
// The terminal's modes are changed as little as possible: echo is off while
// the screens are drawn (typed keys would land inside them), and key reading
// turns off line editing.  Whatever ends the program — its normal end, an
// interrupting signal, a stop by job control — puts the colours, the cursor,
// the keypad and the input modes back.  The signal handlers
// (common/terminal_signals.cc) cannot build texts, so the reset they write
// is prepared here after every change of what the terminal shows.
#include "common/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "common/cp437.h"
#include "common/keys.h"
#include "common/terminal_signals.h"
#include "common/terminfo.h"

namespace tlvx {

namespace {

struct ScreenModel {
  ScreenCell cells[kMaxScreenRows][kMaxScreenColumns];
  int row = 1;
  int column = 1;
  uint8_t attr = kNormalAttribute;
};

TerminalMode mode = TerminalMode::kPlain;
bool modeChosen = false;

ScreenModel want;
ScreenModel savedMain;  // the screen under the lister's alternate screen
ScreenCell shown[kMaxScreenRows][kMaxScreenColumns];
bool shownKnown[kMaxScreenRows][kMaxScreenColumns];
bool pendingClear = false;
bool fullScreen = false;
bool usedAlternate = false;
bool mainScreenDrawn = false;  // false: the main screen still shows what was there before

// What the terminal itself is known to be in; row 0 means unknown.
int realRow = 0;
int realColumn = 0;
int realAttr = -1;
bool realCursorVisible = true;

int termRows = kScreenRows;
int termColumns = kScreenColumns;
// The screen's own size: 80 x 25, or the terminal's with UseTerminalExtent.
bool terminalExtent = false;
int screenRows = kScreenRows;
int screenColumns = kScreenColumns;
bool utf8 = false;
bool linuxConsole = false;
std::string enterAlternate, leaveAlternate, keypadOn, keypadOff;

bool cursorVisible = true;
CursorShape cursorShape = CursorShape::kUnderline;
bool shapeChanged = false;

bool keyMode = false;

std::string flushText;  // kept for the life of the program: the exit handler flushes too
std::string* plainCapture = nullptr;
std::deque<int> testKeys;
int pendingKey = 0;

// --- Raw output. ---

void WriteRaw(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(STDOUT_FILENO, data, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;  // a terminal that is gone takes nothing more
    data += done;
    size -= static_cast<size_t>(done);
  }
}

void AppendNumber(std::string& out, int n) {
  char digits[12];
  const int length = std::snprintf(digits, sizeof digits, "%d", n);
  out.append(digits, static_cast<size_t>(length));
}

void AppendCursorAddress(std::string& out, int row, int column) {
  out += "\033[";
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, column);
  out += 'H';
}

// Colour 7 on black is the terminal's own default colour pair, and black
// backgrounds are the terminal's own background, so the screens blend into
// any colour scheme while every other colour is shown as it is.
void AppendColour(std::string& out, uint8_t attr) {
  // The PC numbers its colours blue, green, red; the terminal red, green, blue.
  static constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int foreground = attr & 15;
  const int background = (attr >> 4) & 7;
  out += "\033[0";
  if (attr & 0x80) out += ";5";
  if (foreground != kLightGrey || background != kBlack) {
    out += foreground < 8 ? ";3" : ";9";
    AppendNumber(out, kTerminalColour[foreground & 7]);
  }
  if (background != kBlack) {
    out += ";4";
    AppendNumber(out, kTerminalColour[background]);
  }
  out += 'm';
}

void AppendShape(std::string& out, CursorShape shape) {
  if (linuxConsole) {
    out += shape == CursorShape::kUnderline   ? "\033[?2c"
           : shape == CursorShape::kHalfBlock ? "\033[?4c"
                                              : "\033[?6c";
  } else {
    out += shape == CursorShape::kUnderline ? "\033[3 q" : "\033[1 q";
  }
}

void AppendShapeReset(std::string& out) { out += linuxConsole ? "\033[?0c" : "\033[0 q"; }

// Box lines and blocks are one column wide everywhere; for other glyphs
// some terminals disagree, so the next cell is placed afresh.
bool SureWidth(uint8_t byte) {
  const char32_t c = Cp437Glyph(byte);
  return c < 0x80 || (c >= 0x2500 && c <= 0x259F);
}

bool SameLook(ScreenCell a, ScreenCell b) {
  if (a.ch != b.ch) return false;
  if (a.attr == b.attr) return true;
  // A blank shows only its background.
  const bool blank = a.ch == ' ' || a.ch == 0 || a.ch == 255;
  return blank && (a.attr & 0x70) == (b.attr & 0x70);
}

// The last row with anything on it, in the screen the user sees after a reset.
int LastUsedRow(const ScreenModel& model) {
  for (int r = screenRows; r >= 1; --r) {
    for (const ScreenCell& cell : model.cells[r - 1]) {
      if (cell.ch != ' ' && cell.ch != 0 && cell.ch != 255) return r;
    }
  }
  return 0;
}

// --- What the signal handlers send. ---

// Prepares the texts the signal handlers write: the reset, and what a
// continued program sends to get its modes back.
void PrepareSignalTexts() {
  std::string restore = "\033[0m";
  if (shapeChanged) AppendShapeReset(restore);
  restore += "\033[?25h";
  if (keyMode) restore += keypadOff;
  if (fullScreen && usedAlternate) {
    // Leaving the alternate screen puts the cursor back by itself.
    restore += leaveAlternate;
  } else if (mainScreenDrawn) {
    const int below = LastUsedRow(want) + 1;
    AppendCursorAddress(restore, below < termRows ? below : termRows, 1);
  }

  std::string resume;
  if (fullScreen && usedAlternate) resume += enterAlternate;
  if (keyMode) resume += keypadOn;
  if (!cursorVisible) resume += "\033[?25l";
  if (shapeChanged) AppendShape(resume, cursorShape);

  PublishSignalTexts(restore, resume);
}

// --- Choosing the mode. ---

bool LocaleIsUtf8() {
  const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == 0) continue;
    std::string v;
    for (const char* p = value; *p; ++p) {
      if (*p != '-' && *p != '_') v += (*p >= 'A' && *p <= 'Z') ? static_cast<char>(*p + 32) : *p;
    }
    return v.find("utf8") != std::string::npos;
  }
  return false;
}

void ApplyExtent() {
  const bool real = terminalExtent && mode == TerminalMode::kScreen;
  screenRows = real ? std::clamp(termRows, 1, kMaxScreenRows) : kScreenRows;
  screenColumns = real ? std::clamp(termColumns, 1, kMaxScreenColumns) : kScreenColumns;
}

void QueryTerminalSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    termRows = size.ws_row;
    termColumns = size.ws_col;
  }
  ApplyExtent();
}

void ForgetShown() {
  std::memset(shownKnown, 0, sizeof shownKnown);
  realRow = realColumn = 0;
  realAttr = -1;
}

void RestoreAtExit() { RestoreTerminal(); }

// A terminal that cannot place its cursor, or none at all, gets plain lines.
bool OpenScreenTerminal() {
  if (!isatty(STDOUT_FILENO)) return false;
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == 0 || std::strcmp(term, "dumb") == 0) return false;
  TerminalDescription description;
  if (!DescribeTerminal(STDOUT_FILENO, description) || !description.addressable) return false;
  enterAlternate = description.enterAlternate;
  leaveAlternate = description.leaveAlternate;
  keypadOn = description.keypadOn;
  keypadOff = description.keypadOff;

  linuxConsole = std::strncmp(term, "linux", 5) == 0;
  utf8 = LocaleIsUtf8();
  QueryTerminalSize();
  ForgetShown();

  const int input = isatty(STDIN_FILENO) ? STDIN_FILENO : ::open("/dev/tty", O_RDWR | O_CLOEXEC);
  AdoptInputTerminal(input);
  if (InputTerminal() < 0 && input > STDIN_FILENO) ::close(input);

  CatchInterrupts();
  CatchStopsAndResizes();
  std::atexit(RestoreAtExit);
  MarkDisplayInUse();
  if (InputInForeground()) ApplyInputModes(1);
  PrepareSignalTexts();
  return true;
}

void Scroll() {
  std::memmove(&want.cells[0], &want.cells[1], sizeof(want.cells[0]) * (screenRows - 1));
  for (ScreenCell& cell : want.cells[screenRows - 1]) cell = ScreenCell{' ', want.attr};
}

void EnterKeyMode() {
  if (keyMode || mode != TerminalMode::kScreen || InputTerminal() < 0) return;
  if (InputInForeground()) ApplyInputModes(2);
  WriteRaw(keypadOn.data(), keypadOn.size());
  OpenKeyboard(InputTerminal(), utf8);
  keyMode = true;
  PrepareSignalTexts();
}

int ReadOneKey(int timeoutMs) {
  if (pendingKey != 0) {
    const int key = pendingKey;
    pendingKey = 0;
    return key;
  }
  if (mode == TerminalMode::kMemory) {
    if (testKeys.empty()) return 0;
    const int key = testKeys.front();
    testKeys.pop_front();
    return key;
  }
  if (mode != TerminalMode::kScreen || InputTerminal() < 0) return 0;
  EnterKeyMode();
  return ReadKeyboard(timeoutMs);
}

// The program ends inside the full screen: what it showed last (an error
// box) is what the user must still see, so it is drawn again on the main
// screen once the alternate one is left.
void KeepFullScreenDrawing() {
  if (!fullScreen) return;
  fullScreen = false;
  if (!usedAlternate) return;  // drawn on the main screen already
  usedAlternate = false;
  WriteRaw(leaveAlternate.data(), leaveAlternate.size());
  RepaintScreen();
  FlushScreen();
}

}  // namespace

TerminalMode CurrentTerminalMode() {
  if (!modeChosen) {
    modeChosen = true;
    mode = OpenScreenTerminal() ? TerminalMode::kScreen : TerminalMode::kPlain;
    // Interrupted without a terminal too, the program ends with exit code 1.
    if (mode == TerminalMode::kPlain) CatchInterrupts();
  }
  return mode;
}

void UseMemoryTerminal() {
  modeChosen = true;
  mode = TerminalMode::kMemory;
  terminalExtent = false;
  ApplyExtent();
  want = ScreenModel{};
  fullScreen = false;
  cursorVisible = true;
  cursorShape = CursorShape::kUnderline;
  testKeys.clear();
  pendingKey = 0;
  plainCapture = nullptr;
}

void QueueTestKey(int key) { testKeys.push_back(key); }

void UsePlainTerminal(std::string* capture) {
  modeChosen = true;
  mode = TerminalMode::kPlain;
  plainCapture = capture;
}

void ClearScreen() {
  for (auto& row : want.cells) {
    for (ScreenCell& cell : row) cell = ScreenCell{' ', want.attr};
  }
  want.row = want.column = 1;
  pendingClear = true;
}

void MoveCursor(int row, int column) {
  want.row = row < 1 ? 1 : row > screenRows ? screenRows : row;
  want.column = column < 1 ? 1 : column > screenColumns ? screenColumns : column;
}

int CursorRow() { return want.row; }
int CursorColumn() { return want.column; }

void SetForeground(int foreground) {
  want.attr = ColourAttribute(foreground, (want.attr >> 4) & 7);
}

void SetColours(int foreground, int background) {
  want.attr = ColourAttribute(foreground, background);
}

uint8_t CurrentAttribute() { return want.attr; }
void SetAttribute(uint8_t attribute) { want.attr = attribute; }

void PutText(std::string_view bytes) {
  for (char c : bytes) {
    want.cells[want.row - 1][want.column - 1] = ScreenCell{static_cast<uint8_t>(c), want.attr};
    if (++want.column > screenColumns) NewLine();
  }
}

void NewLine() {
  want.column = 1;
  if (want.row < screenRows) {
    ++want.row;
  } else {
    Scroll();
  }
}

void FillBlock(int top, int left, int bottom, int right, uint8_t ch, int attribute) {
  if (top < 1) top = 1;
  if (left < 1) left = 1;
  if (bottom > screenRows) bottom = screenRows;
  if (right > screenColumns) right = screenColumns;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      ScreenCell& cell = want.cells[r - 1][c - 1];
      cell.ch = ch;
      if (attribute >= 0) cell.attr = static_cast<uint8_t>(attribute);
    }
  }
}

void PutCells(int row, int column, const ScreenCell* cells, int count) {
  if (row < 1 || row > screenRows) return;
  for (int i = 0; i < count; ++i) {
    const int c = column + i;
    if (c >= 1 && c <= screenColumns) want.cells[row - 1][c - 1] = cells[i];
  }
}

ScreenCell CellAt(int row, int column) { return want.cells[row - 1][column - 1]; }

std::string RowText(int row) {
  std::string text;
  for (int c = 0; c < screenColumns; ++c) text += static_cast<char>(want.cells[row - 1][c].ch);
  return text;
}

void SoundBell() {
  if (CurrentTerminalMode() == TerminalMode::kScreen) WriteRaw("\a", 1);
}

void ShowCursor(bool visible) { cursorVisible = visible; }

void SetCursorShape(CursorShape shape) {
  if (shape == cursorShape) return;
  cursorShape = shape;
  if (CurrentTerminalMode() != TerminalMode::kScreen) return;
  std::string out;
  AppendShape(out, shape);
  WriteRaw(out.data(), out.size());
  shapeChanged = true;
  PrepareSignalTexts();
}

CursorShape CurrentCursorShape() { return cursorShape; }

void FlushScreen() {
  if (CurrentTerminalMode() != TerminalMode::kScreen) return;
  std::fflush(stdout);
  std::string& out = flushText;
  out.clear();
  bool resized;
  if (TakeRepaintRequest(resized)) {
    if (resized) QueryTerminalSize();
    pendingClear = true;
  }
  if (pendingClear) {
    pendingClear = false;
    out += "\033[0m\033[H\033[2J";
    for (int r = 0; r < kMaxScreenRows; ++r) {
      for (int c = 0; c < kMaxScreenColumns; ++c) {
        shown[r][c] = ScreenCell{' ', kNormalAttribute};
        shownKnown[r][c] = true;
      }
    }
    realRow = realColumn = 1;
    realAttr = kNormalAttribute;
  }
  const int rows = termRows < screenRows ? termRows : screenRows;
  const int columns = termColumns < screenColumns ? termColumns : screenColumns;
  bool drew = false;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      const ScreenCell cell = want.cells[r - 1][c - 1];
      if (shownKnown[r - 1][c - 1] && SameLook(shown[r - 1][c - 1], cell)) continue;
      if (!drew && realCursorVisible) out += "\033[?25l";
      drew = true;
      if (realRow != r || realColumn != c) AppendCursorAddress(out, r, c);
      if (realAttr != cell.attr) {
        AppendColour(out, cell.attr);
        realAttr = cell.attr;
      }
      if (utf8) {
        AppendCp437AsUtf8(out, cell.ch);
      } else {
        out += Cp437AsAscii(cell.ch);
      }
      shown[r - 1][c - 1] = cell;
      shownKnown[r - 1][c - 1] = true;
      realRow = r;
      realColumn = c + 1;
      // After the last column the terminal waits to wrap; place afresh.
      if (c == termColumns || !SureWidth(cell.ch)) realRow = 0;
    }
  }
  const int row = want.row < termRows ? want.row : termRows;
  const int column = want.column < termColumns ? want.column : termColumns;
  if (realRow != row || realColumn != column) {
    AppendCursorAddress(out, row, column);
    realRow = row;
    realColumn = column;
  }
  if ((drew && realCursorVisible) || realCursorVisible != cursorVisible) {
    out += cursorVisible ? "\033[?25h" : "\033[?25l";
    realCursorVisible = cursorVisible;
  }
  if (!fullScreen || !usedAlternate) mainScreenDrawn = true;
  WriteRaw(out.data(), out.size());
  PrepareSignalTexts();
}

void EnterFullScreen() {
  if (fullScreen || !DrawsScreen()) return;
  fullScreen = true;
  usedAlternate =
      mode == TerminalMode::kScreen && !enterAlternate.empty() && !leaveAlternate.empty();
  if (!usedAlternate) return;
  if (mainScreenDrawn) FlushScreen();
  savedMain = want;
  WriteRaw(enterAlternate.data(), enterAlternate.size());
  ForgetShown();
  pendingClear = true;
  PrepareSignalTexts();
}

void LeaveFullScreen() {
  if (!fullScreen) return;
  fullScreen = false;
  if (!usedAlternate) {
    // No alternate screen to leave: the drawing, of no use once closed,
    // is wiped as clear(1) would, and the prompt comes at the top.
    if (mode == TerminalMode::kScreen) {
      SetAttribute(kNormalAttribute);
      ClearScreen();
      FlushScreen();
    }
    return;
  }
  usedAlternate = false;
  WriteRaw(leaveAlternate.data(), leaveAlternate.size());
  // The terminal shows the main screen again as it was left.
  const bool visible = cursorVisible;
  want = savedMain;
  cursorVisible = visible;
  ForgetShown();
  if (!mainScreenDrawn) return;  // nothing of ours there, not even the cursor
  for (int r = 0; r < kMaxScreenRows; ++r) {
    for (int c = 0; c < kMaxScreenColumns; ++c) {
      shown[r][c] = want.cells[r][c];
      shownKnown[r][c] = true;
    }
  }
  FlushScreen();
}

void RepaintScreen() {
  ForgetShown();
  pendingClear = mode == TerminalMode::kScreen;
}

bool LocaleUsesUtf8() { return LocaleIsUtf8(); }

void UseTerminalExtent(bool terminalSize) {
  terminalExtent = terminalSize;
  if (terminalSize && mode == TerminalMode::kScreen) QueryTerminalSize();
  ApplyExtent();
  if (want.row > screenRows) want.row = screenRows;
  if (want.column > screenColumns) want.column = screenColumns;
}

int ScreenRows() { return screenRows; }
int ScreenColumns() { return screenColumns; }
bool TerminalResized() { return ResizePending(); }
int TerminalRows() { return mode == TerminalMode::kScreen ? termRows : kScreenRows; }
int TerminalColumns() { return mode == TerminalMode::kScreen ? termColumns : kScreenColumns; }

namespace {

int plainWriteError = 0;  // errno of the first failed write, or 0

// A write that fails is remembered, not raised: the run goes on (its report
// is the product) and ends with exit code 1.
void NotePlainWrite() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    if (plainWriteError == 0) plainWriteError = errno != 0 ? errno : EIO;
    std::clearerr(stdout);
  }
}

}  // namespace

void PlainBytes(std::string_view bytes) {
  if (plainCapture != nullptr) {
    plainCapture->append(bytes);
    return;
  }
  errno = 0;
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  NotePlainWrite();
}

void PlainLine(std::string_view text) {
  if (plainCapture != nullptr) {
    plainCapture->append(text);
    *plainCapture += '\n';
    return;
  }
  errno = 0;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  NotePlainWrite();
}

int PlainOutputError() { return plainWriteError; }

bool KeyboardAvailable() {
  switch (CurrentTerminalMode()) {
    case TerminalMode::kScreen:
      return InputTerminal() >= 0;
    case TerminalMode::kMemory:
      return pendingKey != 0 || !testKeys.empty();
    default:
      return false;
  }
}

int WaitForKey() {
  if (!KeyboardAvailable()) return kKeyEscape;
  for (;;) {
    FlushScreen();
    const int key = ReadOneKey(250);
    if (key != 0) return key;
    if (mode == TerminalMode::kMemory) return kKeyEscape;
  }
}

int PollKey(int timeoutMs) {
  CurrentTerminalMode();
  return ReadOneKey(timeoutMs);
}

bool KeyWaiting(int timeoutMs) {
  if (pendingKey == 0) pendingKey = PollKey(timeoutMs);
  return pendingKey != 0;
}

void RestoreTerminal() {
  if (mode != TerminalMode::kScreen) return;
  KeepFullScreenDrawing();
  if (keyMode) {
    CloseKeyboard();
    WriteRaw(keypadOff.data(), keypadOff.size());
    keyMode = false;
  }
  std::string out = "\033[0m";
  realAttr = -1;
  if (shapeChanged) {
    AppendShapeReset(out);
    shapeChanged = false;
    cursorShape = CursorShape::kUnderline;
  }
  out += "\033[?25h";
  realCursorVisible = cursorVisible = true;
  // The shell's prompt starts on a line of its own.
  if (mainScreenDrawn && want.column != 1) {
    if (want.row < termRows) {
      AppendCursorAddress(out, want.row + 1, 1);
    } else {
      out += "\r\n";
    }
    NewLine();
    realRow = 0;
  }
  WriteRaw(out.data(), out.size());
  ApplyInputModes(0);
  PrepareSignalTexts();
}

}  // namespace tlvx
