// The report lister owns the screen around the viewer: the title row, the
// status row and the loop that ends on Esc, X or x.  The viewer handles one
// key per call, so the status row shows the top line after every key.
// Between keys the loop waits for the keyboard instead of spinning, and
// wakes now and then so that a resized terminal is drawn again.  Without a
// terminal to draw on and read keys from, the report is written to
// standard output unchanged.
#include "analyser/screens/report_lister.h"

#include <vector>

#include "analyser/run/run_records.h"
#include "analyser/screens/text_viewer.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/keys.h"
#include "common/output_files.h"
#include "common/terminal.h"

namespace tlvx {

namespace {

constexpr int kWakeMs = 250;

void CopyToOutput(const std::string& path) {
  int fd;
  try {
    fd = OpenCheckedRead(path);
  } catch (const RunFailure&) {
    return;
  }
  std::vector<char> block(kViewerHalfBuffer);
  int64_t at = 0;
  for (;;) {
    size_t got = 0;
    try {
      got = ReadAt(fd, block.data(), block.size(), at);
    } catch (const RunFailure&) {
    }
    if (got == 0) break;
    PlainBytes(std::string_view(block.data(), got));
    if (PlainOutputError() != 0) {
      // The copy is what was asked for: one that cannot be written fails.
      CloseFile(fd);
      RaiseErrno(PlainOutputError(), "standard output");
    }
    at += static_cast<int64_t>(got);
  }
  CloseFile(fd);
}

bool EndsLister(int key) { return key == kKeyEscape || key == 'X' || key == 'x'; }

}  // namespace

std::string ListerTitleRow() {
  const std::string title = std::string(kProgramTitle) + kProgramVersion;
  const int side = (76 - static_cast<int>(title.size())) / 2;
  const std::string blanks(side > 0 ? static_cast<size_t>(side) : 0, ' ');
  return blanks + title + blanks;
}

std::string ListerStatusRow(int64_t topLineNumber, std::string_view fileName) {
  // The number's text is a sign position and the digits, cut to four.
  std::string number = topLineNumber < 0 ? "-" : " ";
  number += std::to_string(topLineNumber < 0 ? -topLineNumber : topLineNumber);
  if (number.size() > 4) number.resize(4);
  std::string name(fileName.substr(0, 15));
  name.resize(15, ' ');
  return "Line:" + number + "   \xB3" + "File:" + name +
         "\xB3QUIT: ESC or X  MOVE: \x18\x19\x1B\x1A" + " PgUp PgDn Home End";
}

void ListReport(const std::string& path) {
  if (!DrawsScreen() || !KeyboardAvailable()) {
    CopyToOutput(path);
    return;
  }
  std::vector<char> buffer(kViewerBufferSize);
  ViewerState state;
  int key = 0;
  int action = kViewerOpen;

  EnterFullScreen();
  ShowCursor(false);
  ClearScreen();
  for (;;) {
    MoveCursor(1, 1);
    PutText(ListerTitleRow());
    NewLine();
    MoveCursor(25, 1);
    SetColours(kBlack, kLightGrey);
    const std::string status = ListerStatusRow(state.topLineNumber, path);
    PutText(status);
    // A shorter number must not leave the end of a longer row behind.
    FillBlock(25, static_cast<int>(status.size()) + 1, 25, kScreenColumns, ' ', kNormalAttribute);
    if (key == 0 && action != kViewerOpen) {
      // Everything is shown: wait here, and let the viewer take the key.
      FlushScreen();
      if (!KeyWaiting(kWakeMs) && !KeyboardAvailable()) break;
    }
    ViewTextFile(path, key, action, state, buffer.data());
    if (state.fileHandle < 0 && action != kViewerEnded) break;  // could not be opened
    if (EndsLister(key)) break;
  }
  SetColours(kLightGrey, kBlack);
  NewLine();
  MoveCursor(25, 1);
  FillBlock(25, 1, 25, kScreenColumns, ' ', ColourAttribute(kBlack, kBlack));
  action = kViewerClose;
  ViewTextFile(path, key, action, state, buffer.data());
  ShowCursor(true);
  FlushScreen();
  LeaveFullScreen();
}

}  // namespace tlvx
