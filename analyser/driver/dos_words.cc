// The switches a word may hold are the search texts of the option line; a
// word is known when any of them occurs in it, so "-D-L", "-EXN,2:250" and
// "LOG=a,b" pass as they always did and only a word that the search could
// never match ("-V", "/D", "-X") is warned about.  The run stays as it is:
// a DOS batch file with a stray word keeps working.
#include "analyser/driver/dos_words.h"

#include "analyser/driver/command_line.h"
#include "common/diagnostics.h"

namespace tlvx {

namespace {

constexpr std::string_view kSwitchTexts[] = {
    "@",    "-SN",  "-H",  "-LL", "-D",   "-L",   "LOG=", "-EXN", "-MD",
    "-NHA", "-KTF", "-MT", "SP=", "-SUP", "-BBS", "LNG=", "-?",   "/?",
};

bool HoldsSwitch(std::string_view upper) {
  for (std::string_view text : kSwitchTexts) {
    if (upper.find(text) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

bool IsLogWord(std::string_view word) {
  if (word == "-") return true;
  if (word.empty() || word == "/?") return false;
  return word[0] != '-' && word[0] != '@' && word.find('=') == std::string_view::npos;
}

bool AsksForHelp(std::string_view searchLine) {
  return HasSwitch(searchLine, "-?") || HasSwitch(searchLine, "/?");
}

std::vector<std::string> SplitAtBlanks(std::string_view line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < line.size()) {
    const size_t start = line.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    words.emplace_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

void WarnUnknownWords(const std::vector<std::string>& words) {
  for (const std::string& argument : words) {
    for (const std::string& word : SplitAtBlanks(argument)) {
      const std::string upper = UpperCaseAscii(word);
      if (HoldsSwitch(upper)) continue;
      Diagnose(word, upper == "-V" ? "not a switch; --version shows the version"
                                   : "not a switch; ignored (see --help)");
    }
  }
}

}  // namespace tlvx
