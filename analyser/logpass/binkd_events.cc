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

#include "analyser/logpass/binkd_parse.h"
#include "analyser/logpass/binkd_sessions.h"
#include "analyser/logpass/log_columns.h"
#include "analyser/logpass/numeric_value.h"
#include "analyser/logpass/record_files.h"
#include "analyser/logpass/session_state.h"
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

// The state of a pid met in the middle of its session (the log began
// after its start): opened with no direction, so it writes no call record.
BinkdSession& SessionOf(uint64_t pid) {
  if (BinkdSession* s = FindBinkdSession(pid)) return *s;
  return StartBinkdSession(pid, BinkdDirection::kUnknown);
}

void CallTo(uint64_t pid, string_view node) {
  SessionAccumulator& r = callRecord;
  SetNodeText(r.node, node);
  r.counts = NodeCounters{};
  r.counts.outCalls = 1;
  WriteSessionRecord(r);
  BinkdSession& s = StartBinkdSession(pid, BinkdDirection::kOutgoing);
  SetNodeText(s.totals.node, node);
  s.sawCall = true;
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
    s = &StartBinkdSession(b.pid, BinkdDirection::kUnknown);
    SetNodeText(s->totals.node, TextOf(e.line, b.address));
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
      const string_view timeOfDay = e.line.substr(OffsetOf(kTimeColumn), kTimeWidth);
      if (sent)
        WriteDetailRecord(t.node, timeOfDay, t.counts.bytesOut, cps, 0, 0);
      else
        WriteDetailRecord(t.node, timeOfDay, 0, 0, t.counts.bytesIn, cps);
    }
    return;
  }
  const string_view name = TextOf(e.line, b.name);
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
  if (!s) s = &StartBinkdSession(b.pid, b.direction);
  SessionAccumulator& t = s->totals;
  SetNodeText(t.node, TextOf(e.line, b.address));
  if (b.direction == BinkdDirection::kOutgoing) {
    // A "done (to" whose "call to" was not read still counts its call.
    t.counts.outCalls = s->sawCall ? 0 : 1;
    t.counts.connects = s->remoteBusy ? 0 : 1;
    t.counts.inCalls = 0;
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

void ResetBinkdPass() {
  ResetBinkdSessions();
  SetField(transfer.fileName, "Unknown", kFileNameWidth);
  SetField(callRecord.node, "Unknown", kNodeWidth);
}

void ApplyBinkdEvent(const LineEvent& e) {
  const BinkdParts& b = e.binkd;
  // The period ends at the last binkd line read; binkd logs no orderly end.
  run.texts.endlg.assign(e.line.substr(OffsetOf(kStampColumn), kStampWidth));
  switch (b.kind) {
    case BinkdKind::kNone:
      return;
    case BinkdKind::kCallTo:
      CallTo(b.pid, TextOf(e.line, b.address));
      return;
    case BinkdKind::kIncoming:
      StartBinkdSession(b.pid, BinkdDirection::kIncoming);
      return;
    case BinkdKind::kSessionWith: {
      // Older binkd writes this for both directions; after "call to" it
      // is the outgoing session starting.
      BinkdSession* s = FindBinkdSession(b.pid);
      if (!s || s->direction != BinkdDirection::kOutgoing)
        StartBinkdSession(b.pid, BinkdDirection::kIncoming);
      return;
    }
    case BinkdKind::kAddress:
      RemoteAddress(b.pid, TextOf(e.line, b.address));
      return;
    case BinkdKind::kRemoteBusy:
      SessionOf(b.pid).remoteBusy = true;
      return;
    case BinkdKind::kOverload:
      SessionOf(b.pid).overload = true;
      return;
    case BinkdKind::kPassword:
      run.passTotals.passwordErrors += 1;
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
