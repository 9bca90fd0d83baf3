// Number formatting: the default form of integers and single reals, and the
// numeric masks ("###", "###,###,###", "$###.##", ...) of the report layouts.
// Appending variants write into a caller's buffer so the hot paths allocate
// nothing per number.  A mask is taken apart once into a NumberMask; the
// masks of the report rows are such constants, and the forms that take a
// mask text parse it on each call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tlvx {

/// A numeric mask taken apart: literal prefix, integer positions (the "#"
/// and "," before the point), grouping, decimal places.
struct NumberMask {
  std::string_view prefix;
  int integerPositions = 0;
  bool grouping = false;
  bool hasPoint = false;
  int decimals = 0;
};

/// Parses a mask text: literal prefix, "#" and "," positions, optionally "."
/// and "#" decimals; characters after the field are ignored.  The prefix
/// is a view into `text`.
constexpr NumberMask ParseNumberMask(std::string_view text) {
  NumberMask m;
  size_t i = 0;
  while (i < text.size() && text[i] != '#' && text[i] != ',' && text[i] != '.') ++i;
  m.prefix = text.substr(0, i);
  for (; i < text.size() && (text[i] == '#' || text[i] == ','); ++i) {
    ++m.integerPositions;
    if (text[i] == ',') m.grouping = true;
  }
  if (i < text.size() && text[i] == '.') {
    m.hasPoint = true;
    for (++i; i < text.size() && text[i] == '#'; ++i) ++m.decimals;
  }
  return m;
}

/// The masks of the report layouts.
inline constexpr NumberMask kMaskThree = ParseNumberMask("###");
inline constexpr NumberMask kMaskFour = ParseNumberMask("####");
inline constexpr NumberMask kMaskBytes = ParseNumberMask("###,###,###");
inline constexpr NumberMask kMaskTenths = ParseNumberMask("###.#");
inline constexpr NumberMask kMaskWideTenths = ParseNumberMask("####.#");

/// Appends the default form of an integer: sign position, digits, one blank.
void AppendNumber(std::string& out, int64_t value);
/// Appends the default form of a single real (7 significant digits).
void AppendNumber(std::string& out, float value);

/// Appends `value` through `mask`; integers, single reals (exponent letter E)
/// and double reals (exponent letter D).
void AppendMasked(std::string& out, std::string_view mask, int64_t value);
void AppendMasked(std::string& out, std::string_view mask, float value);
void AppendMasked(std::string& out, std::string_view mask, double value);
/// The same through a mask parsed before.
void AppendMasked(std::string& out, const NumberMask& mask, int64_t value);
void AppendMasked(std::string& out, const NumberMask& mask, float value);
void AppendMasked(std::string& out, const NumberMask& mask, double value);

/// Convenience forms returning a fresh string.
std::string FormatNumber(int64_t value);
std::string FormatNumber(float value);
std::string FormatMasked(std::string_view mask, int64_t value);
std::string FormatMasked(std::string_view mask, float value);
std::string FormatMasked(std::string_view mask, double value);

// Overloads so that plain int arguments pick the integer form, not float.
inline void AppendNumber(std::string& out, int value) { AppendNumber(out, int64_t{value}); }
inline std::string FormatNumber(int value) { return FormatNumber(int64_t{value}); }
inline void AppendMasked(std::string& out, std::string_view mask, int value) {
  AppendMasked(out, mask, int64_t{value});
}
inline void AppendMasked(std::string& out, const NumberMask& mask, int value) {
  AppendMasked(out, mask, int64_t{value});
}
inline std::string FormatMasked(std::string_view mask, int value) {
  return FormatMasked(mask, int64_t{value});
}

/// `mask` with as many more integer positions as `value` needs to come
/// out without the "%" form (a value that is not finite never does: the
/// mask stays as it is).
NumberMask FittingMask(const NumberMask& mask, int64_t value);
NumberMask FittingMask(const NumberMask& mask, float value);
NumberMask FittingMask(const NumberMask& mask, double value);
/// How many integer positions `value` needs beyond those of `mask`.
template <typename T>
int ExtraPositions(const NumberMask& mask, T value) {
  return FittingMask(mask, value).integerPositions - mask.integerPositions;
}
/// `mask` with `extra` more integer positions.
constexpr NumberMask Widened(NumberMask mask, int extra) {
  mask.integerPositions += extra;
  return mask;
}

/// Figures written in the "%" form (on any thread) since the last reset.
int64_t OverflowedFigures();
void ResetOverflowedFigures();

namespace number_format_detail {
/// The text "%.15e" gives for a finite, non-negative double (16 significant
/// digits, "d.ddddddddddddddde+XX"), written to `out` (room for 32 bytes);
/// returns its length.  Exposed so that tests can hold it against printf.
size_t ScientificText(double magnitude, char* out);
/// A single real through `mask` by its 16-digit expansion alone, without
/// the shortcut AppendMasked takes for small values; for the tests that
/// hold the two equal.
void AppendMaskedRealDigits(std::string& out, const NumberMask& mask, float value);
}  // namespace number_format_detail

}  // namespace tlvx
