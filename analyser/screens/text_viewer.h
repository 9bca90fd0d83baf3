// The scrolling text viewer behind the report lister: one call handles one
// key (or, with action 0, every key until Esc) and draws the window of a
// text file of any length through one 32768-byte buffer read in halves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/terminal.h"

namespace tlvx {

inline constexpr size_t kViewerBufferSize = 32768;
inline constexpr size_t kViewerHalfBuffer = kViewerBufferSize / 2;

/// The viewer's state, carried from one call to the next.
struct ViewerState {
  int textColour = ColourAttribute(kLightGreen, kBlack);  // attribute of the window text
  int topRow = 2;
  int leftColumn = 1;
  int bottomRow = 24;
  int rightColumn = 80;          // at most kMaxScreenColumns
  int64_t horizontalOffset = 0;  // columns hidden at the left of every line
  int64_t topPosition = 0;       // file position of the first byte of the top line
  int fileHandle = -1;
  int64_t bufferEnd = 0;      // valid bytes in the buffer; short at the file's end
  int64_t topLineNumber = 0;  // from 1; negated while the file's end is in the window
  int tabWidth = 8;
  int64_t targetPosition = 0;  // file position to show after opening; 0 = none
  int64_t blockPosition = -1;  // file position of the buffer's start; -1 = nothing read
};

/// What ViewTextFile is asked to do (`viewerAction`).
inline constexpr int kViewerKeepControl = 0;  // open, then handle keys until Esc
inline constexpr int kViewerOpen = 1;         // open and show from the start
inline constexpr int kViewerRedraw = 2;
inline constexpr int kViewerContinue = 3;
inline constexpr int kViewerEnded = 4;  // set after Esc
inline constexpr int kViewerClose = 5;

/// One step of the viewer on `path`: handles `viewerKey`, then reads the
/// next key without waiting into it (0 when none).  `buffer` holds
/// kViewerBufferSize bytes.
void ViewTextFile(const std::string& path, int& viewerKey, int& viewerAction, ViewerState& state,
                  char* buffer);

}  // namespace tlvx
