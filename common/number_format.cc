// Number formatting.
//
// Every number is first turned into a plain decimal digit string with the
// position of its decimal point: integers exactly, reals through a
// 16-significant-digit expansion of the value widened to double.  All later
// rounding (7 significant digits for the default form, F decimals or the
// significant digits of the exponential overflow form for masks) works on
// that string, halves upwards, which is what makes 12.25 come out as 12.3 and
// the double nearest 1.005 as 1.01.  Everything happens in fixed stack
// buffers; the only allocation is the caller's string growing.
#include "common/number_format.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace tlvx {

namespace {

// Figures written in the "%" form since the last reset, on every thread;
// the fitting of a mask tries forms that nobody sees, and does not count.
std::atomic<int64_t> overflowedFigures{0};
thread_local bool fittingMask = false;

void NoteOverflow() {
  if (!fittingMask) overflowedFigures.fetch_add(1, std::memory_order_relaxed);
}

// The mask grown by integer positions until `value` comes out without the
// "%" form (at most kMostPositions of them).
template <typename T>
NumberMask Fit(NumberMask mask, T value) {
  constexpr int kMostPositions = 64;
  // No number of positions holds a value that is not finite.
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(value)) return mask;
  }
  fittingMask = true;
  std::string text;
  while (mask.integerPositions < kMostPositions) {
    text.clear();
    AppendMasked(text, mask, value);
    if (text.size() <= mask.prefix.size() || text[mask.prefix.size()] != '%') break;
    ++mask.integerPositions;
  }
  fittingMask = false;
  return mask;
}

// Digits of a magnitude: value = 0.d[0]d[1]...d[len-1] x 10^point, i.e.
// `point` digits stand before the decimal point (may be <= 0 or > len).
// A zero magnitude has len == 0.
struct Digits {
  char d[24];
  int len = 0;
  int point = 0;
};

