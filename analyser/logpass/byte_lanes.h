// Testing the bytes of a fixed layout eight at a time: a word of a line's
// bytes is held against a pattern of what each place must hold.  For the
// stamps every line of a log carries, read on every line of a pass.
#pragma once

#include <bit>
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

}  // namespace tlvx
