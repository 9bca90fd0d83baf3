// The text viewer.
//
// The buffer is a 32 KB window of the file starting at `blockPosition`, a
// multiple of 16384.  Every byte is reached through Fetch, which slides the
// window by one half when a position lies beyond either end: forward, the
// upper half moves down and the next 16384 bytes are read behind it;
// backward, the lower half moves up and the preceding 16384 bytes are read
// in front of it.  A short read marks the end of the file inside the
// buffer.  Lines of any length and files of any size therefore need no
// other memory, and only a movement that passes a half reads the file.
//
// Lines end with LF; the top position is always the first byte of a line.
// `topLineNumber` is negative while the end of the file lies inside the
// window, which stops Down, PgDn and End until a move back clears it.
#include "analyser/screens/text_viewer.h"

#include <cstring>

#include "common/failure.h"
#include "common/files.h"
#include "common/keys.h"
#include "common/output_files.h"
#include "common/terminal.h"
#include "common/utilities.h"

namespace tlvx {

namespace {

constexpr int64_t kSize = static_cast<int64_t>(kViewerBufferSize);
constexpr int64_t kHalf = static_cast<int64_t>(kViewerHalfBuffer);

// A failed read counts as the end of the file.
int64_t ReadBlock(int fd, char* into, int64_t count, int64_t position) {
  try {
    return static_cast<int64_t>(ReadAt(fd, into, static_cast<size_t>(count), position));
  } catch (const RunFailure&) {
    return 0;
  }
}

void ReadStart(ViewerState& s, char* buffer) {
  s.blockPosition = 0;
  s.bufferEnd = ReadBlock(s.fileHandle, buffer, kSize, 0);
}

bool SlideForward(ViewerState& s, char* buffer) {
  if (s.bufferEnd < kSize) return false;  // the end of the file is in the buffer
  std::memmove(buffer, buffer + kHalf, static_cast<size_t>(kHalf));
  const int64_t got = ReadBlock(s.fileHandle, buffer + kHalf, kHalf, s.blockPosition + kSize);
  s.blockPosition += kHalf;
  s.bufferEnd = kHalf + got;
  return true;
}

bool SlideBack(ViewerState& s, char* buffer) {
  if (s.blockPosition <= 0) return false;
  std::memmove(buffer + kHalf, buffer, static_cast<size_t>(kHalf));
  s.blockPosition -= kHalf;
  const int64_t got = ReadBlock(s.fileHandle, buffer, kHalf, s.blockPosition);
  if (got < kHalf) std::memset(buffer + got, 0, static_cast<size_t>(kHalf - got));
  s.bufferEnd = kSize;
  return true;
}

// The byte at file position `p`; false at and after the end of the file.
bool Fetch(ViewerState& s, char* buffer, int64_t p, uint8_t& byte) {
  if (s.blockPosition < 0 || p < 0) return false;
  for (;;) {
    if (p < s.blockPosition) {
      if (!SlideBack(s, buffer)) return false;
      continue;
    }
    const int64_t i = p - s.blockPosition;
    if (i < s.bufferEnd) {
      byte = static_cast<uint8_t>(buffer[i]);
      return true;
    }
    if (!SlideForward(s, buffer)) return false;
  }
}

// The start of the line after the one starting at `p`, when that line
// exists (has at least one byte).
bool NextLine(ViewerState& s, char* buffer, int64_t p, int64_t& next) {
  uint8_t b;
  while (Fetch(s, buffer, p, b)) {
    ++p;
    if (b == '\n') {
      next = p;
      return Fetch(s, buffer, p, b);
    }
  }
  return false;
}

// The start of the line before the one starting at `p` (p > 0).
int64_t PreviousLine(ViewerState& s, char* buffer, int64_t p) {
  uint8_t b;
  for (int64_t q = p - 2; q >= 0; --q) {
    if (Fetch(s, buffer, q, b) && b == '\n') return q + 1;
  }
  return 0;
}

void ClearEndMark(ViewerState& s) {
  if (s.topLineNumber < 0) s.topLineNumber = -s.topLineNumber;
}

void Home(ViewerState& s, char* buffer) {
  if (s.blockPosition != 0) ReadStart(s, buffer);
  s.topPosition = 0;
  s.topLineNumber = 1;
  s.horizontalOffset = 0;
}

bool Up(ViewerState& s, char* buffer) {
  if (s.topPosition <= 0) return false;
  s.topPosition = PreviousLine(s, buffer, s.topPosition);
  --s.topLineNumber;
  return true;
}

bool Forward(ViewerState& s, char* buffer) {
  int64_t next;
  if (!NextLine(s, buffer, s.topPosition, next)) return false;
  s.topPosition = next;
  ++s.topLineNumber;
  return true;
}

void End(ViewerState& s, char* buffer, int rows) {
  while (Forward(s, buffer)) {
  }
  for (int i = 0; i < rows - 2 && Up(s, buffer); ++i) {
  }
}

void Move(ViewerState& s, char* buffer, int key, int rows) {
  const bool endInWindow = s.topLineNumber < 0;
  switch (key) {
    case kKeyHome:
      Home(s, buffer);
      break;
    case kKeyUp:
      ClearEndMark(s);
      Up(s, buffer);
      break;
    case kKeyPgUp:
      ClearEndMark(s);
      for (int i = 0; i < rows && Up(s, buffer); ++i) {
      }
      break;
    case kKeyDown:
      if (endInWindow) break;
      if (!Forward(s, buffer)) s.topLineNumber = -s.topLineNumber;
      break;
    case kKeyPgDn:
      if (endInWindow) break;
      for (int i = 0; i < rows + 2; ++i) {
        if (!Forward(s, buffer)) {
          End(s, buffer, rows);
          return;
        }
      }
      Up(s, buffer);
      Up(s, buffer);
      break;
    case kKeyEnd:
      if (endInWindow) break;
      End(s, buffer, rows);
      break;
    case kKeyLeft:
      if (s.horizontalOffset > 0) --s.horizontalOffset;
      break;
    case kKeyRight:
      ++s.horizontalOffset;
      break;
    default:
      break;
  }
}

bool IsMovementKey(int key) {
  switch (key) {
    case kKeyHome:
    case kKeyUp:
    case kKeyPgUp:
    case kKeyDown:
    case kKeyPgDn:
    case kKeyEnd:
    case kKeyLeft:
    case kKeyRight:
      return true;
    default:
      return false;
  }
}

bool RedrawsOnly(int key) { return key == kKeyGreyMinus || key == kKeyPad5 || key == kKeyGreyPlus; }

void Draw(ViewerState& s, char* buffer) {
  const int rows = s.bottomRow - s.topRow + 1;
  int columns = s.rightColumn - s.leftColumn + 1;
  if (columns > kMaxScreenColumns) columns = kMaxScreenColumns;
  if (columns < 1 || rows < 1) return;
  const uint8_t attr = static_cast<uint8_t>(s.textColour);
  const int tab = s.tabWidth > 0 ? s.tabWidth : 8;
  ScreenCell cells[kMaxScreenColumns];
  int64_t p = s.topPosition;
  bool endMet = false;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) cells[c] = ScreenCell{' ', attr};
    int64_t column = 0;  // display column within the line, before the offset
    uint8_t b;
    for (;;) {
      if (!Fetch(s, buffer, p, b)) {
        endMet = true;
        break;
      }
      ++p;
      if (b == '\n') break;
      const int64_t at = column - s.horizontalOffset;
      if (at >= columns) {
        // Past the right edge: the rest of the line is not shown.
        while (Fetch(s, buffer, p, b)) {
          ++p;
          if (b == '\n') break;
        }
        if (b != '\n') endMet = true;
        break;
      }
      if (b == '\r') {
        for (int64_t c = at < 0 ? 0 : at; c < columns; ++c) cells[c] = ScreenCell{' ', attr};
        column = 0;
      } else if (b == '\t') {
        column = (column / tab + 1) * tab;
      } else {
        if (at >= 0) cells[at] = ScreenCell{b, attr};
        ++column;
      }
    }
    PutCells(s.topRow + r, s.leftColumn, cells, columns);
  }
  if (endMet && s.topLineNumber > 0) s.topLineNumber = -s.topLineNumber;
}

