// Applying the event of a binkd line.  Each running session is followed by
// its pid (binkd_sessions.h); a "call to" writes a call record at once, a
// "done" line the session's record, every completed file its file record,
// and with -MD every mail packet its detail record, all through the record
// rules of the Binkley pass (-EXN, -SUP, field widths).  Called in log
// order, on one thread.
#pragma once

#include <string>
#include <string_view>

#include "analyser/logpass/line_event.h"

namespace tlvx {

/// Forgets every session (start of a pass).
void ResetBinkdPass();
/// Counts the calls still open after the last log that never connected
/// as failed calls (end of a pass).
void FinishBinkdPass();
/// Applies a binkd line's event (event.event true).
void ApplyBinkdEvent(const LineEvent& event);
/// The period ends at the last binkd line read (binkd logs no orderly
/// end): ApplyBinkdEvent sets ENDLG from each line's stamp, unless told
/// here that its caller sets it (SetBinkdPeriodEnd) from the last binkd
/// line of the events it applies, before their bytes go.
void LeaveBinkdPeriodEndToCaller(bool caller);
/// ENDLG from the stamp of `line`, a binkd line.
void SetBinkdPeriodEnd(std::string_view line);
/// The node field of an address: cut at "@", a point ".0" dropped, 15 wide.
void SetBinkdNode(std::string& node, std::string_view address);

}  // namespace tlvx
