// The two halves of the log pass for one line: ParseLine, the line work
// that depends on the line alone (any thread), and ApplyEvent, the state
// machine that takes the events in log order (one thread).  The period
// start and each log's format are told before, in order (log_format.h,
// period_start.h).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "analyser/logpass/line_event.h"
#include "analyser/logpass/mailer_tables.h"

namespace tlvx {

/// Parses `line`, read in `format` (never kAuto), into `event`.
void ParseLine(const PassTables& tables, LogFormat format, std::string_view line, LineEvent& event);
/// Applies `event` to the pass state; passState.line is its line meanwhile.
void ApplyEvent(const PassTables& tables, const LineEvent& event);

/// Asks for the line of the event a few places after event `i`: applying
/// an event reads its line's bytes (texts it keeps, a cost row's pieces),
/// which the parsing core touched last, so a loop that applies `events` in
/// turn calls this before each one to find them at hand.
inline void PrefetchLineAhead(const std::vector<LineEvent>& events, size_t i) {
  constexpr size_t kAhead = 8;
  if (i + kAhead >= events.size()) return;
  const char* line = events[i + kAhead].lineStart;
  __builtin_prefetch(line);
  __builtin_prefetch(line + 64);
}

}  // namespace tlvx
