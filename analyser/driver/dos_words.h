// The words of the command line (and of a response file) sorted the Unix
// way before the DOS option line is searched: a bare word is a log name,
// "-?" and "/?" ask for the help screen, and a word of the option line that
// holds no switch is named in a warning instead of passing unnoticed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tlvx {

/// True for a word that names a log: it begins with neither "-" nor "@"
/// and holds no "=" (every DOS switch does one or the other), or is "-"
/// (standard input).  "/?" is the help, never a log.
bool IsLogWord(std::string_view word);
/// True when the option line (as the switches are searched in) asks for
/// the help screen with "-?" or "/?".
bool AsksForHelp(std::string_view searchLine);
/// One warning on standard error for each blank-separated word of `words`
/// that holds no switch of the DOS option line.
void WarnUnknownWords(const std::vector<std::string>& words);
/// The words of `line`, split at blanks.
std::vector<std::string> SplitAtBlanks(std::string_view line);

}  // namespace tlvx
