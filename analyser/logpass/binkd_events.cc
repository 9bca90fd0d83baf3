// The tests of a binkd line, by mark and then by the start of the message;
// the first that matches decides.  A call writes its call record (one out-
// call, not connected) at "call to"; its "done" line adds the connect and
// the mail, so Part I adds the two up to one call per node as a Binkley call
// record would give.  binkd logs no cost and has no BBS, so those totals
// stay 0.
//
// Texts the remote chooses (file names, error texts, the address it gives)
// reach the record files only through the record writers, which blank out
// control bytes and commas.  The password an incoming caller tried is
// counted, never copied.
#include "analyser/logpass/binkd_events.h"

#include <cstdint>
#include <string>

#include "analyser/logpass/binkd_line.h"
#include "analyser/logpass/binkd_sessions.h"
#include "analyser/logpass/line_events.h"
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

// As in the Binkley pass: a count held within 2^53 keeps every sum built
// from it far inside the 64-bit range.
constexpr int64_t kLargestCount = int64_t{1} << 53;

FileTransfer transfer;          // the file record being written
SessionAccumulator callRecord;  // the record of a "call to"

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsDigit(c)) return false;
  return true;
}

int64_t CountOf(string_view digits) {
  int64_t value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    if (value >= kLargestCount) return kLargestCount;
  }
  return value;
}

// Digits, then at most one point with digits after it: binkd's CPS figure.
bool IsDecimal(string_view text) {
  const size_t point = text.find('.');
  if (point == kNpos) return AllDigits(text);
  return AllDigits(text.substr(0, point)) && AllDigits(text.substr(point + 1));
}

// Removes `head` from the front of `text` when it is there.
bool Skip(string_view& text, string_view head) {
  if (!text.starts_with(head)) return false;
  text.remove_prefix(head.size());
  return true;
}

bool SkipDigits(string_view& text) {
  size_t n = 0;
  while (n < text.size() && IsDigit(text[n])) ++n;
  text.remove_prefix(n);
  return n > 0;
}

string_view BaseName(string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == kNpos ? path : path.substr(slash + 1);
}

bool ContainsPassword(string_view text) {
  static constexpr string_view kWord = "password";
  for (size_t i = 0; i + kWord.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < kWord.size() && (text[i + k] | 0x20) == kWord[k]) ++k;
    if (k == kWord.size()) return true;
  }
  return false;
}

bool IsUnknownNode(std::string_view node) {
  return node.starts_with("Unknown") && node.find_first_not_of(' ', 7) == kNpos;
}

// The state of a pid met in the middle of its session (the log began
// after its start): opened with no direction, so it writes no call record.
BinkdSession& SessionOf(uint64_t pid) {
  if (BinkdSession* s = FindBinkdSession(pid)) return *s;
  return StartBinkdSession(pid, BinkdDirection::kUnknown);
}

void CallTo(uint64_t pid, string_view address) {
  SessionAccumulator& r = callRecord;
  SetBinkdNode(r.node, address);
  r.counts = NodeCounters{};
  r.counts.outCalls = 1;
  WriteSessionRecord(r);
  BinkdSession& s = StartBinkdSession(pid, BinkdDirection::kOutgoing);
  SetBinkdNode(s.totals.node, address);
  s.sawCall = true;
}

// "addr: ADDR", alone or with one of the suffixes of binkd's other IP check
// that still mean the address was accepted; the first names the caller.
void RemoteAddress(uint64_t pid, string_view rest) {
  string_view address = rest;
  const size_t open = rest.find(" (");
  if (open != kNpos) {
    const string_view suffix = rest.substr(open);
    if (suffix != " (remote IP ok)" && suffix != " (remote IP unchecked)" &&
        suffix != " (remote IP can't be verified)")
      return;
    address = rest.substr(0, open);
  }
  if (address.empty() || address.find(' ') != kNpos) return;
  BinkdSession* s = FindBinkdSession(pid);
  if (!s || s->direction != BinkdDirection::kIncoming || !IsUnknownNode(s->totals.node)) return;
  SetBinkdNode(s->totals.node, address);
}

