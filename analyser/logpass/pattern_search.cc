// A place is where "TAG " begins.  A pattern found from column 19 must begin
// at a place at column 19 or later and continue with its message; the
// messages are grouped by their first byte, so each place costs a table
// look-up and a comparison or two.  Nearly every line has exactly one place,
// at column 19: ScanLine takes that one directly and then only makes sure
// that no other place follows, with a search that tests the tag's first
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

#include <array>
#include <bit>
#include <string>

#include "analyser/logpass/log_columns.h"

namespace tlvx {

namespace pattern_search_detail {
thread_local uint32_t foundFrom19 = 0;
}

namespace {

using pattern_search_detail::foundFrom19;

constexpr size_t kFrom = OffsetOf(kTagColumn);

std::string tag;
std::string tagBlank;
size_t tagSize = 0;
char tagFirst = 0;
#if defined(__SSE2__)
__m128i tagFirstLanes;  // the tag's first byte in every lane
__m128i blankLanes;
#endif

// A message that may follow a place: its first (up to) eight bytes as a
// word with the mask of the bytes that count, so that most comparisons are
// one load and one test, and the rest for the longer ones.  The candidates
// are grouped by their first byte, and kept together in one small table.
struct Candidate {
  uint64_t headWord;
  uint64_t headMask;
  const char* text;  // the whole message
  uint32_t size;
  uint32_t bit;  // 1 << pattern
};
std::array<Candidate, kPatternCount> candidates;
std::array<uint8_t, 256> groupStart;
std::array<uint8_t, 256> groupCount;
uint32_t emptyMessages = 0;  // patterns that are tagBlank alone
uint32_t wholePatterns = 0;  // patterns searched for whole

// The current line is each thread's own: the log pass may scan lines on one
// thread and ask about them on another.  The tables above are only read
// during a pass.
thread_local std::string_view current;
thread_local bool headScanned = false;  // foundBefore19 holds for the current line
thread_local uint32_t foundBefore19 =
    0;                 // patterns (not searched whole) beginning before column 19
uint32_t tagWord = 0;  // the tag as a word, when it is four bytes long

bool TagAt(const char* at) {
  if (tagSize == 4) {
    uint32_t word;
    memcpy(&word, at, 4);
    return word == tagWord;
  }
  return memcmp(at, tag.data(), tagSize) == 0;
}

// The next tag from `from` on (the tag is never empty here).
size_t FindTag(std::string_view text, size_t from) {
  if (from > text.size()) return std::string_view::npos;
  const char* p = text.data() + from;
  const char* const end = text.data() + text.size();
  const size_t rest = tag.size() - 1;
  while (static_cast<size_t>(end - p) > rest) {
    p = static_cast<const char*>(memchr(p, tag[0], static_cast<size_t>(end - p) - rest));
    if (p == nullptr) return std::string_view::npos;
    if (TagAt(p)) return static_cast<size_t>(p - text.data());
    ++p;
  }
  return std::string_view::npos;
}

// The next place from `from` on.  Sixteen candidate starts at a time are
// compared with the tag's first byte and, tag-length bytes further on, with
// the blank; the last piece overlaps the one before instead of going byte
// by byte.  A hit is then confirmed in full.
size_t FindPlace(std::string_view text, size_t from) {
  const size_t k = tagSize;
  if (from + k >= text.size()) return std::string_view::npos;
  const char* const base = text.data();
  // Starts beyond `last` leave no room for the tag and its blank.
  const char* const last = base + text.size() - k - 1;
  const char* p = base + from;
#if defined(__SSE2__)
  if (last - p >= 16) {
    const __m128i first = tagFirstLanes;
    const __m128i blank = blankLanes;
    while (p <= last) {
      const char* block = last - p >= 15 ? p : last - 15;
      const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
      const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k));
      unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, blank))));
      hits &= ~0u << (p - block);  // starts before p were looked at already
      for (; hits != 0; hits &= hits - 1) {
        const char* at = block + std::countr_zero(hits);
        if (TagAt(at)) return static_cast<size_t>(at - base);
      }
      p = block + 16;
    }
    return std::string_view::npos;
  }
#endif
  for (; p <= last; ++p)
    if (*p == tagFirst && p[k] == ' ' && TagAt(p)) return static_cast<size_t>(p - base);
  return std::string_view::npos;
}

// Whether any place begins from `from` on.  The usual answer is no, so the
// candidate lanes of every piece are gathered first and looked at once, with
// no branch per piece; a yes is confirmed by FindPlace.
bool AnyPlaceFrom(std::string_view text, size_t from) {
  const size_t k = tagSize;
  if (from + k >= text.size()) return false;
#if defined(__SSE2__)
  const char* const base = text.data();
  const char* const last = base + text.size() - k - 1;
  const char* p = base + from;
  if (last - p >= 15) {
    unsigned any = 0;
    for (; last - p >= 15; p += 16) {
      const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
      any |= static_cast<unsigned>(_mm_movemask_epi8(
          _mm_and_si128(_mm_cmpeq_epi8(heads, tagFirstLanes), _mm_cmpeq_epi8(tails, blankLanes))));
    }
    if (p <= last) {
      // The last piece overlaps the one before; its earlier lanes repeat.
      const char* block = last - 15;
      const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
      const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k));
      any |= static_cast<unsigned>(_mm_movemask_epi8(
          _mm_and_si128(_mm_cmpeq_epi8(heads, tagFirstLanes), _mm_cmpeq_epi8(tails, blankLanes))));
    }
    if (any == 0) return false;
  }
