// The ASCII character classes and the blank trimming every reader of log
// lines, record fields and options uses.  Text is code page 437 bytes, so
// only the ASCII digits, the letters a-z and A-Z and the blank (code 32)
// are told apart here; every byte from 128 up is neither letter nor digit.
// The trimmed texts are views into the text given.
#pragma once

#include <string_view>

namespace tlvx {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

/// `text` after its leading blanks.
inline std::string_view TrimLeadingBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

/// `text` without its trailing blanks (a field padded to its width).
inline std::string_view TrimTrailingBlanks(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

/// `text` without the blanks at either end.
inline std::string_view TrimOuterBlanks(std::string_view text) {
  return TrimTrailingBlanks(TrimLeadingBlanks(text));
}

}  // namespace tlvx
