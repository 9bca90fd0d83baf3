// The report lister owns the screen around the viewer: the title row, the
// status row and the loop that ends on q, Esc or x.  The viewer handles one
// key per call, so the status row shows the top line after every key.
// Between keys the loop waits for the keyboard instead of spinning, and
// wakes now and then so that a resized terminal is drawn again.
//
// The lister takes the terminal's rows and columns, also more than the
// 80 x 25 of the other screens, and follows a resize: the status row is
// always its last row, so that what says how to quit is never off screen.  Its own keys are those
// of a pager: "/" asks for a text and shows the next line that holds it, "n" and "N" the next and
// the previous such line, "?" or "h" the keys.  It draws on a screen of its own, which closing
// it leaves, so that the terminal shows what it showed before, as after a pager.
//
// Without a terminal to draw on and read keys from, the report is written
// to standard output in the locale's character set, as iconv -f CP437
// would make it.
#include "analyser/screens/report_lister.h"

#include <algorithm>
#include <vector>

#include "analyser/run/run_records.h"
#include "analyser/screens/text_search.h"
#include "analyser/screens/text_viewer.h"
#include "common/cp437.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/keys.h"
#include "common/terminal.h"

namespace tlvx {

namespace {

constexpr int kWakeMs = 250;
constexpr uint8_t kStatusAttribute = ColourAttribute(kBlack, kLightGrey);

void CopyToOutput(const std::string& path) {
  int fd;
  try {
    fd = OpenRawRead(path);
  } catch (const RunFailure&) {
    return;
  }
  const bool utf8 = LocaleUsesUtf8();
  std::vector<char> block(kViewerHalfBuffer);
  int64_t at = 0;
  for (;;) {
    size_t got = 0;
    try {
      got = ReadAt(fd, block.data(), block.size(), at);
    } catch (const RunFailure&) {
    }
    if (got == 0) break;
    PlainBytes(Cp437TextForLocale(std::string_view(block.data(), got), utf8));
    if (PlainOutputError() != 0) {
      // The copy is what was asked for: one that cannot be written fails.
      CloseFile(fd);
      RaiseErrno(PlainOutputError(), "standard output");
    }
    at += static_cast<int64_t>(got);
  }
  CloseFile(fd);
}

bool EndsLister(int key) {
  return key == kKeyEscape || key == 'X' || key == 'x' || key == 'Q' || key == 'q';
}

// The part of the terminal the lister draws on.
struct Layout {
  int rows = kScreenRows;
  int columns = kScreenColumns;
  bool operator==(const Layout&) const = default;
};

Layout Measure() { return {std::clamp(ScreenRows(), 3, kMaxScreenRows), ScreenColumns()}; }

// Writes `text` as the whole of row `row` in `attribute`, cut to the layout.
void PutRow(const Layout& layout, int row, std::string_view text, uint8_t attribute) {
  std::vector<ScreenCell> cells(static_cast<size_t>(layout.columns), ScreenCell{' ', attribute});
  const size_t shown = std::min(text.size(), static_cast<size_t>(layout.columns));
  for (size_t i = 0; i < shown; ++i) cells[i].ch = static_cast<uint8_t>(text[i]);
  PutCells(row, 1, cells.data(), layout.columns);
}

constexpr const char* kHelpLines[] = {
    "Keys of the lister",
    "",
    "  q  x  Esc          quit",
    "  \x18 \x19  PgUp PgDn      a line or a window up or down",
    "  Home  End          the first lines, the last lines",
    "  \x1B \x1A                 sideways",
    "  /text Enter        the next line that holds text (any case)",
    "  n  N               the next, the previous line that holds it",
    "  ?  h               these keys",
    "",
    "Any key goes back to the report.",
};

void ShowKeys(const Layout& layout, const ViewerState& state) {
  const uint8_t attribute = ColourAttribute(kBlack, kLightGrey);
  int row = state.topRow;
  for (const char* line : kHelpLines) {
    if (row > state.bottomRow) break;
    PutRow(layout, row++, std::string(" ") + line, attribute);
  }
  FlushScreen();
  WaitForKey();
}

// Reads the text to search for on the status row; false after Esc.
bool AskForText(const Layout& layout, std::string& text) {
  std::string typed;
  for (;;) {
    PutRow(layout, layout.rows, "/" + typed + "_", kStatusAttribute);
    FlushScreen();
    const int key = WaitForKey();
    if (key == kKeyEscape) return false;
    if (key == kKeyEnter || key == '\n') break;
    if (key == kKeyBackspace || key == 127) {
      if (!typed.empty()) typed.pop_back();
    } else if (key >= 32 && key <= 255) {
      typed += static_cast<char>(key);
    }
  }
  if (!typed.empty()) text = typed;
  return !text.empty();
}

// Moves the viewer so that the line at `position` is the top line.
void ShowLineAt(ViewerState& state, int& action, int64_t position) {
  state.targetPosition = position;
  action = kViewerOpen;
}

}  // namespace

std::string ListerTitleRow() {
  const std::string title = std::string(kProgramTitle) + kProgramVersion;
  const int side = (76 - static_cast<int>(title.size())) / 2;
  const std::string blanks(side > 0 ? static_cast<size_t>(side) : 0, ' ');
  return blanks + title + blanks;
}

std::string ListerStatusRow(int64_t topLineNumber, std::string_view fileName) {
  // The line number whole, in its sign position a blank: the mark of the
  // file's end that the viewer keeps in the sign is no part of it.
  std::string number = " ";
  number += std::to_string(topLineNumber < 0 ? -topLineNumber : topLineNumber);
  std::string name(fileName.substr(0, 15));
  name.resize(15, ' ');
  return "Line:" + number + "   \xB3" + "File:" + name +
         "\xB3QUIT: ESC or X  MOVE: \x18\x19\x1B\x1A" + " PgUp PgDn Home End";
}

bool ListerDrawsScreen() { return DrawsScreen() && KeyboardAvailable(); }

void ListReport(const std::string& path) {
  if (!ListerDrawsScreen()) {
    CopyToOutput(path);
    return;
  }
  std::vector<char> buffer(kViewerBufferSize);
  ViewerState state;
  int key = 0;
  int action = kViewerOpen;
  Layout layout = Measure();
  state.bottomRow = layout.rows - 1;
  state.rightColumn = layout.columns;
  std::string searched;
  std::string message;  // shown once on the status row instead of the line
  bool firstPass = true;

  EnterFullScreen();
  UseTerminalExtent(true);
  ShowCursor(false);
  ClearScreen();
  for (;;) {
    if (TerminalResized()) FlushScreen();  // takes the new size
    if (const Layout now = Measure(); !(now == layout)) {
      layout = now;
      state.bottomRow = layout.rows - 1;
      state.rightColumn = layout.columns;
      ClearScreen();
      if (action != kViewerOpen) action = kViewerRedraw;
    }
    // As on DOS, the title takes the colours left by the status row after
    // the first pass.
    PutRow(layout, 1, ListerTitleRow(), firstPass ? CurrentAttribute() : kStatusAttribute);
    firstPass = false;
    // A message stays on the status row until the next key.
    if (key != 0) message.clear();
    PutRow(layout, layout.rows,
           message.empty() ? ListerStatusRow(state.topLineNumber, path) : message,
           kStatusAttribute);
    if (key == 0 && action != kViewerOpen && action != kViewerRedraw) {
      // Everything is shown: wait here, and let the viewer take the key.
      FlushScreen();
      if (!KeyWaiting(kWakeMs) && !KeyboardAvailable()) break;
    }
    ViewTextFile(path, key, action, state, buffer.data());
    if (state.fileHandle < 0 && action != kViewerEnded) break;  // could not be opened
    if (key != 0) message.clear();
    PutRow(layout, layout.rows,
           message.empty() ? ListerStatusRow(state.topLineNumber, path) : message,
           kStatusAttribute);
    if (EndsLister(key)) break;
    if (key == '?' || key == 'h' || key == 'H') {
      ShowKeys(layout, state);
      key = 0;
      action = kViewerRedraw;
    } else if (key == '/' || key == 'n' || key == 'N') {
      const bool ask = key == '/';
      const bool forward = key != 'N';
      key = 0;
      action = kViewerRedraw;
      if (ask && !AskForText(layout, searched)) continue;
      if (searched.empty()) {
        message = "No text to search for: / first";
        continue;
      }
      const int64_t found = FindLineHolding(path, state.topPosition, searched, forward);
      if (found < 0) {
        message = "Not found: " + searched;
      } else {
        ShowLineAt(state, action, found);
      }
    }
  }
  SetColours(kLightGrey, kBlack);
  // The line end after the status row, as on DOS: the screen moves up a row.
  MoveCursor(layout.rows, layout.columns);
  NewLine();
  MoveCursor(layout.rows, 1);
  FillBlock(layout.rows, 1, layout.rows, layout.columns, ' ', ColourAttribute(kBlack, kBlack));
  action = kViewerClose;
  ViewTextFile(path, key, action, state, buffer.data());
  ShowCursor(true);
  FlushScreen();
  UseTerminalExtent(false);
  LeaveFullScreen();
}

}  // namespace tlvx