bool Open(const std::string& path, ViewerState& s, char* buffer) {
  if (s.fileHandle >= 0) CloseFile(s.fileHandle);
  s.fileHandle = -1;
  if (!FileExists(path)) return false;
  try {
    s.fileHandle = OpenCheckedRead(path);
  } catch (const RunFailure&) {
    return false;
  }
  s.blockPosition = -1;
  Home(s, buffer);
  // A target position shows the line that holds it at the top.
  int64_t next;
  while (s.targetPosition > 0 && NextLine(s, buffer, s.topPosition, next) &&
         next <= s.targetPosition) {
    s.topPosition = next;
    ++s.topLineNumber;
  }
  s.targetPosition = 0;
  return true;
}

void Close(ViewerState& s) {
  if (s.fileHandle >= 0) CloseFile(s.fileHandle);
  s.fileHandle = -1;
}

}  // namespace

void ViewTextFile(const std::string& path, int& viewerKey, int& viewerAction, ViewerState& state,
                  char* buffer) {
  const int entryAction = viewerAction;
  if (viewerAction >= kViewerClose) {
    Close(state);
    return;
  }
  if (viewerAction == kViewerEnded) {
    viewerAction = kViewerContinue;
    return;
  }
  if (viewerAction <= kViewerOpen) {
    if (!Open(path, state, buffer)) return;
    Draw(state, buffer);
  } else if (viewerAction == kViewerRedraw) {
    Draw(state, buffer);
  }
  viewerAction = kViewerContinue;
  const int rows = state.bottomRow - state.topRow + 1;
  for (;;) {
    if (viewerKey == kKeyEscape) {
      viewerAction = kViewerEnded;
      Close(state);
      return;
    }
    if (IsMovementKey(viewerKey)) {
      Move(state, buffer, viewerKey, rows);
      Draw(state, buffer);
    } else if (RedrawsOnly(viewerKey)) {
      Draw(state, buffer);
    }
    if (entryAction != kViewerKeepControl) {
      viewerKey = PollKey(0);
      return;
    }
    // Keeping control: nothing else to show, so the key is waited for.
    FlushScreen();
    viewerKey = WaitForKey();
  }
}

}  // namespace tlvx
