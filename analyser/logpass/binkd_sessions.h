// The binkd pass's state of each running session, kept per pid because
// several sessions write into one log at once.  The table lives for the whole
// run (a session may start in one log and end in the next) and is bounded:
// a new session on a pid replaces the old state of that pid, and when the
// table is full the state used least recently is dropped to make room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "analyser/logpass/line_event.h"
#include "analyser/logpass/session_state.h"

namespace tlvx {

/// States held at most, unless a test asks for fewer.
inline constexpr size_t kBinkdSessionLimit = 1024;
/// Announced transfers ("sending PATH as NAME") remembered per session.
inline constexpr size_t kPendingSends = 16;
/// The bytes of a failure's text kept (a system's error text is short).
inline constexpr size_t kFailureTextLimit = 64;
/// The node field of a state not named yet: "Unknown", blank-filled.
inline constexpr std::string_view kUnknownNodeField = "Unknown        ";

struct BinkdSession {
  uint64_t pid = 0;
  BinkdDirection direction = BinkdDirection::kUnknown;
  bool sawCall = false;       // opened by "call to", whose call record is written
  bool connected = false;     // out: "outgoing session with", the TCP connection stood
  bool remoteBusy = false;    // the remote answered busy, or all its AKAs were busy here
  bool overload = false;      // we refused the caller: too many servers, its AKA busy
  SessionAccumulator totals;  // node and the mail bytes and seconds
  std::string failure;        // why the call failed so far (failed_calls.h), or empty
  // The announced transfers ("sending PATH as NAME") not yet sent: a hash
  // of each local path, with one bit each for "held" and "travels under a
  // mail name", filled in turn.
  uint16_t pendingUsed = 0;
  uint16_t pendingMail = 0;
  uint32_t nextPending = 0;
  uint64_t pendingHash[kPendingSends] = {};
};

/// Empties the table and sets its room aside once (start of a pass).
void ResetBinkdSessions(size_t limit = kBinkdSessionLimit);
/// The state of `pid`, now the most recently used, or nullptr.
BinkdSession* FindBinkdSession(uint64_t pid);
/// A fresh state for `pid` (node "Unknown"), replacing any state of it.
BinkdSession& StartBinkdSession(uint64_t pid, BinkdDirection direction);
/// The same for a pid that holds no state now (FindBinkdSession gave
/// nullptr): no second lookup.
BinkdSession& StartNewBinkdSession(uint64_t pid, BinkdDirection direction);
/// Forgets the state.
void DropBinkdSession(BinkdSession& session);
/// States held now.
size_t BinkdSessionCount();
/// The state that a start for a new pid would drop to make room, or
/// nullptr while there is room.
BinkdSession* BinkdSessionToMakeRoom();
/// Calls `visit` for every state held, oldest first.
void ForEachBinkdSession(void (*visit)(BinkdSession&));

/// Remembers that the transfer of the path with this hash (SendPathHash)
/// travels under a mail name or not.
void RememberSend(BinkdSession& session, uint64_t pathHash, bool mail);
/// Takes (and forgets) what was remembered for the path; false when nothing.
bool TakeSend(BinkdSession& session, uint64_t pathHash, bool& mail);

}  // namespace tlvx
