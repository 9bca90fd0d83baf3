// The month must be one of the twelve English abbreviations: binkd never
// sets a locale, and the strict check keeps foreign text from passing as a
// binkd line.  A pid of more than 18 digits is no pid binkd writes.
//
// Every line of a binkd log is read here first, so the prefix is checked
// eight bytes at a time (byte_lanes.h).
#include "analyser/logpass/binkd_line.h"

#include <algorithm>
#include <bit>

#include "analyser/logpass/byte_lanes.h"
#include "analyser/logpass/log_columns.h"
#include "common/ascii.h"

namespace tlvx {

namespace {

constexpr size_t kShortestLine = 22;  // "+ 01 Jan 00:00:00 [1] "
constexpr size_t kLongestPid = 18;

// Columns 3-17 of `p` (0-based 2..16): "DD Mon HH:MM:SS", any letters as month.
bool StampShape(const char* p) {
  return IsDigit(p[2]) && IsDigit(p[3]) && p[4] == ' ' && IsLetter(p[5]) && IsLetter(p[6]) &&
         IsLetter(p[7]) && p[8] == ' ' && IsDigit(p[9]) && IsDigit(p[10]) && p[11] == ':' &&
         IsDigit(p[12]) && IsDigit(p[13]) && p[14] == ':' && IsDigit(p[15]) && IsDigit(p[16]);
}

// Columns 2-9 and 10-17: " DD Mon " and "HH:MM:SS".
constexpr char kDayAndMonth[9] = " 00 ... ";
constexpr char kTimeOfDay[9] = "00:00:00";

constexpr uint32_t Packed(const char* m) {
  return static_cast<uint32_t>(static_cast<unsigned char>(m[0])) |
         static_cast<uint32_t>(static_cast<unsigned char>(m[1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(m[2])) << 16;
}

bool EnglishMonth(const char* m) {
  switch (Packed(m)) {
    case Packed("Jan"):
    case Packed("Feb"):
    case Packed("Mar"):
    case Packed("Apr"):
    case Packed("May"):
    case Packed("Jun"):
    case Packed("Jul"):
    case Packed("Aug"):
    case Packed("Sep"):
    case Packed("Oct"):
    case Packed("Nov"):
    case Packed("Dec"):
      return true;
    default:
      return false;
  }
}

// How many of the word's bytes, from its first, are digits.  A carry out of
// a byte that is no digit can only spoil the bytes after it.
size_t DigitsAtFront(uint64_t word) {
  constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull;
  constexpr uint64_t kThrees = 0x3030303030303030ull;
  const uint64_t notDigit =
      ((word & kHigh) ^ kThrees) | (((word + 0x0606060606060606ull) & kHigh) ^ kThrees);
  return notDigit == 0 ? 8 : static_cast<size_t>(std::countr_zero(notDigit)) / 8;
}

// The value of eight digits, the first in the lowest byte; zero bytes
// before them (shifted in from below) count as leading zeros.  Pairs, then
// fours, then all eight are put together by one multiply each.
uint64_t EightDigitsValue(uint64_t word) {
  word = ((word & 0x0F0F0F0F0F0F0F0Full) * (10 * 256 + 1)) >> 8;
  word = ((word & 0x00FF00FF00FF00FFull) * (100 * 65536 + 1)) >> 16;
  return ((word & 0x0000FFFF0000FFFFull) * (10000 * (uint64_t{1} << 32) + 1)) >> 32;
}

bool IsMark(char c) { return c == '!' || c == '?' || c == '+' || c == '-' || c == ' '; }

}  // namespace

bool HasLogStamp(std::string_view line) {
  return line.size() >= OffsetOf(kStampColumn) + kStampWidth && StampShape(line.data());
}

bool ReadBinkdLine(std::string_view line, BinkdLine& out) {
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

}  // namespace tlvx
