/*
 * Both halves of a line's handling branch on the log format: parsing fills the event and stores
 * the format in it, and applying later picks the matching state change from that stored format
 * alone.
 */
#include "analyser/logpass/pass_events.h"

#include "analyser/logpass/binkd_events.h"
#include "analyser/logpass/binkd_parse.h"
#include "analyser/logpass/line_events.h"
#include "analyser/logpass/mailer_parse.h"
#include "analyser/logpass/session_state.h"

namespace tlvx {

void ParseLine(const PassTables& tables, LogFormat format, std::string_view line,
               LineEvent& event) {
  event.SetLine(line);
  event.format = format;
  switch (format) {
    case LogFormat::kBinkley:
    case LogFormat::kMilq:
      // The tables are dereferenced at once, so those of a mailer format must exist before its
      // first line comes here.
      ParseMailerLine(*TablesFor(tables, format), line, event);
      return;
    case LogFormat::kBinkd:
      ParseBinkdEvent(line, event);
      return;
    case LogFormat::kAuto:
      event.event = false;  // a log's format is always told before its lines
      return;
  }
}

void ApplyEvent(const PassTables& tables, const LineEvent& event) {
  // Returning before the assignment leaves passState.line at the last event applied.
  if (!event.event) return;
  passState.line = event.line();  // its stamp dates the records the line writes
  switch (event.format) {
    case LogFormat::kBinkley:
    case LogFormat::kMilq:
      ApplyMailerEvent(*TablesFor(tables, event.format), event);
      return;
    case LogFormat::kBinkd:
      ApplyBinkdEvent(event);
      return;
    case LogFormat::kAuto:
      return;
  }
}

}  // namespace tlvx
