// The layout of a binkd log line: a mark and a blank, the stamp
// "DD Mon HH:MM:SS" in columns 3-17, a blank, "[pid]" from column 19, a
// blank and the message.  Lines of any other shape are no binkd lines.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analyser/logpass/byte_lanes.h"
#include "analyser/logpass/log_columns.h"
#include "common/ascii.h"

namespace tlvx {

struct BinkdLine {
  char mark = ' ';             // '!', '?', '+', '-' or a blank: the level of the message
  std::string_view stamp;      // columns 3-17
  std::string_view timeOfDay;  // columns 10-17
  uint64_t pid = 0;            // the process (or thread) that wrote the line
  std::string_view message;    // everything after "] "
};

namespace binkd_line_detail {

inline constexpr size_t kShortestLine = 22;  // "+ 01 Jan 00:00:00 [1] "
inline constexpr size_t kLongestPid = 18;

// Columns 2-9 and 10-17: " DD Mon " and "HH:MM:SS".
inline constexpr char kDayAndMonth[9] = " 00 ... ";
inline constexpr char kTimeOfDay[9] = "00:00:00";

constexpr uint32_t Packed(const char* m) {
  return static_cast<uint32_t>(static_cast<unsigned char>(m[0])) |
         static_cast<uint32_t>(static_cast<unsigned char>(m[1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(m[2])) << 16;
}

// The twelve months' three letters told apart by one multiply: each falls
// on a place of its own among sixteen, which holds it (the others nothing).
inline constexpr uint32_t kMonthSpread = 0x67E4;
constexpr uint32_t MonthPlace(uint32_t packed) { return (packed * kMonthSpread) >> 28; }
inline constexpr auto kMonthAtPlace = [] {
  std::array<uint32_t, 16> places{};
  for (const char* m :
       {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"})
    places[MonthPlace(Packed(m))] = Packed(m);
  return places;
}();
static_assert(std::count_if(kMonthAtPlace.begin(), kMonthAtPlace.end(),
                            [](uint32_t m) { return m != 0; }) == 12,
              "each month on a place of its own");

inline bool EnglishMonth(const char* m) {
  const uint32_t packed = Packed(m);
  return kMonthAtPlace[MonthPlace(packed)] == packed;
}

inline bool IsMark(char c) { return c == '!' || c == '?' || c == '+' || c == '-' || c == ' '; }

}  // namespace binkd_line_detail

/// True when `line` has the binkd layout; its parts are then in `out`.
/// Every line of a binkd log is read here first, so it is inline and its
/// prefix is checked eight bytes at a time (byte_lanes.h).  The month must
/// be one of the twelve English abbreviations: binkd never sets a locale,
/// and the strict check keeps foreign text from passing as a binkd line.
/// A pid of more than 18 digits is no pid binkd writes.
inline bool ReadBinkdLine(std::string_view line, BinkdLine& out) {
  using namespace binkd_line_detail;
  if (line.size() < kShortestLine) return false;
  const char* p = line.data();
  constexpr size_t open = OffsetOf(kTagColumn);  // the "[" of the pid, where others have a tag
  if (!IsMark(p[0]) || !LanesMatch<kDayAndMonth>(LaneWord(p + 1)) ||
      !LanesMatch<kTimeOfDay>(LaneWord(p + OffsetOf(kTimeColumn))) || p[open - 1] != ' ' ||
      p[open] != '[' || !EnglishMonth(p + 5))
    return false;
  const char* const digits = p + open + 1;
  const char* const end = p + line.size();
  const char* q = digits;
  uint64_t pid = 0;
  if (end - digits >= 8) {
    // Most pids have at most eight digits: found and read in one word.
    const uint64_t word = LaneWord(digits);
    const size_t count = DigitsAtFront(word);
    if (count == 0) return false;
    if (count < 8) {
      pid = EightDigitsValue(word << (8 * (8 - count)));
      q += count;
    }
  }
  if (q == digits) {
    const char* const digitsEnd = digits + std::min<size_t>(end - digits, kLongestPid);
    while (q < digitsEnd && IsDigit(*q)) pid = pid * 10 + static_cast<uint64_t>(*q++ - '0');
  }
  if (q == digits || end - q < 2 || q[0] != ']' || q[1] != ' ') return false;
  // Every piece lies within the line checked above: no range test again.
  out.mark = p[0];
  out.stamp = std::string_view(p + OffsetOf(kStampColumn), kStampWidth);
  out.timeOfDay = std::string_view(p + OffsetOf(kTimeColumn), kTimeWidth);
  out.pid = pid;
  out.message = std::string_view(q + 2, static_cast<size_t>(end - q - 2));
  return true;
}

/// True when columns 3-17 hold a stamp of the shape "DD Mon HH:MM:SS" (any
/// three letters as the month), as every mailer log this program reads has.
bool HasLogStamp(std::string_view line);

}  // namespace tlvx
