// One log line's event: what the line alone says, parsed once into a small
// fixed-size record (pass_events.h makes it; line_events.h and
// binkd_events.h apply it to the pass state).  Texts stay in the line,
// named by their place in it; the line's bytes must live until the event
// is applied.  Parsing reads only the line and the immutable mailer tables,
// so it may run on any thread; applying is done in log order on one.
//
// A Binkley or MilqueToast line: the patterns found in it, and the parts
// of the one check its patterns most likely lead to (`payload`).  Which
// test a line takes depends on the state it is applied to; a test whose
// parts are not in the payload parses them from the line itself then, with
// the same functions (mailer_parse.h).
//
// A binkd line: its mark, pid and the message's kind with that kind's
// parts.  Adding a kind: an enumerator in BinkdKind, its parts in
// BinkdParts, its recognition in binkd_parse.cc, and its effect in
// ApplyBinkdEvent (binkd_events.cc).
#pragma once

#include <cstdint>
#include <string_view>

#include "analyser/run/run_records.h"

namespace tlvx {

/// A piece of the event's line: its 0-based offset and its size.
struct TextSpan {
  uint32_t at;
  uint32_t size;
};

inline std::string_view TextOf(std::string_view line, TextSpan span) {
  return line.substr(span.at, span.size);
}
/// The span of `piece`, a view into `line` (or an empty view).
inline TextSpan SpanOf(std::string_view line, std::string_view piece) {
  if (piece.empty()) return {0, 0};
  return {static_cast<uint32_t>(piece.data() - line.data()), static_cast<uint32_t>(piece.size())};
}

/// The same in four bytes, for texts that lie within the first 64 KiB of
/// their line (a parser that meets one that does not leaves the parts out).
struct ShortSpan {
  uint16_t at;
  uint16_t size;
};

inline std::string_view TextOf(std::string_view line, ShortSpan span) {
  return line.substr(span.at, span.size);
}

// The parts below are plain data without initialisers, so that they share
// the event's few bytes; the parsers fill every field a kind uses.

// --- Binkley and MilqueToast ---

/// What a "Session with" line's tests and its cost row need.
struct SessionCostParts {
  double cost;                           // 0 when the amount is no number
  ShortSpan day, month, time, duration;  // words 1, 2, 3 and 9, as the cost row shows them
  ShortSpan node;                        // word 7, the node the row names
  ShortSpan namedNode;  // the text after the pattern up to a blank: the node while unknown
};

/// The figures of a "CPS:" line, for the transfer line that follows it.
struct CpsParts {
  int64_t cps;
  int64_t bytes;
};

/// What a "Sent" or "Received-" line names.
struct TransferParts {
  bool mail;          // the extension after the last "." is a mail name's
  bool hasBackslash;  // afterBackslash: the text after the last "\"
  bool hasRspBlank;   // ".RSP" and a blank: afterBlank, the text after the last blank
  bool req;           // ".req" occurs in the line
  TextSpan afterBackslash;
  TextSpan afterBlank;
};

/// A modem's answer that is no pattern but says why a dial failed.
enum class ModemWord : uint8_t { kNone, kBusy, kNoAnswer };

enum class MailerPayload : uint8_t {
  kNone,
  kSessionCost,
  kOutgoingCall,
  kResumeOffset,
  kCps,
  kTransfer
};

struct MailerParts {
  uint32_t found;       // patterns from column 19 (pattern_search.h)
  ModemWord modemWord;  // no pattern; the message is "Busy" or "No Answer"
  bool endAnywhere;     // "End of WaZOO/EMSI/FTS-0001" anywhere, where it may be asked
  bool parenCaller;     // ends in ")" and holds a "(": an incoming mailer names itself
  MailerPayload payload;
  TextSpan callerNode;  // after the last "(", up to "@", without the ")"
  union {
    SessionCostParts cost;
    TextSpan outgoingNode;  // "Processing node": the address up to a blank or "@"
    int64_t resumeOffset;
    CpsParts cps;
    TransferParts transfer;
  };
};

// --- binkd ---

enum class BinkdKind : uint8_t {
  kNone,         // a binkd line with no event of its own (it still ends the period)
  kCallTo,       // "+ call to ADDR": address
  kIncoming,     // "+ incoming session with ..."
  kSessionWith,  // "+ session with ..." (binkd before 1.0, either direction)
  kAddress,      // "+ addr: ADDR", accepted: address
  kRemoteBusy,   // "? got M_BSY: ..."
  kOverload,     // "? too many servers", "? Secure AKA ADDR busy, drop the session"
  kAkasBusy,     // "? no AKAs in common domains or all AKAs are busy"
  kPassword,     // "? `...': incorrect password", "? rerror: ...password..."
  kAnnounce,     // "sending PATH as NAME (SIZE)": pathHash, mail
  kSent,         // "+ sent: PATH (SIZE, CPS CPS, ADDR)": pathHash, mail, name, size, cps, address
  kReceived,     // "+ rcvd: NAME (...)": the same, the name a binkp name (escaped)
  kDone,         // "+ done (...)": direction, address, ok
  kOutgoing,     // "+ outgoing session with ...": our call's connection stands
  kKilled,       // "+ process PID exited by signal N" (the manager's line): killedPid
  kCallFailure,  // a line saying why a call or its session failed: failure, text
};

/// Why a call failed, as a line tells it.
enum class BinkdFailure : uint8_t {
  kConnect,         // "? connection to ADDR failed: TEXT", 0.9 "? unable to connect: TEXT"
  kHostNotFound,    // "+ getaddrinfo failed: TEXT (N)" (text without " (N)"), 0.9 "HOST: unknown
                    // host"
  kTimeout,         // "? timeout!"
  kRemoteError,     // "? rerror: ..." not about a password
  kConnectionLost,  // "? recv: ...", "send: ...", "read: ...", "write: ..."
  kNoSuchAka,       // "? called ADDR, but remote has no such AKA"
};

enum class BinkdDirection : uint8_t { kUnknown, kOutgoing, kIncoming };

struct BinkdParts {
  char mark = ' ';
  BinkdKind kind = BinkdKind::kNone;
  BinkdDirection direction = BinkdDirection::kUnknown;  // kDone: "to", "from" or neither ("?")
  bool mail = false;     // kAnnounce: NAME is a mail name; kSent/kReceived: the name is
  bool escaped = false;  // kReceived: the name holds an escape "\xHH" to decode
  bool ok = false;       // kDone: "OK", not "failed"
  BinkdFailure failure = BinkdFailure::kConnect;  // kCallFailure
  uint64_t pid = 0;
  TextSpan address;        // the node text: cut at "@" and a blank, a point ".0" dropped
  TextSpan name;           // kSent: the base name of the path; kReceived: the binkp name
  TextSpan text;           // kCallFailure: the system's text, when the line has one
  uint64_t killedPid = 0;  // kKilled
  uint64_t pathHash = 0;   // kAnnounce: of PATH; kSent: of the name field
  int64_t size = 0;
  int64_t cps = 0;
};

/// One line's event, small, so that the thread applying events reads few
/// cache lines each.  `format` is the format the line was read in.
struct LineEvent {
  const char* lineStart = nullptr;
  uint32_t lineSize = 0;
  LogFormat format = LogFormat::kBinkley;
  bool event = false;  // tagged (Binkley, MilqueToast) or a binkd line; else ignored
  union {
    MailerParts mailer;  // Binkley, MilqueToast
    BinkdParts binkd;    // binkd
  };

  LineEvent() : binkd() {}
  /// An event whose every field the parser is about to fill: made in place
  /// where it is kept, so that no event is first set up and then copied.
  struct Unfilled {};
  explicit LineEvent(Unfilled) {}
  std::string_view line() const { return {lineStart, lineSize}; }
  void SetLine(std::string_view text) {
    lineStart = text.data();
    lineSize = static_cast<uint32_t>(text.size());
  }
};

}  // namespace tlvx
