/*
 * Cuts a record line at its commas and turns single fields into numbers. The fields are views into
 * the caller's line, so they hold only while that text stays alive and unchanged. IntegerValue
 * reads plain digits in a loop of its own and turns to from_chars, then DoubleValue, for the rest;
 * RealValue goes straight to DoubleValue.
 */
#include "analyser/report/record_fields.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tlvx {

namespace {

std::string_view SkipBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return text.substr(i);
}

// Anything past the digits that still belongs to a decimal number.
bool HasRealPart(std::string_view rest) {
  if (rest.empty()) return false;
  char c = rest.front();
  return c == '.' || c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

double DoubleValue(std::string_view text) {
  std::string copy(SkipBlanks(text));
  // strtod knows no D exponent: 1.5D3 becomes 1.5E3 and reads as 1500.
  for (char& c : copy) {
    if (c == 'D' || c == 'd') c = 'E';  // a double's exponent letter
  }
  return std::strtod(copy.c_str(), nullptr);
}

}  // namespace

void SplitFields(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  size_t start = 0;
  while (true) {
    size_t comma = line.find(',', start);
    // The text after the last comma is a field too, so an empty line gives one empty field and
    // "a," gives two.
    if (comma == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return;
    }
    fields.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
}

size_t SplitFields(std::string_view line, std::span<std::string_view> fields) {
  size_t found = 0;
  size_t start = 0;
  while (found < fields.size()) {
    const size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      fields[found++] = line.substr(start);
      break;
    }
    fields[found++] = line.substr(start, comma - start);
    start = comma + 1;
  }
  // Clears views left from an earlier, longer line when the caller reuses the span.
  for (size_t i = found; i < fields.size(); ++i) fields[i] = std::string_view{};
  return found;
}

std::string_view FieldAt(const std::vector<std::string_view>& fields, size_t index) {
  return index < fields.size() ? fields[index] : std::string_view{};
}

int64_t IntegerValue(std::string_view text) {
  // The record files hold plain integers: digits read here directly; a
  // longer number or one with a fraction or exponent takes the full way.
  {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const size_t first = i;
    int64_t value = 0;
    // Eighteen digits stay below 10^18, so value cannot overflow; a nineteenth leaves `ended`
    // false and sends the number the full way.
    while (i < text.size() && i - first < 18 && text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + (text[i] - '0');
      ++i;
    }
    const bool ended =
        i == text.size() || ((text[i] < '0' || text[i] > '9') && !HasRealPart(text.substr(i)));
    if (i > first && ended) return negative ? -value : value;
  }
  std::string_view s = SkipBlanks(text);
  size_t signLength = (!s.empty() && (s.front() == '+' || s.front() == '-')) ? 1 : 0;
  std::string_view digits = s.substr(signLength);
  int64_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  std::string_view rest = digits.substr(static_cast<size_t>(end - digits.data()));
  // For 12.5 the digits stop at the point with 12, so the text goes on to the rounding below and
  // gives 13.
  if (error == std::errc() && !HasRealPart(rest)) {
    return (signLength == 1 && s.front() == '-') ? -value : value;
  }
  double real = DoubleValue(text);
  // The bound lies just under 2^63, about 9.223e18, so the rounded value fits; larger ones,
  // infinities and NaN give 0.
  if (!std::isfinite(real) || std::fabs(real) > 9.2e18) return 0;
  return static_cast<int64_t>(std::llround(real));
}

float RealValue(std::string_view text) { return static_cast<float>(DoubleValue(text)); }

}  // namespace tlvx
