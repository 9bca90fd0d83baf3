// Everything here reads the line and the tables only.  A payload is
// chosen in the order the checks run: the first pattern of the line that
// has parts of its own is the one the line most likely takes.
#include "analyser/logpass/mailer_parse.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analyser/logpass/byte_lanes.h"
#include "analyser/logpass/log_columns.h"
#include "analyser/logpass/numeric_value.h"
#include "common/utilities.h"

namespace tlvx {

namespace {

constexpr size_t kNpos = std::string_view::npos;
constexpr int64_t kLargestCount = int64_t{1} << 53;

constexpr uint32_t Bit(Pattern p) { return 1u << p; }

// Checks that end the line whenever they are reached: a line found to hold
// one of them never reaches the "End of" check, which searches the whole line.
constexpr uint32_t kAlwaysDone =
    Bit(kEnd) | Bit(kNuisanceCaller) | Bit(kProcessingNode) | Bit(kTooManyErrors) |
    Bit(kNoDialTone) | Bit(kNoCarrier) | Bit(kNoYoohoo) | Bit(kEndOfConnectionAttempt) |
    Bit(kPasswordError) | Bit(kConnect) | Bit(kSynchronizing) | Bit(kCps) | Bit(kNoSend);
constexpr uint32_t kSessionEnds = Bit(kEndOfWazoo) | Bit(kEndOfEmsi) | Bit(kEndOfFts0001);

// Text from a 1-based column to the end of the line; empty past the end.
std::string_view FromColumn(std::string_view line, size_t column) {
  if (column < 1 || column > line.size()) return {};
  return line.substr(column - 1);
}

std::string_view UpTo(std::string_view text, char stop) {
  const size_t at = text.find(stop);
  return at == kNpos ? text : text.substr(0, at);
}

// NextToken(position, line, " ") for the short words of a log line: a
// byte loop, which on words of a few bytes beats a call to memchr.
inline std::string_view Word(int& position, std::string_view text) {
  const size_t n = text.size();
  const size_t q = position > 1 ? static_cast<size_t>(position - 1) : 0;
  if (q >= n) {
    position = static_cast<int>(q);
    return {};
  }
  const char* const s = text.data();
  size_t i = q;
  while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\0')) ++i;
  if (i == n) {
    position = static_cast<int>(n);
    return text.substr(q);
  }
  // The word's end eight bytes at a time: the lowest byte that equals a
  // blank is flagged exactly by the zero-byte test.
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, s + i, 8);
    const uint64_t x = word ^ 0x2020202020202020ull;
    const uint64_t blanks = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
    if (blanks != 0) {
      i += static_cast<size_t>(std::countr_zero(blanks)) / 8;
      position = static_cast<int>(i) + 2;
      return text.substr(q, i - q);
    }
  }
  while (i < n && s[i] != ' ') ++i;
  if (i == n) {
    position = static_cast<int>(n) + 1;
    return text.substr(q);
  }
  position = static_cast<int>(i) + 2;
  return text.substr(q, i - q);
}

// Everything after the last occurrence of `mark`, or nothing when absent.
bool AfterLast(std::string_view line, char mark, std::string_view& rest) {
  const size_t at = line.rfind(mark);
  if (at == kNpos) return false;
  rest = line.substr(at + 1);
  return true;
}

// The blank-separated words of a "Session with" line from its date on, as
// the cost row takes them:
//   "14 Mar 18:50:02 BINK Session with 1:234/56 Time: 00:03:20 Cost: $0.35"
//    1  2   3        4    5       6    7        8     9        10    11
enum SessionWord {
  kSessionDay = 1,
  kSessionMonth = 2,
  kSessionTime = 3,
  kSessionNode = 7,
  kSessionDuration = 9,  // HH:MM:SS
  kSessionCost = 11,     // a dollar sign and the amount
  kSessionWords = 11,
};

// "Busy" or "No Answer" as the whole message after the tag and a blank.
ModemWord ModemWordOf(std::string_view tag, std::string_view line) {
  const size_t end = line.find_last_not_of(' ');
  // Both words end in "y" or "r": most lines are told apart by their last byte.
  if (end == kNpos || (line[end] != 'y' && line[end] != 'r')) return ModemWord::kNone;
  line = line.substr(0, end + 1);
  static constexpr std::pair<std::string_view, ModemWord> kWords[] = {
      {"Busy", ModemWord::kBusy}, {"No Answer", ModemWord::kNoAnswer}};
  for (const auto& [text, word] : kWords) {
    if (!line.ends_with(text) || line.size() < OffsetOf(kTagColumn) + tag.size() + 1 + text.size())
      continue;
    const std::string_view head = line.substr(0, line.size() - text.size() - 1);
    if (line[head.size()] == ' ' && head.ends_with(tag)) return word;
  }
  return ModemWord::kNone;
}

}  // namespace

