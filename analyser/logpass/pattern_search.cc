// ScanLine records where "TAG " begins at column 19 or later (nearly always
// once, at column 19).  A pattern found from column 19 must begin at one of
// those places and continue with its message.  A pattern found anywhere may
// also begin before column 19; such an occurrence lies wholly within the
// first 17 + length bytes, so only that short head is searched for it.
// Patterns that do not begin with the tag and a blank (a table changed by
// hand) and lines with an unusual number of tags use a plain search, so the
// answers never differ from searching the whole pattern.
#include "analyser/logpass/pattern_search.h"

#include <array>
#include <string>

namespace tlvx {

namespace {

constexpr size_t kFrom = 18;  // column 19, 0-based
constexpr int kMaxPlaces = 8;

std::string tag;
std::string tagBlank;
std::array<bool, kPatternCount> byMessage{};  // pattern is tagBlank + message
std::array<std::string_view, kPatternCount> message;

std::string_view current;
std::array<size_t, kMaxPlaces> places;  // where tagBlank begins, from column 19
int placeCount = 0;
bool tooManyPlaces = false;

bool MessageAtAPlace(std::string_view text) {
  for (int i = 0; i < placeCount; ++i) {
    const size_t at = places[i] + tagBlank.size();
    if (current.size() - at >= text.size() && current.compare(at, text.size(), text) == 0)
      return true;
  }
  return false;
}

}  // namespace

void PreparePatternSearch(std::string_view mailerTag) {
  tag.assign(mailerTag);
  tagBlank = tag + " ";
  for (int p = 0; p < kPatternCount; ++p) {
    const std::string& text = logPatterns.text[p];
    byMessage[p] = text.compare(0, tagBlank.size(), tagBlank) == 0;
    message[p] = byMessage[p] ? std::string_view(text).substr(tagBlank.size()) : std::string_view();
  }
}

bool ScanLine(std::string_view line) {
  current = line;
  placeCount = 0;
  tooManyPlaces = false;
  size_t at = line.find(tag, kFrom);
  if (at == std::string_view::npos) return false;
  while (at != std::string_view::npos) {
    if (line.size() - at >= tagBlank.size() && line[at + tag.size()] == ' ') {
      if (placeCount == kMaxPlaces) {
        tooManyPlaces = true;
        break;
      }
      places[placeCount++] = at;
    }
    at = line.find(tag, at + 1);
  }
  return true;
}

bool FoundFromColumn19(Pattern p) {
  if (!byMessage[p] || tooManyPlaces)
    return current.find(logPatterns.text[p], kFrom) != std::string_view::npos;
  return MessageAtAPlace(message[p]);
}

bool FoundAnywhere(Pattern p) {
  const std::string& text = logPatterns.text[p];
  if (!byMessage[p] || tooManyPlaces) return current.find(text) != std::string_view::npos;
  if (MessageAtAPlace(message[p])) return true;
  return current.substr(0, kFrom - 1 + text.size()).find(text) != std::string_view::npos;
}

}  // namespace tlvx
