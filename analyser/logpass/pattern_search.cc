// A place is where "TAG " begins.  A pattern found from column 19 must begin
// at a place at column 19 or later and continue with its message; the
// messages are grouped by their first byte, so each place costs a table
// look-up and a comparison or two.  Nearly every line has exactly one place,
// at column 19: ScanLine takes that one directly and then only makes sure
// that no other place follows, with a search that checks the tag's first
// byte and the blank after the tag sixteen positions at a time, so that the
// tag's letters elsewhere ("C:\BINK\", "BBS") rarely stop it.  Only when a
// further place turns up are the places after it visited too: a line may
// hold the tag more than once, and a test asked later may need any of them.
// A pattern found anywhere may also begin before column 19; such an
// occurrence lies wholly within the first 17 + length bytes; the places
// there are looked at once, when first asked.  Patterns that do not begin
// with the tag and a blank (a table changed by hand) are searched for
// whole, so the answers never differ from searching each pattern.
#include "analyser/logpass/pattern_search.h"

#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <string>

#include "analyser/logpass/log_columns.h"

namespace tlvx {

namespace {

using Candidate = PatternTable::Candidate;
constexpr size_t kFrom = OffsetOf(kTagColumn);

bool TagAt(const PatternTable& t, const char* at) {
  if (t.tagSize == 4) {
    uint32_t word;
    memcpy(&word, at, 4);
    return word == t.tagWord;
  }
  return memcmp(at, t.tag.data(), t.tagSize) == 0;
}

// The next tag from `from` on (the tag is never empty here).
size_t FindTag(const PatternTable& t, std::string_view text, size_t from) {
  if (from > text.size()) return std::string_view::npos;
  const char* p = text.data() + from;
  const char* const end = text.data() + text.size();
  const size_t rest = t.tagSize - 1;
  while (static_cast<size_t>(end - p) > rest) {
    p = static_cast<const char*>(memchr(p, t.tagFirst, static_cast<size_t>(end - p) - rest));
    if (p == nullptr) return std::string_view::npos;
    if (TagAt(t, p)) return static_cast<size_t>(p - text.data());
    ++p;
  }
  return std::string_view::npos;
}

// The next place from `from` on.  Sixteen candidate starts at a time are
// compared with the tag's first byte and, tag-length bytes further on, with
// the blank; the last piece overlaps the one before instead of going byte
// by byte.  A hit is then confirmed in full.
size_t FindPlace(const PatternTable& t, std::string_view text, size_t from) {
  const size_t k = t.tagSize;
  if (from + k >= text.size()) return std::string_view::npos;
  const char* const base = text.data();
  // Starts beyond `last` leave no room for the tag and its blank.
  const char* const last = base + text.size() - k - 1;
  const char* p = base + from;
#if defined(__SSE2__)
  if (last - p >= 16) {
    const __m128i first = _mm_set1_epi8(t.tagFirst);
    const __m128i blank = _mm_set1_epi8(' ');
    while (p <= last) {
      const char* block = last - p >= 15 ? p : last - 15;
      const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
      const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k));
      unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, blank))));
      hits &= ~0u << (p - block);  // starts before p were looked at already
      for (; hits != 0; hits &= hits - 1) {
        const char* at = block + std::countr_zero(hits);
        if (TagAt(t, at)) return static_cast<size_t>(at - base);
      }
      p = block + 16;
    }
    return std::string_view::npos;
  }
#endif
  for (; p <= last; ++p)
    if (*p == t.tagFirst && p[k] == ' ' && TagAt(t, p)) return static_cast<size_t>(p - base);
  return std::string_view::npos;
}

