// Failed outgoing calls, counted by the log pass per node and reason and
// shown by the wide report, the JSON document and the HTML page: which links
// are down, and why.  A call failed when it got no session (refused, timed
// out, no route, the host not found, busy) or when its session ended in an
// error (a timeout, a password the remote refused, a process killed).  The
// reasons are short fixed texts of our own, or the system's error text of a
// failed connect; no text the remote chose is kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analyser/run/text_index.h"

namespace tlvx {

// The reasons that are not a system's error text.
inline constexpr std::string_view kReasonRemoteBusy = "remote busy";
inline constexpr std::string_view kReasonAllAkasBusy = "no AKA in common or all busy";
inline constexpr std::string_view kReasonTimeout = "timeout";
inline constexpr std::string_view kReasonBadPassword = "bad password";
inline constexpr std::string_view kReasonRemoteError = "remote error";
inline constexpr std::string_view kReasonNoSuchAka = "remote has no such AKA";
inline constexpr std::string_view kReasonConnectionLost = "connection lost";
inline constexpr std::string_view kReasonKilled = "process killed";
inline constexpr std::string_view kReasonNoEnd = "session vanished";
inline constexpr std::string_view kReasonSessionFailed = "session failed";
inline constexpr std::string_view kReasonNoConnect = "no connect";
inline constexpr std::string_view kReasonOtherNodeSending = "other node sending";
inline constexpr std::string_view kReasonIncomingCall = "incoming call";

struct FailedCallRow {
  std::string node;    // the node field without its padding
  std::string reason;  // code page 437
  int64_t calls = 0;
};

struct FailedCallTable {
  std::vector<FailedCallRow> rows;  // in the order first counted
  TextIndex index;                  // node, NUL, reason -> row
  std::string key;                  // the key being looked up; its capacity is kept
};

/// Adds `calls` failed calls of `node` (padding blanks are dropped) for `reason`.
void CountFailedCalls(FailedCallTable& table, std::string_view node, std::string_view reason,
                      int64_t calls = 1);
/// The rows as the outputs list them: by node in the report's text order,
/// then by reason.
std::vector<const FailedCallRow*> FailedCallsInOrder(const FailedCallTable& table);
/// All failed calls of the table.
int64_t FailedCallTotal(const FailedCallTable& table);

}  // namespace tlvx
