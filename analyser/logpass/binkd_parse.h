// The line work of a binkd line: its layout, its mark, and the kind of its
// message with that kind's parts, from the line alone.  Only lines with the
// mark binkd gives an event count: a remote's own texts are logged with "-"
// and cannot pose as events.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analyser/logpass/line_event.h"

namespace tlvx {

/// Fills `event` for `line`; event.event is false for a line without the
/// binkd layout.
void ParseBinkdEvent(std::string_view line, LineEvent& event);

/// The node text of an address: cut at "@" and at a blank, a point ".0"
/// dropped; empty when nothing is left.
std::string_view BinkdNodeText(std::string_view address);
/// Whether a binkp file name holds an escape "\xHH" (two hex digits).
bool HasBinkpEscape(std::string_view name);
/// A binkp file name decoded: each "\xHH" becomes its byte; any other
/// backslash stays.  A binkp name has no directory, so it is never cut.
void DecodeBinkpName(std::string_view name, std::string& out);
/// Whether a file of this name is mail: the Binkley mail names, and "IU"
/// (immediate netmail, which binkd may log under its outbound name).
bool IsBinkdMailName(std::string_view name);
/// The key an announced transfer is remembered under: a hash of its path.
uint64_t SendPathHash(std::string_view path);

}  // namespace tlvx
