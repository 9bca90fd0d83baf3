// Number formatting: the default form of integers and single reals, and the
// numeric masks ("###", "###,###,###", "$###.##", ...) of the report layouts.
// Appending variants write into a caller's buffer so the hot paths allocate
// nothing per number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tlvx {

/// Appends the default form of an integer: sign position, digits, one blank.
void AppendNumber(std::string& out, int64_t value);
/// Appends the default form of a single real (7 significant digits).
void AppendNumber(std::string& out, float value);

/// Appends `value` through `mask`; integers, single reals (exponent letter E)
/// and double reals (exponent letter D).
void AppendMasked(std::string& out, std::string_view mask, int64_t value);
void AppendMasked(std::string& out, std::string_view mask, float value);
void AppendMasked(std::string& out, std::string_view mask, double value);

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
inline std::string FormatMasked(std::string_view mask, int value) {
  return FormatMasked(mask, int64_t{value});
}

namespace number_format_detail {
/// The text "%.15e" gives for a finite, non-negative double (16 significant
/// digits, "d.ddddddddddddddde+XX"), written to `out` (room for 32 bytes);
/// returns its length.  Exposed so that tests can hold it against printf.
size_t ScientificText(double magnitude, char* out);
}  // namespace number_format_detail

}  // namespace tlvx
