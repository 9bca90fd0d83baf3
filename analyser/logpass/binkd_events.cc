// A call writes its call record (one out-call, not connected) at "call
// to"; its "done" line adds the connect and the mail, so Part I adds the
// two up to one call per node as a Binkley call record would give.  binkd
// logs no cost and has no BBS, so those totals stay 0.
//
// Texts the remote chooses (file names, error texts, the address it gives)
// reach the record files only through the record writers, which blank out
// control bytes and commas.  The password an incoming caller tried is
// counted, never copied.
#include "analyser/logpass/binkd_events.h"

#include <cstdint>
#include <string>

#include "analyser/logpass/binkd_parse.h"
#include "analyser/logpass/binkd_sessions.h"
#include "analyser/logpass/log_columns.h"
#include "analyser/logpass/numeric_value.h"
#include "analyser/logpass/record_files.h"
#include "analyser/logpass/record_stage.h"
#include "analyser/logpass/session_state.h"
#include "analyser/run/failed_calls.h"
#include "analyser/run/run_records.h"
#include "common/clamped_sum.h"
#include "common/field_widths.h"

namespace tlvx {

namespace {

using std::string_view;
constexpr size_t kNpos = string_view::npos;

FileTransfer transfer;          // the file record being written
SessionAccumulator callRecord;  // the record of a "call to"

bool IsUnknownNode(std::string_view node) {
  return node.starts_with("Unknown") && node.find_first_not_of(' ', 7) == kNpos;
}

void SetNodeText(std::string& node, string_view text) {
  SetField(node, text.empty() ? string_view("Unknown") : text, kNodeWidth);
}

std::string decodedName;  // a received binkp name, decoded

bool periodEndByCaller = false;  // LeaveBinkdPeriodEndToCaller

// A failed call of ours, under the reason its lines gave, else `fallback`;
// an excluded node's calls are not counted, as they are not reported.
void CountFailedCall(BinkdSession& s, string_view fallback) {
  if (IsExcluded(s.totals.node)) return;
  StageFailedCalls(s.totals.node, s.failure.empty() ? fallback : s.failure);
}

// What a line says about why the call failed.  Before the connect each
// failed address overwrites the last (binkd tries them in turn); once in
// session the first error is the cause and what follows its consequence.
void NoteFailure(BinkdSession& s, string_view reason) {
  const bool inSession = s.connected || s.direction == BinkdDirection::kUnknown;
  if (inSession && !s.failure.empty()) return;
  s.failure.assign(reason.substr(0, kFailureTextLimit));
}

// A state that ends without its "done" line (its process was killed, its
// pid began another session, the table needed its room) ends as a failed
// session with what it gathered; its call was counted at "call to".  An
// incoming caller that never gave an address, or a state whose direction
// is unknown, leaves nothing.
void EndVanished(BinkdSession& s, bool killed) {
  SessionAccumulator& t = s.totals;
  if (s.direction == BinkdDirection::kOutgoing) {
    t.counts.outCalls = 0;
    t.counts.connects = s.connected && !s.remoteBusy ? 1 : 0;
    t.counts.inCalls = 0;
    WriteSessionRecord(t);
    // Unless killed: a session vanished, or a call that never connected
    // simply ended (binkd logs no end for such a call).
    CountFailedCall(s, killed ? kReasonKilled : s.connected ? kReasonNoEnd : kReasonNoConnect);
  } else if (s.direction == BinkdDirection::kIncoming && !IsUnknownNode(t.node)) {
    t.counts.outCalls = 0;
    t.counts.connects = 1;
    t.counts.inCalls = 1;
    WriteSessionRecord(t);
  }
  DropBinkdSession(s);
}

// Before a new state for `pid`: an older one of the pid, or else the one
// the table drops for room, ends.  The pid holds no state afterwards.
void MakeRoomFor(uint64_t pid) {
  if (BinkdSession* old = FindBinkdSession(pid)) {
    EndVanished(*old, false);
  } else if (BinkdSession* oldest = BinkdSessionToMakeRoom()) {
    EndVanished(*oldest, false);
  }
}

BinkdSession& OpenSession(uint64_t pid, BinkdDirection direction) {
  MakeRoomFor(pid);
  return StartNewBinkdSession(pid, direction);
}

// The state of a pid met in the middle of its session (the log began
// after its start): opened with no direction, so it writes no call record.
BinkdSession& SessionOf(uint64_t pid) {
  if (BinkdSession* s = FindBinkdSession(pid)) return *s;
  return OpenSession(pid, BinkdDirection::kUnknown);
}

void CallTo(uint64_t pid, string_view node) {
  // What this call replaces ended before it began.
  MakeRoomFor(pid);
  BinkdSession& s = StartNewBinkdSession(pid, BinkdDirection::kOutgoing);
  SetNodeText(s.totals.node, node);
  s.sawCall = true;
  SessionAccumulator& r = callRecord;
  r.node = s.totals.node;
  r.counts = NodeCounters{};
  r.counts.outCalls = 1;
  WriteSessionRecord(r);
}

// The connection of our call stands: what failed before was one address.
void Connected(uint64_t pid) {
  BinkdSession* s = FindBinkdSession(pid);
  if (!s || s->direction != BinkdDirection::kOutgoing) return;
  s->connected = true;
  s->failure.clear();
}

string_view FailureText(const LineEvent& e) {
  const BinkdParts& b = e.binkd;
  switch (b.failure) {
    case BinkdFailure::kConnect:
    case BinkdFailure::kHostNotFound:
      return TextOf(e.line(), b.text);
    case BinkdFailure::kTimeout:
      return kReasonTimeout;
    case BinkdFailure::kRemoteError:
      return kReasonRemoteError;
    case BinkdFailure::kConnectionLost:
      return kReasonConnectionLost;
    case BinkdFailure::kNoSuchAka:
      return kReasonNoSuchAka;
  }
  return kReasonSessionFailed;
}

// A reason on a pid of ours; one without a state, or an incoming
// caller's, is no call of ours.
void CallFailure(uint64_t pid, string_view reason) {
  BinkdSession* s = FindBinkdSession(pid);
  if (s && s->direction != BinkdDirection::kIncoming) NoteFailure(*s, reason);
}

// The first accepted address names an incoming caller.
void RemoteAddress(uint64_t pid, string_view node) {
  BinkdSession* s = FindBinkdSession(pid);
  if (!s || s->direction != BinkdDirection::kIncoming || !IsUnknownNode(s->totals.node)) return;
  SetNodeText(s->totals.node, node);
}

void Transfer(const LineEvent& e, bool sent) {
  const BinkdParts& b = e.binkd;
  BinkdSession* s = FindBinkdSession(b.pid);
  if (!s) {
    s = &OpenSession(b.pid, BinkdDirection::kUnknown);
    SetNodeText(s->totals.node, TextOf(e.line(), b.address));
  }
  const int64_t size = b.size;
  const int64_t cps = b.cps;
  bool mail;
  if (!sent || !TakeSend(*s, b.pathHash, mail)) mail = b.mail;

  SessionAccumulator& t = s->totals;
  if (mail) {
    const int64_t seconds =
        cps > 0 ? RoundToInteger(static_cast<double>(size) / static_cast<double>(cps)) : 0;
    AddTo(sent ? t.counts.bytesOut : t.counts.bytesIn, size);
    AddTo(sent ? t.counts.secondsOut : t.counts.secondsIn, seconds);
    if (run.options.mailDetail) {
      const string_view timeOfDay = e.line().substr(OffsetOf(kTimeColumn), kTimeWidth);
      if (sent)
        WriteDetailRecord(t.node, timeOfDay, t.counts.bytesOut, cps, 0, 0);
      else
        WriteDetailRecord(t.node, timeOfDay, 0, 0, t.counts.bytesIn, cps);
    }
    return;
  }
  string_view name = TextOf(e.line(), b.name);
  if (b.escaped) {
    DecodeBinkpName(name, decodedName);
    name = decodedName;
  }
  SetField(transfer.fileName, name.empty() ? string_view("Unknown") : name, kFileNameWidth);
  transfer.transferBytesOut = sent ? size : 0;
  transfer.transferBytesIn = sent ? 0 : size;
  transfer.transferCps = cps;
  WriteTransferRecord(t.node, transfer);
}

void SessionEnd(const LineEvent& e) {
  const BinkdParts& b = e.binkd;
  BinkdSession* s = FindBinkdSession(b.pid);
  if (b.direction == BinkdDirection::kUnknown) {
    // Dropped before it named itself; not when we refused it for load.
    if (!s || !s->overload) run.passTotals.nuisanceCallers += 1;
    if (s) DropBinkdSession(*s);
    return;
  }
  if (!s) s = &OpenSession(b.pid, b.direction);
  SessionAccumulator& t = s->totals;
  SetNodeText(t.node, TextOf(e.line(), b.address));
  if (b.direction == BinkdDirection::kOutgoing) {
    // A "done (to" whose "call to" was not read still counts its call.
    t.counts.outCalls = s->sawCall ? 0 : 1;
    t.counts.connects = s->remoteBusy ? 0 : 1;
    t.counts.inCalls = 0;
    if (!b.ok || s->remoteBusy) CountFailedCall(*s, kReasonSessionFailed);
  } else {
    t.counts.outCalls = 0;
    t.counts.connects = 1;
    t.counts.inCalls = 1;
  }
  WriteSessionRecord(t);
  DropBinkdSession(*s);
}

}  // namespace

void SetBinkdNode(std::string& node, string_view address) {
  SetNodeText(node, BinkdNodeText(address));
}

// A call of ours that never connected, still open at the end: it failed
// (binkd writes no end for such a call).  One in session goes on in the
// next log and is left alone, as is every other state.
void CountUnconnectedCall(BinkdSession& s) {
  if (s.direction == BinkdDirection::kOutgoing && !s.connected)
    CountFailedCall(s, kReasonNoConnect);
}

void FinishBinkdPass() { ForEachBinkdSession(CountUnconnectedCall); }

void ResetBinkdPass() {
  ResetBinkdSessions();
  SetField(transfer.fileName, "Unknown", kFileNameWidth);
  SetField(callRecord.node, "Unknown", kNodeWidth);
}

void LeaveBinkdPeriodEndToCaller(bool caller) { periodEndByCaller = caller; }

void SetBinkdPeriodEnd(string_view line) {
  run.texts.endlg.assign(line.substr(OffsetOf(kStampColumn), kStampWidth));
}

void ApplyBinkdEvent(const LineEvent& e) {
  const BinkdParts& b = e.binkd;
  // Most events read nothing else of their line: the stamp is copied only
  // when no caller takes the last one of many.
  if (!periodEndByCaller) SetBinkdPeriodEnd(e.line());
  switch (b.kind) {
    case BinkdKind::kNone:
      return;
    case BinkdKind::kCallTo:
      CallTo(b.pid, TextOf(e.line(), b.address));
      return;
    case BinkdKind::kIncoming:
      OpenSession(b.pid, BinkdDirection::kIncoming);
      return;
    case BinkdKind::kSessionWith: {
      // Older binkd writes this for both directions; after "call to" it
      // is the outgoing session starting.
      BinkdSession* s = FindBinkdSession(b.pid);
      if (s && s->direction == BinkdDirection::kOutgoing) {
        Connected(b.pid);
      } else {
        OpenSession(b.pid, BinkdDirection::kIncoming);
      }
      return;
    }
    case BinkdKind::kOutgoing:
      Connected(b.pid);
      return;
    case BinkdKind::kAddress:
      RemoteAddress(b.pid, TextOf(e.line(), b.address));
      return;
    case BinkdKind::kRemoteBusy: {
      BinkdSession& s = SessionOf(b.pid);
      s.remoteBusy = true;
      if (s.direction != BinkdDirection::kIncoming) NoteFailure(s, kReasonRemoteBusy);
      return;
    }
    case BinkdKind::kOverload:
      SessionOf(b.pid).overload = true;
      return;
    case BinkdKind::kAkasBusy: {
      // On our call every AKA of the remote was busy here: no session; on
      // a caller's, we refused it.
      BinkdSession& s = SessionOf(b.pid);
      if (s.direction == BinkdDirection::kOutgoing) {
        s.remoteBusy = true;
        NoteFailure(s, kReasonAllAkasBusy);
      } else {
        s.overload = true;
      }
      return;
    }
    case BinkdKind::kPassword:
      run.passTotals.passwordErrors += 1;
      CallFailure(b.pid, kReasonBadPassword);
      return;
    case BinkdKind::kCallFailure:
      CallFailure(b.pid, FailureText(e));
      return;
    case BinkdKind::kKilled:
      // The line's own pid is the manager's; its state stays.
      if (BinkdSession* s = FindBinkdSession(b.killedPid)) EndVanished(*s, true);
      return;
    case BinkdKind::kAnnounce:
      if (BinkdSession* s = FindBinkdSession(b.pid)) RememberSend(*s, b.pathHash, b.mail);
      return;
    case BinkdKind::kSent:
      Transfer(e, true);
      return;
    case BinkdKind::kReceived:
      Transfer(e, false);
      return;
    case BinkdKind::kDone:
      SessionEnd(e);
      return;
  }
}

}  // namespace tlvx
