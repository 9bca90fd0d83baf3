// The numeric value of a text as the log pass reads byte counts, rates,
// offsets and costs: the number at the start of the text after any blanks
// (sign, digits, decimal point, exponent), 0 when the text does not start
// with a number; and the rounding of such a value to an integer.
#pragma once

#include <cstdint>
#include <string_view>

namespace tlvx {

double NumericValue(std::string_view text);

/// Nearest integer, an exact half going to the even neighbour; values beyond
/// the 64-bit range are held at its ends, and a value that is no number is 0.
int64_t RoundToInteger(double value);

/// RoundToInteger(NumericValue(text)); a plain count (blanks, a sign and up
/// to 15 digits that end the number) is read without the double.
inline int64_t RoundedValue(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  const bool negative = i < n && text[i] == '-';
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  int64_t whole = 0;
  size_t j = i;
  while (j < n && j - i < 15 && text[j] >= '0' && text[j] <= '9')
    whole = whole * 10 + (text[j++] - '0');
  if (j == i || (j < n && ((text[j] >= '0' && text[j] <= '9') || text[j] == '.' || text[j] == 'E' ||
                           text[j] == 'e' || text[j] == 'D' || text[j] == 'd')))
    return RoundToInteger(NumericValue(text));
  return negative ? -whole : whole;
}

}  // namespace tlvx
