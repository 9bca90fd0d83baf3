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

#include "analyser/logpass/line_event.h"
#include "analyser/logpass/stamp_dates.h"

namespace tlvx {

/// Starts the pass (after the activity tables are reset).
void StartPassWindow();
/// Whether the lines are dated at all (a window, or the activity tables).
bool WindowDatesLines();
/// Before a log is read; `path` as it is opened, `threads` and
/// `chunkBytes` for a reading beforehand, as the pass's.  True when the
/// log lies wholly outside the window and is not read at all.
bool WindowSkipsLog(const std::string& path, int threads, size_t chunkBytes);
/// Applies an event of the pass (log_pass.cc hands ApplyEvent on).
using EventApplier = void (*)(const void* context, const LineEvent& event);

/// Keeps in `kept` the lines of `stamped` (a piece's stamped lines,
/// offsets from `bytes`) that the dating needs when no window is set: the
/// first and last of each run of lines of one day, and the last one at or
/// before the line of each of `events`.  Any thread, once the piece is
/// parsed (a worker's, so that the applying thread reads fewer stamps).
void KeepDayStamps(const char* bytes, const std::vector<StampedLine>& stamped,
                   const std::vector<LineEvent>& events, std::vector<StampedLine>& kept);

/// Dates, in order, the lines of a piece of the log read on (`bytes`,
/// with its lines that have a stamp, `stamped`, and of those the ones
/// KeepDayStamps kept, `dayStamped`, or none; the others go with the line
/// before and change nothing) and calls `apply(context, event)` for each of
/// `events` (the piece's, in order) whose line the pass reads.  Takes what
/// the window keeps of the lines' texts before the bytes go.
void ApplyWindowEvents(std::string_view bytes, const std::vector<StampedLine>& stamped,
                       const std::vector<StampedLine>& dayStamped,
                       const std::vector<LineEvent>& events, EventApplier apply,
                       const void* context);
/// After the log `name`: warns when its dates cannot be trusted.
void EndLogWindow(std::string_view name);
/// After the last log: the period texts of a windowed run and the one
/// warning about lines kept with the line before.
void EndPassWindow();

}  // namespace tlvx
