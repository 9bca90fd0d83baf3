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

}  // namespace tlvx
