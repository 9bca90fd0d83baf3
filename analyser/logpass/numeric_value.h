// The numeric value of a text as the log pass reads byte counts, rates,
// offsets and costs: the number at the start of the text after any blanks
// (sign, digits, decimal point, exponent), 0 when the text does not start
// with a number; and the rounding of such a value to an integer.
#pragma once

#include <cstdint>
#include <string_view>

#include "analyser/logpass/byte_lanes.h"

namespace tlvx {

double NumericValue(std::string_view text);

/// Nearest integer, an exact half going to the even neighbour; values beyond
/// the 64-bit range are held at its ends, and a value that is no number is 0.
int64_t RoundToInteger(double value);

/// RoundToInteger(NumericValue(text)); a plain count or a short decimal
/// (blanks, a sign, up to 15 digits in all with or without a point, that
/// end the number) is read without the double.  Of such a decimal the
/// nearest double lies on the same side of the half way between two
/// integers as the decimal itself (its distance from the half is at least
/// a unit of its last place, more than half a step of a double there, as
/// 10^15 < 2^52), and a half is held exactly: so the decimal's own digits
/// tell the rounding, an exact half going to the even neighbour.
/// The rounding of whole.fraction (`places` digits after the point, up to
/// 15 digits in all), as RoundedValue gives it.
inline int64_t RoundedDecimal(uint64_t whole, uint64_t fraction, size_t places) {
  if (places > 0) {
    const uint64_t half = 5 * kTenPowers[places - 1];
    whole += fraction > half || (fraction == half && (whole & 1) != 0);
  }
  return static_cast<int64_t>(whole);
}

inline int64_t RoundedValue(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && *p == ' ') ++p;
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '+' || *p == '-')) ++p;
  uint64_t whole;
  const size_t digits = LeadingDigits(p, end, whole);
  p += digits;
  size_t places = 0;
  uint64_t fraction = 0;
  if (digits < 16 && p != end && *p == '.') {
    places = LeadingDigits(p + 1, end, fraction);
    p += 1 + places;
  }
  // Whether the number ends here: no digit and no exponent follows.
  const bool ends = p == end || !(static_cast<unsigned char>(*p - '0') < 10 || *p == 'E' ||
                                  *p == 'e' || *p == 'D' || *p == 'd');
  if (digits + places == 0 || digits + places > 15 || !ends)
    return RoundToInteger(NumericValue(text));
  const int64_t value = RoundedDecimal(whole, fraction, places);
  return negative ? -value : value;
}

}  // namespace tlvx