Digits IntegerDigits(uint64_t magnitude) {
  Digits out;
  char rev[24];
  int n = 0;
  while (magnitude != 0) {
    rev[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  for (int i = 0; i < n; ++i) out.d[i] = rev[n - 1 - i];
  out.len = n;
  out.point = n;
  return out;
}

uint64_t Magnitude(int64_t value) {
  return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// The 16-significant-digit expansion of a finite, non-negative double.
Digits RealDigits(double magnitude) {
  Digits out;
  if (magnitude == 0) return out;
  char text[40];
  const size_t length = number_format_detail::ScientificText(magnitude, text);
  // "d.ddddddddddddddde+XX": 16 significant digits, rounded to nearest.
  out.d[0] = text[0];
  std::memcpy(out.d + 1, text + 2, 15);
  out.len = 16;
  const char* e = static_cast<const char*>(std::memchr(text, 'e', length));
  int exponent = 0;
  bool negative = false;
  if (e != nullptr) {
    const char* const end = text + length;
    ++e;
    if (e < end && (*e == '-' || *e == '+')) negative = *e++ == '-';
    while (e < end && *e >= '0' && *e <= '9') exponent = exponent * 10 + (*e++ - '0');
  }
  out.point = (negative ? -exponent : exponent) + 1;
  // Trailing zeros carry no information.
  while (out.len > 0 && out.d[out.len - 1] == '0') --out.len;
  return out;
}

// Rounds to at most `keep` significant digits, halves upwards; a carry out
// of the first digit adds a digit in front (9.99 -> 10.0).  Drops trailing
// zeros afterwards.
void RoundSignificant(Digits& v, int keep) {
  if (keep < 0) keep = 0;
  if (v.len > keep) {
    const bool up = v.d[keep] >= '5';
    v.len = keep;
    if (up) {
      int i = keep - 1;
      while (i >= 0 && v.d[i] == '9') v.d[i--] = '0';
      if (i >= 0) {
        ++v.d[i];
      } else {
        // All kept digits were nines (or none were kept): the value becomes
        // one unit of the next higher place.
        v.d[0] = '1';
        v.len = keep > 0 ? keep : 1;
        ++v.point;
      }
    }
  }
  while (v.len > 0 && v.d[v.len - 1] == '0') --v.len;
  if (v.len == 0) v.point = 0;
}

void AppendExponent(std::string& out, char letter, int exponent) {
  out += letter;
  out += exponent < 0 ? '-' : '+';
  const int mag = exponent < 0 ? -exponent : exponent;
  if (mag >= 100) out += static_cast<char>('0' + mag / 100);
  out += static_cast<char>('0' + mag / 10 % 10);
  out += static_cast<char>('0' + mag % 10);
}

// Default form of a real's digits: at most 7 significant, fixed notation
// when it is short enough, else d.ddddddE+XX.
void AppendDefaultReal(std::string& out, bool negative, Digits v) {
  out += negative ? '-' : ' ';
  RoundSignificant(v, 7);
  if (v.len == 0) {
    out += '0';
  } else {
    const int k = v.len;
    const int p = v.point;
    const int m = p - k;
    if (m >= -7 && m <= 7 && p <= 7) {
      if (p >= k) {
        out.append(v.d, k);
        out.append(p - k, '0');
      } else if (p > 0) {
        out.append(v.d, p);
        out += '.';
        out.append(v.d + p, k - p);
      } else {
        out += '.';
        out.append(-p, '0');
        out.append(v.d, k);
      }
    } else {
      out += v.d[0];
      if (k > 1) {
        out += '.';
        out.append(v.d + 1, k - 1);
      }
      AppendExponent(out, 'E', p - 1);
    }
  }
  out += ' ';
}

// Rounds to `decimals` places, halves upwards, keeping the digits in a
// fixed-point buffer: integer digits first, then exactly `decimals` more.
// Returns the number of integer digits; `fixed` receives them followed by
// the decimals.  Only called when the integer digits fit the buffer.
int RoundFixed(const Digits& v, int decimals, char* fixed) {
  const int intDigits = v.point > 0 ? v.point : 0;
  const int total = intDigits + decimals;
  // Digit j of the fixed buffer is digit (j - intDigits + point) of v.
  const int offset = v.point - intDigits;
  for (int j = 0; j < total; ++j) {
    const int src = j + offset;
    fixed[j] = src >= 0 && src < v.len ? v.d[src] : '0';
  }
  const int firstDropped = total + offset;
  const bool up = firstDropped >= 0 && firstDropped < v.len && v.d[firstDropped] >= '5';
  if (!up) return intDigits;
  int i = total - 1;
  while (i >= 0 && fixed[i] == '9') fixed[i--] = '0';
  if (i >= 0) {
    ++fixed[i];
    return intDigits;
  }
  // Only nines were kept (or nothing, as for 0.96 without decimals): the
  // carry adds an integer digit in front.
  std::memmove(fixed + 1, fixed, total);
  fixed[0] = '1';
  return intDigits + 1;
}

void AppendMaskedDigits(std::string& out, const NumberMask& m, bool negative, const Digits& v,
                        char letter) {
  const int I = m.integerPositions;
  const int F = m.hasPoint ? m.decimals : 0;
  out.append(m.prefix);

  // Integer digits before rounding; a carry can add one.
  int n = v.point > 0 ? v.point : 0;
  const auto textLength = [&](int digits) {
    return digits + (m.grouping && digits > 0 ? (digits - 1) / 3 : 0) + (negative ? 1 : 0);
  };

  char fixed[96];
  bool exponential = textLength(n) - I >= 5 || n + F + 1 > static_cast<int>(sizeof fixed);
  if (!exponential) {
    n = RoundFixed(v, F, fixed);
    // Integer digits of the rounded value, without leading zeros.
    int lead = 0;
    while (lead < n && fixed[lead] == '0') ++lead;
    const char* intText = fixed + lead;
    const char* decText = fixed + n;
    n -= lead;
    const int needed = textLength(n);
    exponential = needed - I >= 5;
    if (!exponential) {
      if (needed <= I) {
        if (n == 0 && needed < I) {
          out.append(I - needed - 1, ' ');
          if (negative) out += '-';
          out += '0';
        } else {
          out.append(I - needed, ' ');
          if (negative) out += '-';
        }
      } else {
        NoteOverflow();
        out += '%';
        if (negative) out += '-';
      }
      for (int j = 0; j < n; ++j) {
        if (m.grouping && j > 0 && (n - j) % 3 == 0) out += ',';
        out += intText[j];
      }
      if (m.hasPoint) {
        out += '.';
        out.append(decText, F);
      }
      return;
    }
  }

  // Far too wide: "%", sign position, I-1 digits, the decimals, exponent.
  NoteOverflow();
  out += '%';
  out += negative ? '-' : ' ';
  int significant = (I - 1) + F;
  if (significant < 1) significant = 1;
  Digits r = v;
  RoundSignificant(r, significant);
  // Exponent of the first digit as d.ddd x 10^e.
  const int firstExponent = r.len == 0 ? 0 : r.point - 1;
  const int before = I - 1 > 0 ? I - 1 : (F > 0 ? 0 : 1);
  for (int j = 0; j < before; ++j) out += j < r.len ? r.d[j] : '0';
  if (F > 0) {
    out += '.';
    for (int j = before; j < before + F; ++j) out += j < r.len ? r.d[j] : '0';
  }
  AppendExponent(out, letter, firstExponent - (before - 1));
}

// Values that no count or real of the program produces; written plainly so
// a fault elsewhere stays visible instead of crashing the formatter.
void AppendNonFinite(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
  } else {
    out += value < 0 ? "-Inf" : "Inf";
  }
}

// A figure in the fixed form: `whole` and the mask's decimals in
// `fraction`, rounded already; the digits straight into a small buffer and
// one append.  False leaves `out` alone for the general way (the
// exponential form, or a field too wide for the buffer).
bool AppendFixed(std::string& out, const NumberMask& m, bool negative, uint64_t whole,
                 uint64_t fraction) {
  char digits[20];
  int n = 0;
  while (whole != 0) {
    digits[19 - n++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  }
  const int I = m.integerPositions;
  const int F = m.hasPoint ? m.decimals : 0;
  const int needed = n + (m.grouping && n > 0 ? (n - 1) / 3 : 0) + (negative ? 1 : 0);
  if (needed - I >= 5 || I > 40 || F > 40) return false;
  char text[128];
  char* p = text;
  if (needed <= I) {
    const int blanks = n == 0 && needed < I ? I - needed - 1 : I - needed;
    std::memset(p, ' ', static_cast<size_t>(blanks));
    p += blanks;
    if (negative) *p++ = '-';
    if (n == 0 && needed < I) *p++ = '0';
  } else {
    NoteOverflow();
    *p++ = '%';
    if (negative) *p++ = '-';
  }
  const char* d = digits + 20 - n;
  for (int j = 0; j < n; ++j) {
    if (m.grouping && j > 0 && (n - j) % 3 == 0) *p++ = ',';
    *p++ = d[j];
  }
  if (m.hasPoint) {
    *p++ = '.';
    for (int j = F - 1; j >= 0; --j) {
      p[j] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    p += F;
  }
  out.append(m.prefix);
  out.append(text, static_cast<size_t>(p - text));
  return true;
}

// An integer has no fraction to round.
bool AppendMaskedInteger(std::string& out, const NumberMask& m, int64_t value) {
  return AppendFixed(out, m, value < 0, Magnitude(value), 0);
}

// A single real from 0 to below 10^6 through a mask of at most two
// decimals, rounded in double arithmetic.  A single real lies on a
// rounding half or farther from one than the 16-digit expansion and the
// scaled double can move it, so the scaled value rounds as the digit
// string does.  False for any other value or mask.
bool AppendMaskedSmallReal(std::string& out, const NumberMask& m, float value) {
  constexpr double kScale[] = {1, 10, 100};
  constexpr uint64_t kUnit[] = {1, 10, 100};
  const int F = m.hasPoint ? m.decimals : 0;
  if (!(value >= 0.0f && value < 1e6f) || F > 2) return false;
  const auto scaled =
      static_cast<uint64_t>(std::floor(static_cast<double>(value) * kScale[F] + 0.5));
  return AppendFixed(out, m, false, scaled / kUnit[F], scaled % kUnit[F]);
}

void AppendMaskedReal(std::string& out, const NumberMask& mask, double value, char letter) {
  if (!std::isfinite(value)) {
    NoteOverflow();
    out.append(mask.prefix);
    out += '%';
    AppendNonFinite(out, value);
    return;
  }
  AppendMaskedDigits(out, mask, value < 0, RealDigits(std::fabs(value)), letter);
}

}  // namespace

namespace number_format_detail {

void AppendMaskedRealDigits(std::string& out, const NumberMask& mask, float value) {
  AppendMaskedReal(out, mask, value, 'E');
}

// std::to_chars rounds the exact binary value to nearest, as printf does,
// and gives the same text without printf's locale and stream machinery.
size_t ScientificText(double magnitude, char* out) {
  const std::to_chars_result r =
      std::to_chars(out, out + 32, magnitude, std::chars_format::scientific, 15);
  return static_cast<size_t>(r.ptr - out);
}

}  // namespace number_format_detail

void AppendNumber(std::string& out, int64_t value) {
  char text[24];
  char* end = text + sizeof text;
  char* p = end;
  *--p = ' ';
  uint64_t magnitude = Magnitude(value);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  *--p = value < 0 ? '-' : ' ';
  out.append(p, end - p);
}

void AppendNumber(std::string& out, float value) {
  const double wide = value;
  if (!std::isfinite(wide)) {
    out += ' ';
    AppendNonFinite(out, wide);
    out += ' ';
    return;
  }
  AppendDefaultReal(out, wide < 0, RealDigits(std::fabs(wide)));
}

void AppendMasked(std::string& out, const NumberMask& mask, int64_t value) {
  if (AppendMaskedInteger(out, mask, value)) return;
  AppendMaskedDigits(out, mask, value < 0, IntegerDigits(Magnitude(value)), 'E');
}

void AppendMasked(std::string& out, const NumberMask& mask, float value) {
  if (AppendMaskedSmallReal(out, mask, value)) return;
  AppendMaskedReal(out, mask, value, 'E');
}

void AppendMasked(std::string& out, const NumberMask& mask, double value) {
  AppendMaskedReal(out, mask, value, 'D');
}

void AppendMasked(std::string& out, std::string_view mask, int64_t value) {
  AppendMasked(out, ParseNumberMask(mask), value);
}

void AppendMasked(std::string& out, std::string_view mask, float value) {
  AppendMasked(out, ParseNumberMask(mask), value);
}

void AppendMasked(std::string& out, std::string_view mask, double value) {
  AppendMasked(out, ParseNumberMask(mask), value);
}

std::string FormatNumber(int64_t value) {
  std::string s;
  AppendNumber(s, value);
  return s;
}

std::string FormatNumber(float value) {
  std::string s;
  AppendNumber(s, value);
  return s;
}

std::string FormatMasked(std::string_view mask, int64_t value) {
  std::string s;
  AppendMasked(s, mask, value);
  return s;
}

std::string FormatMasked(std::string_view mask, float value) {
  std::string s;
  AppendMasked(s, mask, value);
  return s;
}

std::string FormatMasked(std::string_view mask, double value) {
  std::string s;
  AppendMasked(s, mask, value);
  return s;
}

// An integer's text is as long whatever the mask: the digits, the commas
// of grouping and the sign; the mask holds it without the "%" form from
// that many positions on.
NumberMask FittingMask(const NumberMask& mask, int64_t value) {
  constexpr int kMostPositions = 64;
  // Masks far wider than the report's go the long way.
  if (mask.integerPositions > 40 || mask.decimals > 40) return Fit(mask, value);
  int digits = 0;
  for (uint64_t magnitude = Magnitude(value); magnitude != 0; magnitude /= 10) ++digits;
  const int needed = digits + (mask.grouping && digits > 0 ? (digits - 1) / 3 : 0) + (value < 0);
  NumberMask fitting = mask;
  if (needed > fitting.integerPositions && fitting.integerPositions < kMostPositions)
    fitting.integerPositions = std::min(needed, kMostPositions);
  return fitting;
}

namespace {

// True when a real certainly fits `mask` as it is: no grouping, and its
// magnitude at most 10^d - 1 for the d digit positions the mask leaves
// after the sign, which rounding to the decimals cannot carry past.
bool PlainlyFits(const NumberMask& mask, double value) {
  constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  const int digits = mask.integerPositions - (value < 0 ? 1 : 0);
  if (mask.grouping || digits < 1 || digits >= static_cast<int>(std::size(kPowers))) return false;
  return std::fabs(value) <= kPowers[digits] - 1;  // false for NaN
}

}  // namespace

NumberMask FittingMask(const NumberMask& mask, float value) {
  return PlainlyFits(mask, value) ? mask : Fit(mask, value);
}
NumberMask FittingMask(const NumberMask& mask, double value) {
  return PlainlyFits(mask, value) ? mask : Fit(mask, value);
}

int64_t OverflowedFigures() { return overflowedFigures.load(std::memory_order_relaxed); }
void ResetOverflowedFigures() { overflowedFigures.store(0, std::memory_order_relaxed); }

}  // namespace tlvx
