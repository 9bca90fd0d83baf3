// The checks of a binkd line, by mark and then by the start of the message;
// the first that matches decides.  A line of the right start whose rest
// does not have the expected shape (a line cut by binkd's line limit, a
// foreign text) has no event.
#include "analyser/logpass/binkd_parse.h"

#include <cstring>
#include <string>

#include "analyser/logpass/binkd_line.h"
#include "analyser/logpass/byte_lanes.h"
#include "analyser/logpass/mailer_parse.h"
#include "analyser/logpass/numeric_value.h"
#include "common/ascii.h"

namespace tlvx {

namespace {

using std::string_view;
constexpr size_t kNpos = string_view::npos;

// As in the Binkley pass: a count held within 2^53 keeps every sum built
// from it far inside the 64-bit range.
constexpr int64_t kLargestCount = int64_t{1} << 53;

// Pieces of a text at places already found inside it: made straight from
// the pointer, since the compiler keeps substr's range test out of line.
string_view Piece(string_view text, size_t from, size_t count) {
  return string_view(text.data() + from, count);
}
string_view From(string_view text, size_t from) {
  return string_view(text.data() + from, text.size() - from);
}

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
  return AllDigits(Piece(text, 0, point)) && AllDigits(From(text, point + 1));
}

// The last " (" in `text`, found from its end by its "(".
size_t LastOpening(string_view text) {
  for (size_t at = text.size(); at > 1;) {
    const void* p = memrchr(text.data() + 1, '(', at - 1);
    if (p == nullptr) return kNpos;
    at = static_cast<size_t>(static_cast<const char*>(p) - text.data());
    if (text[at - 1] == ' ') return at - 1;
  }
  return kNpos;
}

// The first ", " in `text` from `from` on.
size_t CommaBlank(string_view text, size_t from) {
  while (from + 1 < text.size()) {
    const void* p = std::memchr(text.data() + from, ',', text.size() - 1 - from);
    if (p == nullptr) return kNpos;
    from = static_cast<size_t>(static_cast<const char*>(p) - text.data());
    if (text[from + 1] == ' ') return from;
    ++from;
  }
  return kNpos;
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

bool IsHexDigit(char c) { return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
int HexValue(char c) { return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

// "\xHH" at `i`: a backslash, "x" and two hex digits.
bool EscapeAt(string_view name, size_t i) {
  return name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && IsHexDigit(name[i + 2]) &&
         IsHexDigit(name[i + 3]);
}

// A binkp name as the remote meant it; the view is the name itself when it
// holds no escape, else a buffer of this thread's.
string_view DecodedName(string_view name) {
  if (!HasBinkpEscape(name)) return name;
  thread_local std::string decoded;
  DecodeBinkpName(name, decoded);
  return decoded;
}

string_view BaseName(string_view path) {
  const char* const end = path.data() + path.size();
  const char* const slash = FindLastEither(path.data(), end, '/', '\\');
  return slash == nullptr ? path : string_view(slash + 1, static_cast<size_t>(end - slash - 1));
}

// What the figures between the parentheses of a transfer line gave.
enum class Figures { kRead, kNone, kLong };

// "SIZE, RATE CPS, ADDR" in one walk: kRead with the parts when the text
// has that shape (SIZE digits, RATE digits with at most one point with
// digits on either side, ADDR not empty and without ", "), kNone when it
// has not, kLong when a run of digits is too long to read here.
Figures UsualFigures(string_view inner, int64_t& size, int64_t& cps, string_view& address) {
  const char* p = inner.data();
  const char* const end = p + inner.size();
  uint64_t value, whole, fraction = 0;
  const size_t sizeDigits = LeadingDigits(p, end, value);
  if (sizeDigits >= 16) return Figures::kLong;
  p += sizeDigits;
  if (sizeDigits == 0 || end - p < 2 || p[0] != ',' || p[1] != ' ') return Figures::kNone;
  const char* const rate = p += 2;
  const size_t digits = LeadingDigits(p, end, whole);
  if (digits >= 16) return Figures::kLong;
  if (digits == 0) return Figures::kNone;
  p += digits;
  size_t places = 0;
  if (p != end && *p == '.') {
    places = LeadingDigits(p + 1, end, fraction);
    if (places >= 16) return Figures::kLong;
    if (places == 0) return Figures::kNone;
    p += 1 + places;
  }
  if (end - p < 7 || std::memcmp(p, " CPS, ", 6) != 0) return Figures::kNone;
  address = string_view(p + 6, static_cast<size_t>(end - p - 6));
  if (CommaBlank(address, 0) != kNpos) return Figures::kNone;
  size = static_cast<int64_t>(value);
  cps = digits + places <= 15 ? RoundedDecimal(whole, fraction, places)
                              : RoundedValue(string_view(rate, static_cast<size_t>(p - rate)));
  return Figures::kRead;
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

// The parse of one message; `line` is the whole line the spans are made in.
struct Parse {
  string_view line;
  BinkdParts& out;

  void Address(string_view address) { out.address = SpanOf(line, BinkdNodeText(address)); }

  // "addr: ADDR", alone or with one of the suffixes of binkd's other IP
  // check that still mean the address was accepted.
  void RemoteAddress(string_view rest) {
    string_view address = rest;
    const size_t open = rest.find(" (");
    if (open != kNpos) {
      const string_view suffix = From(rest, open);
      if (suffix != " (remote IP ok)" && suffix != " (remote IP unchecked)" &&
          suffix != " (remote IP can't be verified)")
        return;
      address = Piece(rest, 0, open);
    }
    if (address.empty() || address.find(' ') != kNpos) return;
    out.kind = BinkdKind::kAddress;
    Address(address);
  }

  // "sending PATH as NAME (SIZE)": the name the file travels under decides
  // whether it is mail (netmail leaves as "*.out" but travels as "*.pkt").
  // PATH may hold blanks and " as ", so the line is cut from the right.
  void Announce(string_view rest) {
    if (rest.empty() || rest.back() != ')') return;
    const size_t open = LastOpening(rest);
    if (open == kNpos || !AllDigits(Piece(rest, open + 2, rest.size() - open - 3))) return;
    const string_view head = Piece(rest, 0, open);
    size_t as = head.size() < 4 ? kNpos : head.size() - 4;
    while (as != kNpos &&
           !(head[as] == ' ' && head[as + 1] == 'a' && head[as + 2] == 's' && head[as + 3] == ' '))
      as = as == 0 ? kNpos : as - 1;
    if (as == kNpos || as == 0 || as + 4 >= head.size()) return;
    out.kind = BinkdKind::kAnnounce;
    out.pathHash = SendPathHash(Piece(head, 0, as));
    out.mail = IsBinkdMailName(DecodedName(From(head, as + 4)));
  }

  // The figures cut at each ", ", for a text with a long run of digits.
  bool LongFigures(string_view inner, string_view& lineAddress) {
    const size_t first = CommaBlank(inner, 0);
    if (first == kNpos) return false;
    const size_t second = CommaBlank(inner, first + 2);
    if (second == kNpos || CommaBlank(inner, second + 2) != kNpos) return false;
    const string_view sizeText = Piece(inner, 0, first);
    string_view rate = Piece(inner, first + 2, second - first - 2);
    lineAddress = From(inner, second + 2);
    if (!AllDigits(sizeText) || lineAddress.empty() || !rate.ends_with(" CPS")) return false;
    rate.remove_suffix(4);
    if (!IsDecimal(rate)) return false;
    out.size = CountOf(sizeText);
    out.cps = RoundedValue(rate);
    return true;
  }

  // "sent: PATH (SIZE, CPS CPS, ADDR)" or "rcvd: NAME (...)".  A line cut by
  // binkd's line limit lacks its tail and is ignored.
  void Transfer(string_view rest, bool sent) {
    if (rest.empty() || rest.back() != ')') return;
    const size_t open = LastOpening(rest);
    if (open == kNpos || open == 0) return;
    const string_view nameField = Piece(rest, 0, open);
    const string_view inner = Piece(rest, open + 2, rest.size() - open - 3);
    string_view lineAddress;
    switch (UsualFigures(inner, out.size, out.cps, lineAddress)) {
      case Figures::kRead:
        break;
      case Figures::kNone:
        return;
      case Figures::kLong:
        if (!LongFigures(inner, lineAddress)) return;
        break;
    }
    out.kind = sent ? BinkdKind::kSent : BinkdKind::kReceived;
    Address(lineAddress);
    if (sent) {
      // A local path: its directory goes.
      out.pathHash = SendPathHash(nameField);
      const string_view name = BaseName(nameField);
      out.name = SpanOf(line, name);
      out.mail = IsBinkdMailName(name);
    } else {
      // A binkp name has no directory; a backslash in it starts an escape.
      out.name = SpanOf(line, nameField);
      out.escaped = HasBinkpEscape(nameField);
      out.mail = IsBinkdMailName(DecodedName(nameField));
    }
  }

  // "done (to ADDR, OK, S/R: F1/F2 (B1/B2 bytes))", "done (from ADDR, ...",
  // or "done (?, ..." for a caller that never gave an address.
  void SessionEnd(string_view rest) {
    BinkdDirection direction = BinkdDirection::kUnknown;
    if (Skip(rest, "to ")) {
      direction = BinkdDirection::kOutgoing;
    } else if (Skip(rest, "from ")) {
      direction = BinkdDirection::kIncoming;
    }
    const size_t comma = rest.find(", ");
    if (comma == kNpos || comma == 0) return;
    const string_view address = Piece(rest, 0, comma);
    if (direction == BinkdDirection::kUnknown && address != "?") return;
    rest.remove_prefix(comma + 2);
    const bool ok = Skip(rest, "OK");
    if (!ok && !Skip(rest, "failed")) return;
    if (!Skip(rest, ", S/R: ") || !SkipDigits(rest) || !Skip(rest, "/") || !SkipDigits(rest) ||
        !Skip(rest, " (") || !SkipDigits(rest) || !Skip(rest, "/") || !SkipDigits(rest) ||
        rest != " bytes))")
      return;
    out.kind = BinkdKind::kDone;
    out.direction = direction;
    out.ok = ok;
    Address(address);
  }

  void Failure(BinkdFailure failure, string_view text = {}) {
    out.kind = BinkdKind::kCallFailure;
    out.failure = failure;
    out.text = SpanOf(line, text);
  }

  // "process PID exited by signal N": the manager saw a child killed.
  void Killed(string_view rest) {
    const size_t end = rest.find(' ');
    if (end == kNpos || end > 19 || !AllDigits(rest.substr(0, end))) return;
    string_view signal = rest.substr(end);
    if (!Skip(signal, " exited by signal ") || !AllDigits(signal)) return;
    out.kind = BinkdKind::kKilled;
    out.killedPid = static_cast<uint64_t>(CountOf(rest.substr(0, end)));
  }

  // "getaddrinfo failed: TEXT (N)": the text without its number.
  void HostNotFound(string_view whole) {
    string_view text = whole;
    const size_t open = text.rfind(" (");
    if (open != kNpos && text.back() == ')') text = text.substr(0, open);
    Failure(BinkdFailure::kHostNotFound, text);
  }

  void SessionEvent(string_view m) {
    if (m.empty()) return;
    switch (m[0]) {
      case 'o':
        if (Skip(m, "outgoing session with ")) out.kind = BinkdKind::kOutgoing;
        return;
      case 'p':
        if (Skip(m, "process ")) Killed(m);
        return;
      case 'g':
        if (m.starts_with("getaddrinfo failed: ")) HostNotFound(m);
        return;
      case 'c':
        if (Skip(m, "call to ")) {
          out.kind = BinkdKind::kCallTo;
          Address(m);
        }
        return;
      case 'i':
        if (Skip(m, "incoming session with ")) out.kind = BinkdKind::kIncoming;
        return;
      case 's':
        if (Skip(m, "sent: ")) {
          Transfer(m, true);
        } else if (Skip(m, "sending ")) {
          Announce(m);
        } else if (Skip(m, "session with ")) {
          out.kind = BinkdKind::kSessionWith;
        }
        return;
      case 'a':
        if (Skip(m, "addr: ")) RemoteAddress(m);
        return;
      case 'r':
        if (Skip(m, "rcvd: ")) Transfer(m, false);
        return;
      case 'd':
        if (Skip(m, "done (")) SessionEnd(m);
        return;
      default:
        return;
    }
  }

  void ErrorEvent(string_view m) {
    if (Skip(m, "got M_BSY: ")) {
      out.kind = BinkdKind::kRemoteBusy;
    } else if (m == "too many servers" ||
               (m.starts_with("Secure AKA ") && m.ends_with(" busy, drop the session"))) {
      out.kind = BinkdKind::kOverload;
    } else if (m == "no AKAs in common domains or all AKAs are busy") {
      out.kind = BinkdKind::kAkasBusy;
    } else if (m.starts_with('`') && m.ends_with("': incorrect password")) {
      out.kind = BinkdKind::kPassword;
    } else if (Skip(m, "rerror: ")) {
      // The rest is the remote's text: only whether it names a password counts.
      if (ContainsPassword(m)) {
        out.kind = BinkdKind::kPassword;
      } else {
        Failure(BinkdFailure::kRemoteError);
      }
    } else if (m == "timeout!") {
      Failure(BinkdFailure::kTimeout);
    } else if (m.starts_with("connection to ")) {
      const size_t failed = m.find(" failed: ");
      if (failed != kNpos) Failure(BinkdFailure::kConnect, m.substr(failed + 9));
    } else if (Skip(m, "unable to connect: ")) {
      Failure(BinkdFailure::kConnect, m);
    } else if (m.ends_with(": unknown host")) {
      Failure(BinkdFailure::kHostNotFound, m.substr(m.size() - 12));
    } else if (m.starts_with("recv: ") || m.starts_with("send: ") || m.starts_with("read: ") ||
               m.starts_with("write: ")) {
      Failure(BinkdFailure::kConnectionLost);
    } else if (m.starts_with("called ") && m.ends_with(", but remote has no such AKA")) {
      Failure(BinkdFailure::kNoSuchAka);
    }
  }
};

}  // namespace

string_view BinkdNodeText(string_view address) {
  // Up to the domain or a blank, whichever comes first.
  const char* const end = FindEither(address.data(), address.data() + address.size(), '@', ' ');
  address = Piece(address, 0, static_cast<size_t>(end - address.data()));
  if (address.ends_with(".0")) address.remove_suffix(2);
  return address;
}

bool HasBinkpEscape(string_view name) {
  for (size_t at = name.find('\\'); at != kNpos; at = name.find('\\', at + 1))
    if (EscapeAt(name, at)) return true;
  return false;
}

void DecodeBinkpName(string_view name, std::string& out) {
  out.clear();
  for (size_t i = 0; i < name.size(); ++i) {
    if (EscapeAt(name, i)) {
      out.push_back(static_cast<char>(HexValue(name[i + 2]) * 16 + HexValue(name[i + 3])));
      i += 3;
    } else {
      out.push_back(name[i]);
    }
  }
}

bool IsBinkdMailName(string_view name) {
  if (IsMailFile(name)) return true;
  const size_t dot = name.rfind('.');
  if (dot == kNpos || name.size() - dot - 1 < 2) return false;
  return (name[dot + 1] | 0x20) == 'i' && (name[dot + 2] | 0x20) == 'u';
}

uint64_t SendPathHash(string_view path) {
  // Eight bytes at a time, each word mixed in by a multiply and a shift,
  // the length too: a path of a few dozen bytes costs a few multiplies.
  auto mix = [](uint64_t x) {
    x *= 0xBF58476D1CE4E5B9ull;
    return x ^ (x >> 31);
  };
  const char* p = path.data();
  const size_t n = path.size();
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    h = mix(h ^ word);
  }
  if (i < n) {
    uint64_t word = 0;
    std::memcpy(&word, p + i, n - i);
    h = mix(h ^ word);
  }
  return mix(h ^ (h >> 29));
}

void ParseBinkdEvent(string_view line, LineEvent& event) {
  BinkdLine b;
  event.event = ReadBinkdLine(line, b);
  if (!event.event) return;
  BinkdParts& out = event.binkd;
  out = BinkdParts{};
  out.mark = b.mark;
  out.pid = b.pid;
  Parse parse{line, out};
  string_view m = b.message;
  switch (b.mark) {
    case '+':
      parse.SessionEvent(m);
      return;
    case '?':
      parse.ErrorEvent(m);
      return;
    case '-':
      // binkd before 1.0 announces a transfer at this level.
      if (Skip(m, "sending ")) parse.Announce(m);
      return;
    default:
      return;
  }
}

}  // namespace tlvx
