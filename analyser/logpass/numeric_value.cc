// The scan accepts exactly the form [sign] digits [. digits] [E|D [sign]
// digits] (the digits before or after the point may be missing, not both)
// and hands that prefix to std::from_chars, which neither depends on the
// locale nor allocates.  Hexadecimal, "inf" and "nan" are not numbers here.
#include "analyser/logpass/numeric_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>

#include "common/ascii.h"

namespace tlvx {

namespace {

// A number from_chars could not hold: its decimal order of magnitude says
// whether it overflowed (to infinity) or underflowed (to zero).
double OutOfRange(std::string_view mantissa, bool exponentNegative, std::string_view exponent) {
  long order = -1;
  size_t point = mantissa.find('.');
  std::string_view whole = mantissa.substr(0, point);
  size_t firstNonZero = whole.find_first_not_of('0');
  if (firstNonZero != std::string_view::npos) {
    order = static_cast<long>(whole.size() - firstNonZero) - 1;
  } else if (point != std::string_view::npos) {
    std::string_view fraction = mantissa.substr(point + 1);
    size_t nonZero = fraction.find_first_not_of('0');
    order = nonZero == std::string_view::npos ? -1 : -static_cast<long>(nonZero) - 1;
  }
  long power = 0;
  for (char c : exponent) power = std::min(power * 10 + (c - '0'), 1000000L);
  order += exponentNegative ? -power : power;
  return order >= 0 ? HUGE_VAL : 0.0;
}

}  // namespace

double NumericValue(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const size_t start = i;
  // Most values are plain counts: digits that end the text or stand before
  // a byte that cannot continue a number.  Up to 18 digits fit a 64-bit
  // integer, whose conversion rounds as from_chars would.  A short decimal
  // (up to 15 digits in all): its digits as an integer divided by a power of
  // ten, both exact, is the nearest double to it, as from_chars gives it.
  {
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* const first = text.data() + i;
    const char* const end = text.data() + n;
    auto digit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
    // Whether the number ends at `p`: no digit and no exponent follows.
    auto ends = [&](const char* p) {
      return p == end || !(digit(*p) || *p == 'E' || *p == 'e' || *p == 'D' || *p == 'd');
    };
    const char* p = first;
    const char* const most = end - first > 18 ? first + 18 : end;
    uint64_t whole = 0;
    while (p != most && digit(*p)) whole = whole * 10 + static_cast<unsigned>(*p++ - '0');
    size_t digits = static_cast<size_t>(p - first);
    if (digits > 0 && ends(p) && (p == end || *p != '.')) {
      const double value = static_cast<double>(whole);
      return negative ? -value : value;
    }
    if (p != end && *p == '.' && digits <= 15) {
      const char* const decimals = ++p;
      const char* const limit =
          end - p > static_cast<ptrdiff_t>(16 - digits) ? p + (16 - digits) : end;
      while (p != limit && digit(*p)) whole = whole * 10 + static_cast<unsigned>(*p++ - '0');
      const size_t places = static_cast<size_t>(p - decimals);
      digits += places;
      if (digits > 0 && digits <= 15 && ends(p)) {
        const double value = static_cast<double>(whole) / kTens[places];
        return negative ? -value : value;
      }
    }
  }
  size_t digits = 0;
  while (i < n && IsDigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  const std::string_view mantissa = text.substr(start, i - start);
  std::string_view exponent;
  bool exponentNegative = false;
  bool letterD = false;
  if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    const size_t exponentStart = j;
    while (j < n && IsDigit(text[j])) ++j;
    if (j > exponentStart) {
      letterD = text[i] == 'D' || text[i] == 'd';
      exponentNegative = text[exponentStart - 1] == '-';
      exponent = text.substr(exponentStart, j - exponentStart);
      i = j;
    }
  }
  const std::string_view number = text.substr(start, i - start);
  double value = 0;
  std::from_chars_result result;
  if (letterD) {
    // from_chars knows only "e"; this form is rare enough to copy.
    std::string copy(number);
    copy[mantissa.size()] = 'e';
    result = std::from_chars(copy.data(), copy.data() + copy.size(), value);
  } else {
    result = std::from_chars(number.data(), number.data() + number.size(), value);
  }
  if (result.ec == std::errc::result_out_of_range)
    value = OutOfRange(mantissa, exponentNegative, exponent);
  return negative ? -value : value;
}

int64_t RoundToInteger(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::nearbyint(value);
  if (rounded >= 9223372036854775807.0) return INT64_MAX;
  if (rounded <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(rounded);
}

}  // namespace tlvx
