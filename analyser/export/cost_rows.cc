// A cost row is read from its right end, where the layout is fixed: the
// amount after the last "$", and before it the blank-separated day, month,
// time of day, hours, minutes and seconds; what stands before those is the
// node.  The row's edges are its first and its last byte.
#include "analyser/export/cost_rows.h"

#include <array>
#include <cstdlib>

#include "common/ascii.h"

namespace tlvx {

namespace {

// The amount: its digits, point and sign (an overflow "%" and the blanks of
// the mask are passed over).
double AmountOf(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if ((c >= '0' && c <= '9') || c == '.' || c == '-') digits += c;
    if (c == '|' || c == '\xB3') break;  // the right edge
  }
  return digits.empty() ? 0 : std::strtod(digits.c_str(), nullptr);
}

// Takes the last blank-separated word off `text`; empty when none is left.
std::string_view LastWord(std::string_view& text) {
  text = TrimOuterBlanks(text);
  const size_t blank = text.rfind(' ');
  const std::string_view word = blank == std::string_view::npos ? text : text.substr(blank + 1);
  text = blank == std::string_view::npos ? std::string_view() : text.substr(0, blank);
  return word;
}

}  // namespace

bool TakeCostLine(CostRowReader& reader, std::string_view line, CostRow& row) {
  const size_t dollar = line.rfind('$');
  if (dollar == std::string_view::npos) {
    // The node line of a row whose fields went on to the next line.
    if (!line.empty()) line.remove_prefix(1);
    reader.pending = std::string(TrimOuterBlanks(line));
    return false;
  }
  row = CostRow{};
  row.cost = AmountOf(line.substr(dollar + 1));
  std::string_view rest = line.substr(0, dollar);
  if (reader.pending.empty() && !rest.empty()) rest.remove_prefix(1);  // the left edge
  std::array<std::string_view, 6> words;  // day, month, time, hours, minutes, seconds
  for (int i = 5; i >= 0; --i) words[i] = LastWord(rest);
  row.node = reader.pending.empty() ? std::string(TrimOuterBlanks(rest)) : reader.pending;
  reader.pending.clear();
  row.date = std::string(words[0]);
  if (!words[1].empty()) row.date += " " + std::string(words[1]);
  row.time = std::string(words[2]);
  row.duration = std::string(words[3]) + ":" + std::string(words[4]) + ":" + std::string(words[5]);
  return true;
}

}  // namespace tlvx