// "sending PATH as NAME (SIZE)": the name the file travels under decides
// whether it is mail (netmail leaves as "*.out" but travels as "*.pkt").
// PATH may hold blanks and " as ", so the line is cut from the right.
void Announce(uint64_t pid, string_view rest) {
  if (rest.empty() || rest.back() != ')') return;
  const size_t open = rest.rfind(" (");
  if (open == kNpos || !AllDigits(rest.substr(open + 2, rest.size() - open - 3))) return;
  const string_view head = rest.substr(0, open);
  const size_t as = head.rfind(" as ");
  if (as == kNpos || as == 0 || as + 4 >= head.size()) return;
  BinkdSession* s = FindBinkdSession(pid);
  if (!s) return;
  RememberSend(*s, head.substr(0, as), IsBinkdMailName(head.substr(as + 4)));
}

// "sent: PATH (SIZE, CPS CPS, ADDR)" or "rcvd: NAME (...)".  A line cut by
// binkd's line limit lacks its tail and is ignored.
void Transfer(const BinkdLine& b, string_view rest, bool sent) {
  if (rest.empty() || rest.back() != ')') return;
  const size_t open = rest.rfind(" (");
  if (open == kNpos || open == 0) return;
  const string_view nameField = rest.substr(0, open);
  const string_view inner = rest.substr(open + 2, rest.size() - open - 3);
  const size_t first = inner.find(", ");
  if (first == kNpos) return;
  const size_t second = inner.find(", ", first + 2);
  if (second == kNpos || inner.find(", ", second + 2) != kNpos) return;
  const string_view sizeText = inner.substr(0, first);
  string_view rate = inner.substr(first + 2, second - first - 2);
  const string_view lineAddress = inner.substr(second + 2);
  if (!AllDigits(sizeText) || lineAddress.empty() || !rate.ends_with(" CPS")) return;
  rate.remove_suffix(4);
  if (!IsDecimal(rate)) return;

  BinkdSession* s = FindBinkdSession(b.pid);
  if (!s) {
    s = &StartBinkdSession(b.pid, BinkdDirection::kUnknown);
    SetBinkdNode(s->totals.node, lineAddress);
  }
  const int64_t size = CountOf(sizeText);
  const int64_t cps = RoundToInteger(NumericValue(rate));
  bool mail;
  if (!sent || !TakeSend(*s, nameField, mail)) mail = IsBinkdMailName(BaseName(nameField));

  SessionAccumulator& t = s->totals;
  if (mail) {
    const int64_t seconds =
        cps > 0 ? RoundToInteger(static_cast<double>(size) / static_cast<double>(cps)) : 0;
    AddTo(sent ? t.counts.bytesOut : t.counts.bytesIn, size);
    AddTo(sent ? t.counts.secondsOut : t.counts.secondsIn, seconds);
    if (run.options.mailDetail) {
      if (sent)
        WriteDetailRecord(t.node, b.timeOfDay, t.counts.bytesOut, cps, 0, 0);
      else
        WriteDetailRecord(t.node, b.timeOfDay, 0, 0, t.counts.bytesIn, cps);
    }
    return;
  }
  const string_view name = BaseName(nameField);
  SetField(transfer.fileName, name.empty() ? string_view("Unknown") : name, kFileNameWidth);
  transfer.transferBytesOut = sent ? size : 0;
  transfer.transferBytesIn = sent ? 0 : size;
  transfer.transferCps = cps;
  WriteTransferRecord(t.node, transfer);
}