#endif
  return FindPlace(text, from) != std::string_view::npos;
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
    memcpy(&word, from, room);
  }
  return word;
}

// The patterns whose message follows the tag and blank ending just before `at`.
uint32_t MatchesAt(size_t at) {
  uint32_t found = emptyMessages;
  if (at >= current.size()) return found;
  const char* rest = current.data() + at;
  const size_t room = current.size() - at;
  const unsigned char first = static_cast<unsigned char>(rest[0]);
  const int count = groupCount[first];
  if (count == 0) return found;
  const uint64_t head = LoadHead(rest, room);
  const Candidate* c = &candidates[groupStart[first]];
  for (const Candidate* const end = c + count; c != end; ++c) {
    if (c->size > room || (head & c->headMask) != c->headWord) continue;
    if (c->size <= 8 || memcmp(rest + 8, c->text + 8, c->size - 8) == 0) found |= c->bit;
  }
  return found;
}

}  // namespace

void PreparePatternSearch(std::string_view mailerTag) {
  tag.assign(mailerTag);
  tagSize = tag.size();
  tagFirst = tag.empty() ? '\0' : tag[0];
#if defined(__SSE2__)
  tagFirstLanes = _mm_set1_epi8(tagFirst);
  blankLanes = _mm_set1_epi8(' ');
#endif
  tagBlank = tag + " ";
  if (tag.size() == 4) memcpy(&tagWord, tag.data(), 4);
  emptyMessages = wholePatterns = 0;
  groupCount.fill(0);
  std::array<std::string_view, kPatternCount> message;
  for (int p = 0; p < kPatternCount; ++p) {
    const std::string& text = run.patterns.text[p];
    if (tag.empty() || text.compare(0, tagBlank.size(), tagBlank) != 0) {
      wholePatterns |= 1u << p;
      continue;
    }
    message[p] = std::string_view(text).substr(tagBlank.size());
    if (message[p].empty()) {
      emptyMessages |= 1u << p;
    } else {
      ++groupCount[static_cast<unsigned char>(message[p][0])];
    }
  }
  // Each group's place in the table, then the candidates in pattern order.
  int next = 0;
  for (int b = 0; b < 256; ++b) {
    groupStart[b] = static_cast<uint8_t>(next);
    next += groupCount[b];
  }
  std::array<uint8_t, 256> filled{};
  for (int p = 0; p < kPatternCount; ++p) {
    if (((wholePatterns | emptyMessages) >> p) & 1u) continue;
    const std::string_view m = message[p];
    const unsigned char first = static_cast<unsigned char>(m[0]);
    Candidate& c = candidates[groupStart[first] + filled[first]++];
    const size_t n = m.size() < 8 ? m.size() : 8;
    c.headWord = LoadHead(m.data(), n);
    c.headMask = 0;
    memset(&c.headMask, 0xFF, n);
    c.text = m.data();
    c.size = static_cast<uint32_t>(m.size());
    c.bit = 1u << p;
  }
}

bool ScanLine(std::string_view line) {
  current = line;
  foundFrom19 = 0;
  headScanned = false;
  uint32_t found = 0;  // gathered here, kept in the thread's own word at the end
  if (tag.empty()) {
    if (line.size() < kFrom) return false;
  } else {
    const size_t k = tagSize;
    const bool tagAt19 = line.size() >= kFrom + k && TagAt(line.data() + kFrom);
    if (!tagAt19 && FindTag(line, kFrom) == std::string_view::npos) return false;
    size_t place = tagAt19 && line.size() > kFrom + k && line[kFrom + k] == ' '
                       ? kFrom
                       : FindPlace(line, kFrom);
    if (place != std::string_view::npos) {
      found = MatchesAt(place + k + 1);
      if (AnyPlaceFrom(line, place + 1)) {
        for (place = FindPlace(line, place + 1); place != std::string_view::npos;
             place = FindPlace(line, place + 1))
          found |= MatchesAt(place + k + 1);
      }
    }
  }
  if (wholePatterns != 0) {
    for (int p = 0; p < kPatternCount; ++p)
      if ((wholePatterns >> p) & 1u &&
          Find(line, run.patterns.text[p], kFrom) != std::string_view::npos)
        found |= 1u << p;
  }
  foundFrom19 = found;
  return true;
}

uint32_t FoundPatterns() { return foundFrom19; }

void TakeScannedLine(std::string_view line, uint32_t found) {
  current = line;
  foundFrom19 = found;
  headScanned = false;
}

bool FoundAnywhere(Pattern p) {
  if (FoundFromColumn19(p)) return true;
  if ((wholePatterns >> p) & 1u)
    return Find(current, run.patterns.text[p], 0) != std::string_view::npos;
  if (!headScanned) {
    headScanned = true;
    foundBefore19 = 0;
    if (!tag.empty())
      for (size_t place = FindPlace(current, 0); place < kFrom;
           place = FindPlace(current, place + 1))
        foundBefore19 |= MatchesAt(place + tagSize + 1);
  }
  return (foundBefore19 >> p) & 1u;
}

}  // namespace tlvx