// Whether any place begins from `from` on.  The usual answer is no, so the
// candidate lanes of every piece are gathered first and looked at once, with
// no branch per piece; a yes is confirmed by FindPlace.
bool AnyPlaceFrom(const PatternTable& t, std::string_view text, size_t from) {
  const size_t k = t.tagSize;
  if (from + k >= text.size()) return false;
#if defined(__SSE2__)
  const char* const base = text.data();
  const char* const last = base + text.size() - k - 1;
  const char* p = base + from;
  if (last - p >= 15) {
    const __m128i first = _mm_set1_epi8(t.tagFirst);
    const __m128i blank = _mm_set1_epi8(' ');
    unsigned any = 0;
    for (; last - p >= 15; p += 16) {
      const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
      any |= static_cast<unsigned>(_mm_movemask_epi8(
          _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, blank))));
    }
    if (p <= last) {
      // The last piece overlaps the one before; its earlier lanes repeat.
      const char* block = last - 15;
      const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
      const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k));
      any |= static_cast<unsigned>(_mm_movemask_epi8(
          _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, blank))));
    }
    if (any == 0) return false;
  }
#endif
  return FindPlace(t, text, from) != std::string_view::npos;
}

// memchr for the first byte, then the rest compared: on the short texts
// of log lines this beats the general substring searches.
size_t Find(std::string_view text, std::string_view what, size_t from) {
  if (from > text.size()) return std::string_view::npos;
  if (what.empty()) return from;
  const char* p = text.data() + from;
  const char* const end = text.data() + text.size();
  const size_t rest = what.size() - 1;
  while (static_cast<size_t>(end - p) > rest) {
    p = static_cast<const char*>(memchr(p, what[0], static_cast<size_t>(end - p) - rest));
    if (p == nullptr) return std::string_view::npos;
    if (memcmp(p + 1, what.data() + 1, rest) == 0) return static_cast<size_t>(p - text.data());
    ++p;
  }
  return std::string_view::npos;
}

// Up to eight bytes from `from` as a word, zeros past `room`; a fixed-size
// copy in the usual case, so that it is one load.
uint64_t LoadHead(const char* from, size_t room) {
  uint64_t word = 0;
  if (room >= 8) {
    memcpy(&word, from, 8);
  } else {
    // Byte by byte into their places (a copy of a varying size is a call).
    unsigned char bytes[8] = {};
    for (size_t i = 0; i < room; ++i) bytes[i] = static_cast<unsigned char>(from[i]);
    memcpy(&word, bytes, 8);
  }
  return word;
}

// The group of a message or of the text at a place, from its first word.  A
// text shorter than the key's bytes lands anywhere, but no candidate is
// that short, so none can match it.
inline unsigned GroupKey(const PatternTable& t, uint64_t head) {
  return static_cast<unsigned>(((head & t.keyMask) * t.keyMultiplier) >> 56);
}

// The multiplier that spreads `prefixes` over the groups with the fewest
// distinct prefixes sharing one; the first try keys by the first byte alone.
uint64_t ChooseKeyMultiplier(PatternTable& t, const std::array<uint64_t, kPatternCount>& prefixes,
                             int count) {
  static constexpr uint64_t kTries[] = {
      uint64_t{1} << 56,     0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
      0xFF51AFD7ED558CCDull, 0xC4CEB9FE1A85EC53ull, 0xD6E8FEB86659FD93ull, 0x27D4EB2F165667C5ull,
      0x94D049BB133111EBull, 0xBF58476D1CE4E5B9ull, 0x2545F4914F6CDD1Dull, 0x5851F42D4C957F2Dull};
  uint64_t best = kTries[0];
  int bestShared = count + 1;
  for (const uint64_t multiplier : kTries) {
    t.keyMultiplier = multiplier;
    int shared = 0;
    for (int i = 0; i < count; ++i)
      for (int j = 0; j < i; ++j)
        if (prefixes[i] != prefixes[j] && GroupKey(t, prefixes[i]) == GroupKey(t, prefixes[j])) {
          ++shared;
          break;
        }
    if (shared < bestShared) {
      best = multiplier;
      bestShared = shared;
      if (shared == 0) break;
    }
  }
  return best;
}

