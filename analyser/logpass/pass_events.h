// The two halves of the log pass for one line: ParseLine, the line work
// that depends on the line alone (any thread), and ApplyEvent, the state
// machine that takes the events in log order (one thread).  The period
// start and each log's format are told before, in order (log_format.h,
// period_start.h).
#pragma once

#include <string_view>

#include "analyser/logpass/line_event.h"
#include "analyser/logpass/mailer_tables.h"

namespace tlvx {

/// Parses `line`, read in `format` (never kAuto), into `event`.
void ParseLine(const PassTables& tables, LogFormat format, std::string_view line, LineEvent& event);
/// Applies `event` to the pass state; passState.line is its line meanwhile.
void ApplyEvent(const PassTables& tables, const LineEvent& event);

}  // namespace tlvx
