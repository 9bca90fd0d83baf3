// Texts that compare equal are identical, so any correct sort gives the
// same list; the library's introsort is used for its speed on large lists.
#include "analyser/sort/text_sort.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/failure.h"
#include "common/files.h"
#include "common/output_files.h"

namespace tlvx {

bool TextBefore(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  // An empty view may hold a null pointer, which memcmp must not be given even for length 0.
  if (common > 0) {
    const int order = std::memcmp(a.data(), b.data(), common);  // unsigned bytes
    if (order != 0) return order < 0;
  }
  return a.size() < b.size();
}

int64_t CountLines(const std::string& fileName, size_t bufferSize) {
  int fd = -1;
  try {
    fd = OpenOwnRead(fileName);
    // A size of 0 becomes 1, since a zero-byte read would look like the end of the file.
    std::vector<char> buffer(std::max<size_t>(bufferSize, 1));
    int64_t carriageReturns = 0;
    bool anyByte = false;
    char lastNotLineFeed = '\n';  // none seen yet
    for (;;) {
      const size_t got = ReadSome(fd, buffer.data(), buffer.size());
      if (got == 0) break;
      anyByte = true;
      for (size_t i = 0; i < got; ++i) {
        const char c = buffer[i];
        if (c == '\r') ++carriageReturns;
        if (c != '\n') lastNotLineFeed = c;
      }
    }
    CloseFile(fd);
    // Counts an unterminated last line: "a\r\nb" gives 1 + 1 = 2, "a\r\n" stays 1, and LFs alone
    // give 0 + 1 = 1.
    return carriageReturns + (anyByte && lastNotLineFeed != '\r' ? 1 : 0);
  } catch (const RunFailure&) {
    CloseFile(fd);
    return -1;
  }
}

namespace {

template <typename Text>
void SortList(std::vector<Text>& list, int64_t count, bool descending) {
  // The sign is tested before the cast, as -1 would become a huge size_t and select the whole
  // list.
  const size_t n = count <= 0 ? 0 : std::min(list.size(), static_cast<size_t>(count));
  if (descending) {
    // Swapping the arguments, not negating the result, keeps equal texts comparing false both
    // ways, as std::sort requires.
    std::sort(list.begin(), list.begin() + n,
              [](const Text& a, const Text& b) { return TextBefore(b, a); });
  } else {
    std::sort(list.begin(), list.begin() + n,
              [](const Text& a, const Text& b) { return TextBefore(a, b); });
  }
}

}  // namespace

void SortTexts(std::vector<std::string>& list, int64_t count, bool descending) {
  SortList(list, count, descending);
}

// Only the views change places; the characters they point to stay put and must outlive the list's
// use.
void SortTexts(std::vector<std::string_view>& list, int64_t count, bool descending) {
  SortList(list, count, descending);
}

}  // namespace tlvx