// The patterns whose message follows the tag and blank ending just before `at`.
[[gnu::always_inline]] inline uint32_t MatchesAt(const PatternTable& t, std::string_view line,
                                                 size_t at) {
  uint32_t found = t.emptyMessages;
  if (at >= line.size()) return found;
  const char* rest = line.data() + at;
  const size_t room = line.size() - at;
  const uint64_t head = LoadHead(rest, room);
  const unsigned key = GroupKey(t, head);
  const int count = t.groupCount[key];
  if (count == 0) return found;
  const uint64_t next = room > 8 ? LoadHead(rest + 8, room - 8) : 0;
  const Candidate* c = &t.candidates[t.groupStart[key]];
  for (const Candidate* const end = c + count; c != end; ++c) {
    if (((head & c->headMask) ^ c->headWord) | ((next & c->nextMask) ^ c->nextWord)) continue;
    if (c->size > room) continue;
    if (c->size <= 16 || memcmp(rest + 16, c->text + 16, c->size - 16) == 0) found |= c->bit;
  }
  return found;
}

// Whether the line, whose tag and blank stand at column 19, has any other
// place.  The starts of the first 32 bytes are gathered in one mask (column
// 19's lane then cleared), the rest sixteen at a time.
[[gnu::always_inline]] inline bool AnyOtherPlace(const PatternTable& t, std::string_view text) {
  const size_t k = t.tagSize;
  const char* const base = text.data();
  const char* const last = base + text.size() - k - 1;  // the last start with room
#if defined(__SSE2__)
  if (last - base >= 15) {
    const __m128i first = _mm_set1_epi8(t.tagFirst);
    const __m128i blank = _mm_set1_epi8(' ');
    auto lanes = [&](const char* block) {
      const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
      const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k));
      return static_cast<uint32_t>(_mm_movemask_epi8(
          _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, blank))));
    };
    constexpr uint32_t kOthers = ~(uint32_t{1} << kFrom);
    uint32_t any;
    if (last - base < 31) {
      // Two pieces, the second overlapping the first, cover every start.
      const char* block = last - 15;
      any = (lanes(base) | lanes(block) << (block - base)) & kOthers;
    } else {
      any = (lanes(base) | lanes(base + 16) << 16) & kOthers;
      const char* p = base + 32;
      for (; last - p >= 15; p += 16) any |= lanes(p);
      if (p <= last) {
        const char* block = last - 15;  // overlaps the piece before: its earlier lanes are done
        any |= lanes(block) >> (p - block);
      }
    }
    if (any == 0) return false;
  }
#endif
  for (const char* p = base; p <= last; ++p)
    if (p != base + kFrom && *p == t.tagFirst && p[k] == ' ' && TagAt(t, p)) return true;
  return false;
}

}  // namespace

void BuildPatternTable(PatternTable& t, std::string_view mailerTag,
                       const std::array<std::string, kPatternCount>& patterns) {
  t.tag.assign(mailerTag);
  t.text = patterns;
  t.tagSize = t.tag.size();
  t.tagFirst = t.tag.empty() ? '\0' : t.tag[0];
  t.tagWord = 0;
  if (t.tag.size() == 4) memcpy(&t.tagWord, t.tag.data(), 4);
  const std::string tagBlank = t.tag + " ";
  t.emptyMessages = t.wholePatterns = 0;
  t.groupCount.fill(0);
  std::array<std::string_view, kPatternCount> message;
  size_t keyBytes = 8;
  for (int p = 0; p < kPatternCount; ++p) {
    const std::string& text = t.text[p];
    if (t.tag.empty() || text.compare(0, tagBlank.size(), tagBlank) != 0) {
      t.wholePatterns |= 1u << p;
      continue;
    }
    message[p] = std::string_view(text).substr(tagBlank.size());
    if (message[p].empty()) {
      t.emptyMessages |= 1u << p;
    } else {
      keyBytes = std::min(keyBytes, message[p].size());
    }
  }
  t.keyMask = keyBytes == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * keyBytes)) - 1;
  // The candidates' patterns in order, and the key bytes of each.
  std::array<int, kPatternCount> pattern{};
  std::array<uint64_t, kPatternCount> prefixes{};
  int count = 0;
  for (int p = 0; p < kPatternCount; ++p) {
    if (((t.wholePatterns | t.emptyMessages) >> p) & 1u) continue;
    pattern[count] = p;
    prefixes[count++] = LoadHead(message[p].data(), keyBytes) & t.keyMask;
  }
  t.keyMultiplier = ChooseKeyMultiplier(t, prefixes, count);
  for (int i = 0; i < count; ++i) ++t.groupCount[GroupKey(t, prefixes[i])];
  // Each group's place in the table, then the candidates in pattern order.
  int next = 0;
  for (int b = 0; b < 256; ++b) {
    t.groupStart[b] = static_cast<uint8_t>(next);
    next += t.groupCount[b];
  }
  std::array<uint8_t, 256> filled{};
  for (int i = 0; i < count; ++i) {
    const int p = pattern[i];
    const std::string_view m = message[p];
    const unsigned key = GroupKey(t, prefixes[i]);
    Candidate& c = t.candidates[t.groupStart[key] + filled[key]++];
    const size_t n = m.size() < 8 ? m.size() : 8;
    c.headWord = LoadHead(m.data(), n);
    c.headMask = 0;
    memset(&c.headMask, 0xFF, n);
    const size_t more = m.size() < 16 ? m.size() - n : 8;
    c.nextWord = more > 0 ? LoadHead(m.data() + 8, more) : 0;
    c.nextMask = 0;
    memset(&c.nextMask, 0xFF, more);
    c.text = m.data();
    c.size = static_cast<uint32_t>(m.size());
    c.bit = 1u << p;
  }
}

