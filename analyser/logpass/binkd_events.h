// The events of a binkd log line.  Each running session is followed by its
// pid (binkd_sessions.h); a "call to" writes a call record at once, a
// "done" line the session's record, every completed file its file record,
// and with -MD every mail packet its detail record, all through the record
// rules of the Binkley pass (-EXN, -SUP, field widths).  Only lines with
// the mark binkd gives the event count: a remote's own texts are logged
// with "-" and cannot pose as events.
#pragma once

#include <string_view>

namespace tlvx {

/// Forgets every session (start of a pass).
void ResetBinkdPass();
/// Handles one line of a binkd log (without its line end).
void HandleBinkdLine(std::string_view line);
/// The node field of an address: cut at "@", a point ".0" dropped, 15 wide.
void SetBinkdNode(std::string& node, std::string_view address);
/// Whether a file of this name is mail: the Binkley mail names, and "IU"
/// (immediate netmail, which binkd may log under its outbound name).
bool IsBinkdMailName(std::string_view name);

}  // namespace tlvx
