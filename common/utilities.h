// Small routines used throughout: program path, file existence, failure
// texts, token splitting, last-occurrence search, list fill,
// trimming and plain-character conversion.  Positions are 1-based.
#pragma once

#include <string>
#include <string_view>

namespace tlvx {

/// Real path of the running executable; empty when the system cannot tell.
std::string ProgramPath();
/// True when a regular file matches `name` (wildcards "?" and "*" allowed).
bool FileExists(std::string_view name);
/// Message text of a failure number ("Undefined error" when unknown).
std::string ErrorText(int number);
/// Next token of `text` from position `position`, ended by a byte of
/// `delimiters`; a view into `text`, so that cutting a log line into
/// tokens copies nothing.
std::string_view NextToken(int& position, std::string_view text, std::string_view delimiters);
/// Position of the last occurrence of `pattern` ("?" matches any byte) that
/// begins at or before `start` (-1: anywhere); 0 when absent.
int FindLast(int start, std::string_view text, std::string_view pattern);
/// Highest index from n down to 1 whose slot is non-empty; 0 when none.
int LastFilledIndex(const std::string* slots, int n);
/// Removes leading and trailing blanks and NULs.
std::string TrimText(std::string_view text);
/// Replaces box-drawing and other codes 128..255 by plain ASCII, in place.
void ToPlainAscii(std::string& text);

}  // namespace tlvx