// "done (to ADDR, OK, S/R: F1/F2 (B1/B2 bytes))", "done (from ADDR, ...",
// or "done (?, ..." for a caller that never gave an address.
void SessionEnd(uint64_t pid, string_view rest) {
  BinkdDirection direction = BinkdDirection::kUnknown;
  if (Skip(rest, "to ")) {
    direction = BinkdDirection::kOutgoing;
  } else if (Skip(rest, "from ")) {
    direction = BinkdDirection::kIncoming;
  }
  const size_t comma = rest.find(", ");
  if (comma == kNpos || comma == 0) return;
  const string_view address = rest.substr(0, comma);
  if (direction == BinkdDirection::kUnknown && address != "?") return;
  rest.remove_prefix(comma + 2);
  if (!Skip(rest, "OK") && !Skip(rest, "failed")) return;
  if (!Skip(rest, ", S/R: ") || !SkipDigits(rest) || !Skip(rest, "/") || !SkipDigits(rest) ||
      !Skip(rest, " (") || !SkipDigits(rest) || !Skip(rest, "/") || !SkipDigits(rest) ||
      rest != " bytes))")
    return;

  BinkdSession* s = FindBinkdSession(pid);
  if (direction == BinkdDirection::kUnknown) {
    // Dropped before it named itself; not when we refused it for load.
    if (!s || !s->overload) run.passTotals.nuisanceCallers += 1;
    if (s) DropBinkdSession(*s);
    return;
  }
  if (!s) s = &StartBinkdSession(pid, direction);
  SessionAccumulator& t = s->totals;
  SetBinkdNode(t.node, address);
  if (direction == BinkdDirection::kOutgoing) {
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

void SessionEvent(const BinkdLine& b) {
  string_view m = b.message;
  if (m.empty()) return;
  switch (m[0]) {
    case 'c':
      if (Skip(m, "call to ")) CallTo(b.pid, m);
      return;
    case 'i':
      if (Skip(m, "incoming session with ")) StartBinkdSession(b.pid, BinkdDirection::kIncoming);
      return;
    case 's':
      if (Skip(m, "sent: ")) {
        Transfer(b, m, true);
      } else if (Skip(m, "sending ")) {
        Announce(b.pid, m);
      } else if (Skip(m, "session with ")) {
        // Older binkd writes this for both directions; after "call to" it
        // is the outgoing session starting.
        BinkdSession* s = FindBinkdSession(b.pid);
        if (!s || s->direction != BinkdDirection::kOutgoing)
          StartBinkdSession(b.pid, BinkdDirection::kIncoming);
      }
      return;
    case 'a':
      if (Skip(m, "addr: ")) RemoteAddress(b.pid, m);
      return;
    case 'r':
      if (Skip(m, "rcvd: ")) Transfer(b, m, false);
      return;
    case 'd':
      if (Skip(m, "done (")) SessionEnd(b.pid, m);
      return;
    default:
      return;
  }
}

void ErrorEvent(const BinkdLine& b) {
  string_view m = b.message;
  if (Skip(m, "got M_BSY: ")) {
    SessionOf(b.pid).remoteBusy = true;
  } else if (m == "too many servers") {
    SessionOf(b.pid).overload = true;
  } else if (m.starts_with('`') && m.ends_with("': incorrect password")) {
    run.passTotals.passwordErrors += 1;
  } else if (Skip(m, "rerror: ") && ContainsPassword(m)) {
    run.passTotals.passwordErrors += 1;
  }
}

}  // namespace

void SetBinkdNode(std::string& node, string_view address) {
  address = address.substr(0, address.find('@'));
  address = address.substr(0, address.find(' '));
  if (address.ends_with(".0")) address.remove_suffix(2);
  SetField(node, address.empty() ? string_view("Unknown") : address, kNodeWidth);
}

bool IsBinkdMailName(string_view name) {
  if (IsMailFile(name)) return true;
  const size_t dot = name.rfind('.');
  if (dot == kNpos || name.size() - dot - 1 < 2) return false;
  return (name[dot + 1] | 0x20) == 'i' && (name[dot + 2] | 0x20) == 'u';
}

void ResetBinkdPass() {
  ResetBinkdSessions();
  SetField(transfer.fileName, "Unknown", kFileNameWidth);
  SetField(callRecord.node, "Unknown", kNodeWidth);
}

void HandleBinkdLine(string_view line) {
  BinkdLine b;
  if (!ReadBinkdLine(line, b)) return;
  // The period ends at the last binkd line read; binkd logs no orderly end.
  run.texts.endlg.assign(b.stamp);
  switch (b.mark) {
    case '+':
      SessionEvent(b);
      return;
    case '?':
      ErrorEvent(b);
      return;
    case '-': {
      // binkd before 1.0 announces a transfer at this level.
      string_view m = b.message;
      if (Skip(m, "sending ")) Announce(b.pid, m);
      return;
    }
    default:
      return;
  }
}

}  // namespace tlvx
