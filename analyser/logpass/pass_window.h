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

#include <string>
#include <string_view>

namespace tlvx {

/// Starts the pass (after the activity tables are reset).
void StartPassWindow();
/// Whether the lines are dated at all (a window, or the activity tables).
bool WindowDatesLines();
/// Before a log is read; `path` as it is opened.  True when the log lies
/// wholly outside the window and is not read at all.
bool WindowSkipsLog(const std::string& path);
/// Dates the next line of the log; whether the pass reads it.
bool TakeWindowLine(std::string_view line);
/// After the pass has handled a line TakeWindowLine let through.
void WindowLineHandled(std::string_view line);
/// After the log `name`: warns when its dates cannot be trusted.
void EndLogWindow(std::string_view name);
/// After the last log: the period texts of a windowed run and the one
/// warning about lines kept with the line before.
void EndPassWindow();

}  // namespace tlvx
