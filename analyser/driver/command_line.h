// The option line: the command tail (or the first line of an "@" response
// file), upper-cased, and the switches found in it by substring search.
// Every switch is looked for anywhere in the line but inside the values of
// LOG=, LNG= and SP=, and only its first occurrence counts; a value runs
// from the end of the switch text to the next blank.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tlvx {

/// Joins the arguments by single blanks and upper-cases a..z.
std::string CommandTail(int argc, char** argv);
/// The same for arguments already split off (without the program name).
std::string CommandTail(const std::vector<std::string>& args);
/// The same before upper-casing (run.options.typedLine), for the file names.
std::string TypedCommandTail(const std::vector<std::string>& args);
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
/// `line` with the values of LOG=, LNG= and SP= blanked out: the text the
/// switches (and "@") are looked for in, so that none is found in a value.
std::string SwitchSearchLine(std::string_view line);
/// Upper-cases a..z only; every other byte stays as it is.
std::string UpperCaseAscii(std::string_view text);

}  // namespace tlvx
