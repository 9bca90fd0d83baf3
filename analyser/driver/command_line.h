// The option line: the command tail (or the first line of an "@" response
// file), upper-cased, and the switches found in it by substring search.
// Every switch is looked for anywhere in the line and only its first
// occurrence counts; a value runs from the end of the switch text to the
// next blank.
#pragma once

#include <string>
#include <string_view>

namespace tlvx {

/// Joins the arguments by single blanks and upper-cases a..z.
std::string CommandTail(int argc, char** argv);
/// Replaces run.options.commandLine by the response file's first line when it
/// holds "@".  Returns false (after the error screen) when the file is missing
/// or unreadable; the caller then ends with exit code 1.
bool ReadResponseFile();
/// Applies switches -D to LNG= to run.options (and builds the log patterns).
void ApplySwitches();
/// Cuts `value` at commas into slots first..limit-1 of `list`.
void SplitSwitchList(std::string_view value, std::string* list, int first, int limit);

/// True when `line` holds `switchText` anywhere.
bool HasSwitch(std::string_view line, std::string_view switchText);
/// Upper-cases a..z only; every other byte stays as it is.
std::string UpperCaseAscii(std::string_view text);

}  // namespace tlvx
