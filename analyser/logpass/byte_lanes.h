// Testing the bytes of a fixed layout eight at a time: a word of a line's
// bytes is held against a pattern of what each place must hold.  For the
// stamps every line of a log carries, read on every line of a pass.  And
// the digits of a number found and read a word at a time: log figures are
// a few digits long, and a byte loop costs several steps a digit.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tlvx {

/// Eight bytes from `p`, the first in the lowest place.
inline uint64_t LaneWord(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

/// A word of `byte` in the places of `pattern` that hold `which`.
constexpr uint64_t Lanes(const char (&pattern)[9], char which, unsigned char byte) {
  uint64_t word = 0;
  for (int i = 0; i < 8; ++i)
    if (pattern[i] == which) word |= uint64_t{byte} << (8 * i);
  return word;
}

/// Whether `word` matches `pattern`: "0" a digit, " " and ":" themselves,
/// "." any byte.
template <const char (&pattern)[9]>
bool LanesMatch(uint64_t word) {
  constexpr uint64_t digitHigh = Lanes(pattern, '0', 0xF0);
  constexpr uint64_t digitLow = Lanes(pattern, '0', 0x0F);
  constexpr uint64_t exact = Lanes(pattern, ' ', 0xFF) | Lanes(pattern, ':', 0xFF);
  constexpr uint64_t expected = Lanes(pattern, ' ', ' ') | Lanes(pattern, ':', ':');
  // A digit is 0x30-0x39: its high half 3, its low half at most 9 (so that
  // adding 6 carries nothing into the high half).
  const bool digits = (word & digitHigh) == Lanes(pattern, '0', 0x30) &&
                      (((word & digitLow) + Lanes(pattern, '0', 0x06)) & digitHigh) == 0;
  return digits && (word & exact) == expected;
}

/// How many of the word's bytes, from its first, are digits.  A carry out
/// of a byte that is no digit can only spoil the bytes after it.
inline size_t DigitsAtFront(uint64_t word) {
  constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull;
  constexpr uint64_t kThrees = 0x3030303030303030ull;
  const uint64_t notDigit =
      ((word & kHigh) ^ kThrees) | (((word + 0x0606060606060606ull) & kHigh) ^ kThrees);
  return notDigit == 0 ? 8 : static_cast<size_t>(std::countr_zero(notDigit)) / 8;
}

/// The value of eight digits, the first in the lowest byte; zero bytes
/// before them (shifted in from below) count as leading zeros.  Pairs,
/// then fours, then all eight are put together by one multiply each.
inline uint64_t EightDigitsValue(uint64_t word) {
  word = ((word & 0x0F0F0F0F0F0F0F0Full) * (10 * 256 + 1)) >> 8;
  word = ((word & 0x00FF00FF00FF00FFull) * (100 * 65536 + 1)) >> 16;
  return ((word & 0x0000FFFF0000FFFFull) * (10000 * (uint64_t{1} << 32) + 1)) >> 32;
}

/// 10^0 to 10^16.
inline constexpr std::array<uint64_t, 17> kTenPowers = [] {
  std::array<uint64_t, 17> powers{};
  uint64_t power = 1;
  for (uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

/// The digits at the front of the bytes from `p` to `end`: their count, up
/// to 16 (16: sixteen or more), and in `value` the value of those counted.
/// Reads a word at a time while eight bytes are left, so never past `end`.
inline size_t LeadingDigits(const char* p, const char* end, uint64_t& value) {
  uint64_t v = 0;
  size_t n = 0;
  for (int words = 0; words < 2 && end - p >= 8; ++words) {
    const uint64_t word = LaneWord(p);
    const size_t count = DigitsAtFront(word);
    if (count == 0) break;
    v = v * kTenPowers[count] + EightDigitsValue(word << (8 * (8 - count)));
    n += count;
    if (count < 8) {
      value = v;
      return n;
    }
    p += 8;
  }
  for (; n < 16 && p != end && static_cast<unsigned char>(*p - '0') < 10; ++p, ++n)
    v = v * 10 + static_cast<uint64_t>(*p - '0');
  value = v;
  return n;
}

/// The places of `word` that hold `byte`, each flagged by its high bit;
/// exact in every place (no borrow runs from one place into the next).
inline uint64_t BytesEqual(uint64_t word, char byte) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t x = word ^ (0x0101010101010101ull * static_cast<unsigned char>(byte));
  return ~(((x & kLow7) + kLow7) | x) & ~kLow7;
}

/// The first place from `p` on, before `end`, that holds `a` or `b`
/// (`end` when none does), eight places at a time.
inline const char* FindEither(const char* p, const char* end, char a, char b) {
  for (; end - p >= 8; p += 8) {
    const uint64_t word = LaneWord(p);
    const uint64_t hits = BytesEqual(word, a) | BytesEqual(word, b);
    if (hits != 0) return p + std::countr_zero(hits) / 8;
  }
  for (; p != end; ++p)
    if (*p == a || *p == b) return p;
  return end;
}

/// The last place before `end`, from `begin` on, that holds `a` or `b`
/// (nullptr when none does), eight places at a time.
inline const char* FindLastEither(const char* begin, const char* end, char a, char b) {
  for (; end - begin >= 8; end -= 8) {
    const uint64_t word = LaneWord(end - 8);
    const uint64_t hits = BytesEqual(word, a) | BytesEqual(word, b);
    if (hits != 0) return end - 8 + (63 - std::countl_zero(hits)) / 8;
  }
  while (end != begin)
    if (*--end == a || *end == b) return end;
  return nullptr;
}

}  // namespace tlvx
