// Reading back the comma-separated lines of the record files and the data
// file one whole line at a time: the fields of a line, a text field as a
// fixed-width node, and the value of a numeric field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tlvx {

/// Cuts `line` at every comma into `fields` (views into `line`).
void SplitFields(std::string_view line, std::vector<std::string_view>& fields);
/// The first fields of `line` into `fields` (views into `line`), cut at the
/// same commas as above; the fields past `fields.size()` are not looked at.
/// Returns how many were found; the rest of `fields` is left empty.
size_t SplitFields(std::string_view line, std::span<std::string_view> fields);
/// The field at `index`, or an empty view when the line has fewer fields.
std::string_view FieldAt(const std::vector<std::string_view>& fields, size_t index);
/// The number at the start of `text` after any blanks (sign, digits, and a
/// decimal point or exponent); 0 when the text starts with no number.
/// Fractions are rounded to the nearest integer.
int64_t IntegerValue(std::string_view text);
/// The same, as a single real.
float RealValue(std::string_view text);

}  // namespace tlvx