int64_t CountValue(std::string_view text) {
  return std::clamp(RoundedValue(text), -kLargestCount, kLargestCount);
}

namespace {

// IsMailFile with the last "." at `dot` (or none).
bool IsMailExtension(std::string_view line, size_t dot) {
  if (dot == kNpos || dot + 3 > line.size()) return false;
  char a = line[dot + 1], b = line[dot + 2];
  if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
  if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
  // The days of the week's bundles, outbound packets, packets, and the
  // crash, hold and direct flavours' outbound ones.
  switch (static_cast<unsigned char>(a) << 8 | static_cast<unsigned char>(b)) {
    case 'M' << 8 | 'O':
    case 'T' << 8 | 'U':
    case 'W' << 8 | 'E':
    case 'T' << 8 | 'H':
    case 'F' << 8 | 'R':
    case 'S' << 8 | 'A':
    case 'S' << 8 | 'U':
    case 'O' << 8 | 'U':
    case 'P' << 8 | 'K':
    case 'C' << 8 | 'U':
    case 'H' << 8 | 'U':
    case 'D' << 8 | 'U':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool IsMailFile(std::string_view line) { return IsMailExtension(line, line.rfind('.')); }

SessionCostText CutSessionCost(const MailerTables& tables, std::string_view line) {
  std::string_view word[kSessionWords + 1];
  int position = kStampColumn;
  for (int i = 1; i <= kSessionWords; ++i) word[i] = Word(position, line);
  const std::string_view cost = word[kSessionCost];
  // While the node is unknown the line names it: the text after the
  // pattern and its blank, up to the next blank.
  const size_t column = ColumnAfterPattern(tables.patterns.text[kSessionWith].size());
  return {NumericValue(cost.empty() ? std::string_view() : cost.substr(1)),
          word[kSessionDay],
          word[kSessionMonth],
          word[kSessionTime],
          word[kSessionDuration],
          word[kSessionNode],
          UpTo(FromColumn(line, column), ' ')};
}

bool ParseSessionCost(const MailerTables& tables, std::string_view line, SessionCostParts& parts) {
  const SessionCostText text = CutSessionCost(tables, line);
  parts.cost = text.cost;
  bool fits = true;
  auto put = [&](ShortSpan& to, std::string_view piece) {
    const TextSpan span = SpanOf(line, piece);
    fits &= span.at + span.size <= UINT16_MAX;
    to = {static_cast<uint16_t>(span.at), static_cast<uint16_t>(span.size)};
  };
  put(parts.day, text.day);
  put(parts.month, text.month);
  put(parts.time, text.time);
  put(parts.duration, text.duration);
  put(parts.node, text.node);
  put(parts.namedNode, text.namedNode);
  return fits;
}

TextSpan ParseOutgoingNode(const MailerTables& tables, std::string_view line) {
  const size_t column = ColumnAfterPattern(tables.patterns.text[kProcessingNode].size());
  std::string_view node = UpTo(FromColumn(line, column), ' ');
  return SpanOf(line, UpTo(node, '@'));
}

int64_t ParseResumeOffset(std::string_view line) {
  const size_t blank = line.rfind(' ');
  return CountValue(blank == kNpos ? std::string_view() : line.substr(blank));
}

namespace {

// The usual CPS line, "CPS: <digits> (<digits> bytes)...", read in one walk
// with the same answer as the words; false for any other shape.
bool ParseUsualCps(std::string_view line, CpsParts& parts) {
  constexpr size_t kAt = OffsetOf(kMessageColumn);
  const char* const s = line.data();
  const char* const end = s + line.size();
  if (line.size() < kAt + 8 || std::memcmp(s + kAt, "CPS: ", 5) != 0) return false;
  const char* p = s + kAt + 5;
  uint64_t rate, bytes;
  const size_t rateDigits = LeadingDigits(p, end, rate);
  p += rateDigits;
  // The rate's word ends at a blank; the byte after that blank (the "(")
  // is stepped over, and the count's word ends at a blank or the line's end.
  if (rateDigits == 0 || rateDigits > 15 || end - p < 3 || *p != ' ') return false;
  p += 2;
  const size_t countDigits = LeadingDigits(p, end, bytes);
  p += countDigits;
  if (countDigits == 0 || countDigits > 15 || (p != end && *p != ' ')) return false;
  parts = {static_cast<int64_t>(rate), static_cast<int64_t>(bytes)};
  return true;
}

}  // namespace

CpsParts ParseCps(std::string_view line) {
  CpsParts usual;
  if (ParseUsualCps(line, usual)) return usual;
  // "CPS: <rate> (<bytes> bytes) ...", after the tag and its blank.
  int position = kMessageColumn;
  Word(position, line);  // "CPS:"
  const std::string_view rate = Word(position, line);
  position += 1;  // the "(" before the byte count
  const std::string_view count = Word(position, line);
  return {RoundedValue(rate), CountValue(count)};
}

TransferParts ParseTransfer(std::string_view line) {
  TransferParts parts{};
  // One walk finds the last "." and the last "\\" and asks each "." about
  // ".RSP" and ".req": sixteen bytes at a time, most lines having one "."
  // and a few "\\" among some fifty bytes.
  const char* const base = line.data();
  const size_t n = line.size();
  size_t lastDot = kNpos;
  size_t lastBackslash = kNpos;
  bool rsp = false;
  auto dotAt = [&](size_t at) {
    lastDot = at;
    if (at + 4 <= n) {
      rsp |= memcmp(base + at + 1, "RSP", 3) == 0;
      parts.req |= memcmp(base + at + 1, "req", 3) == 0;
    }
  };
  size_t at = 0;
#if defined(__SSE2__)
  if (n >= 16) {
    const __m128i dot = _mm_set1_epi8('.');
    const __m128i backslash = _mm_set1_epi8('\\');
    // The bytes from `from` on, the lanes below `seen` looked at before.
    auto block = [&](size_t from, unsigned seen) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + from));
      const unsigned keep = ~0u << seen;
      unsigned dots = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, dot))) & keep;
      const unsigned slashes =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, backslash))) & keep;
      for (; dots != 0; dots &= dots - 1) dotAt(from + static_cast<size_t>(std::countr_zero(dots)));
      if (slashes != 0) lastBackslash = from + 31 - static_cast<size_t>(std::countl_zero(slashes));
    };
    for (; at + 16 <= n; at += 16) block(at, 0);
    // The last piece overlaps the one before.
    if (at < n) block(n - 16, static_cast<unsigned>(at - (n - 16)));
    at = n;
  }
