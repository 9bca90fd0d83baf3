// The date window over the log pass, and the dating of every line it
// reads.  A line is read when its time falls in the window; a line without
// a stamp, or with one that cannot be its time, goes with the stamped line
// before it, across the end of a log too.  So the pass sees the logs as if
// they had been cut at the window's edges: a session that straddles an
// edge counts as it would in a log cut there.  The lines are dated only
// when a window or the activity tables need it; the pass is otherwise as
// it was.  Logs named one after the other share one timeline: the window
// and the per-day tables run across them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analyser/logpass/stamp_dates.h"

namespace tlvx {

/// Starts the pass (after the activity tables are reset).
void StartPassWindow();
/// Whether the lines are dated at all (a window, or the activity tables).
bool WindowDatesLines();
/// Before a log is read; `path` as it is opened.  True when the log lies
/// wholly outside the window and is not read at all.
bool WindowSkipsLog(const std::string& path);
/// The lines of a piece of the log, read on: its bytes and its stamped
/// lines (the others go with the line before and change nothing).
struct WindowPiece {
  std::string_view bytes;
  const std::vector<StampedLine>* lines = nullptr;
  size_t next = 0;  // the first stamped line not yet dated
  // The stamp of the line TakeWindowLines was last asked about, or the
  // form of no stamp.
  PackedStamp lineStamp = 0;
  // The piece's first and last lines inside the window, when the period
  // is taken from them (their texts are read when the piece ends).
  size_t firstInside = SIZE_MAX;
  size_t lastInside = SIZE_MAX;
};

/// Dates, in order, the lines of `piece` that start at or before `upTo`
/// (an offset into its bytes); whether the pass reads the line there.
bool TakeWindowLines(WindowPiece& piece, size_t upTo);
/// Dates the piece's remaining lines; takes what the window keeps of their
/// texts, before the bytes go.
void EndWindowPiece(WindowPiece& piece);
/// After the pass has handled the line TakeWindowLines let through last.
void WindowLineHandled(const WindowPiece& piece, std::string_view line);
/// After the log `name`: warns when its dates cannot be trusted.
void EndLogWindow(std::string_view name);
/// After the last log: the period texts of a windowed run and the one
/// warning about lines kept with the line before.
void EndPassWindow();

}  // namespace tlvx