bool ScanLine(const PatternTable& t, std::string_view line, uint32_t& out) {
  out = 0;
  uint32_t found = 0;
  if (t.tag.empty()) {
    if (line.size() < kFrom) return false;
  } else {
    const size_t k = t.tagSize;
    const bool tagAt19 = line.size() >= kFrom + k && TagAt(t, line.data() + kFrom);
    if (!tagAt19 && FindTag(t, line, kFrom) == std::string_view::npos) return false;
    size_t place = tagAt19 && line.size() > kFrom + k && line[kFrom + k] == ' '
                       ? kFrom
                       : FindPlace(t, line, kFrom);
    if (place != std::string_view::npos) {
      found = MatchesAt(t, line, place + k + 1);
      if (AnyPlaceFrom(t, line, place + 1)) {
        for (place = FindPlace(t, line, place + 1); place != std::string_view::npos;
             place = FindPlace(t, line, place + 1))
          found |= MatchesAt(t, line, place + k + 1);
      }
    }
  }
  for (uint32_t whole = t.wholePatterns; whole != 0; whole &= whole - 1) {
    const int p = std::countr_zero(whole);
    if (Find(line, t.text[p], kFrom) != std::string_view::npos) found |= 1u << p;
  }
  out = found;
  return true;
}

namespace {

// Every line that is not the usual one: the general scans.
[[gnu::noinline]] bool ScanEverywhereSlowly(const PatternTable& t, std::string_view line,
                                            uint32_t& found, uint32_t& anywhere) {
  if (!ScanLine(t, line, found)) {
    anywhere = 0;
    return false;
  }
  anywhere = FoundAnywhere(t, line, found);
  return true;
}

}  // namespace

bool ScanLineEverywhere(const PatternTable& t, std::string_view line, uint32_t& found,
                        uint32_t& anywhere) {
  const size_t k = t.tagSize;
  // The usual line: its tag at column 19 and a blank after it, no other
  // place in it, and patterns all made of tag, blank and message.
  if (k == 0 || line.size() < kFrom + k + 1 || !TagAt(t, line.data() + kFrom) ||
      line[kFrom + k] != ' ' || t.wholePatterns != 0 || AnyOtherPlace(t, line))
    return ScanEverywhereSlowly(t, line, found, anywhere);
  found = anywhere = MatchesAt(t, line, kFrom + k + 1);
  return true;
}

uint32_t FoundAnywhere(const PatternTable& t, std::string_view line, uint32_t found) {
  uint32_t all = found;
  if (!t.tag.empty())
    for (size_t place = FindPlace(t, line, 0); place < kFrom; place = FindPlace(t, line, place + 1))
      all |= MatchesAt(t, line, place + t.tagSize + 1) & ~t.wholePatterns;
  for (uint32_t whole = t.wholePatterns & ~all; whole != 0; whole &= whole - 1) {
    const int p = std::countr_zero(whole);
    if (Find(line, t.text[p], 0) != std::string_view::npos) all |= 1u << p;
  }
  return all;
}

}  // namespace tlvx