#endif
  for (; at < n; ++at) {
    if (base[at] == '.') {
      dotAt(at);
    } else if (base[at] == '\\') {
      lastBackslash = at;
    }
  }
  parts.mail = IsMailExtension(line, lastDot);
  if ((parts.hasBackslash = lastBackslash != kNpos))
    parts.afterBackslash = SpanOf(line, line.substr(lastBackslash + 1));
  std::string_view rest;
  if (rsp && AfterLast(line, ' ', rest)) {
    parts.hasRspBlank = true;
    parts.afterBlank = SpanOf(line, rest);
  }
  return parts;
}

void ParseMailerLine(const MailerTables& tables, std::string_view line, LineEvent& event) {
  MailerParts& m = event.mailer;
  uint32_t anywhere;
  event.event = ScanLineEverywhere(tables.patterns, line, m.found, anywhere);
  if (!event.event) return;
  const uint32_t found = m.found;
  m.modemWord = found == 0 ? ModemWordOf(tables.patterns.tag, line) : ModemWord::kNone;
  m.endAnywhere =
      (found & kSessionEnds) != 0 || ((found & kAlwaysDone) == 0 && (anywhere & kSessionEnds) != 0);
  m.parenCaller = false;
  m.callerNode = {0, 0};
  if (line.back() == ')') {
    const size_t open = line.rfind('(');
    if (open != kNpos) {
      m.parenCaller = true;
      std::string_view node = line.substr(open + 1);
      node.remove_suffix(1);
      m.callerNode = SpanOf(line, UpTo(node, '@'));
    }
  }
  if (found & Bit(kSessionWith)) {
    m.payload =
        ParseSessionCost(tables, line, m.cost) ? MailerPayload::kSessionCost : MailerPayload::kNone;
  } else if (found & Bit(kProcessingNode)) {
    m.payload = MailerPayload::kOutgoingCall;
    m.outgoingNode = ParseOutgoingNode(tables, line);
  } else if (found & Bit(kSynchronizing)) {
    m.payload = MailerPayload::kResumeOffset;
    m.resumeOffset = ParseResumeOffset(line);
  } else if (found & Bit(kCps)) {
    m.payload = MailerPayload::kCps;
    m.cps = ParseCps(line);
  } else if (found & (Bit(kSent) | Bit(kReceived))) {
    m.payload = MailerPayload::kTransfer;
    m.transfer = ParseTransfer(line);
  } else {
    m.payload = MailerPayload::kNone;
  }
}

}  // namespace tlvx
