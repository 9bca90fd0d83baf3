// A line is held only up to kLineLimit bytes (a match further on in a
// longer line is not found); lines end with LF, as the viewer's do.
#include "analyser/screens/text_search.h"

#include <vector>

#include "common/failure.h"
#include "common/files.h"

namespace tlvx {

namespace {

constexpr size_t kBlock = 65536;
constexpr size_t kLineLimit = 65536;

char Folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool Holds(std::string_view line, std::string_view text) {
  if (text.size() > line.size()) return false;
  for (size_t i = 0; i + text.size() <= line.size(); ++i) {
    size_t j = 0;
    while (j < text.size() && Folded(line[i + j]) == Folded(text[j])) ++j;
    if (j == text.size()) return true;
  }
  return false;
}

}  // namespace

int64_t FindLineHolding(const std::string& path, int64_t from, std::string_view text,
                        bool forward) {
  if (text.empty()) return -1;
  int fd;
  try {
    fd = OpenRawRead(path);
  } catch (const RunFailure&) {
    return -1;
  }
  std::vector<char> block(kBlock);
  std::string line;
  int64_t lineStart = 0;
  int64_t at = 0;
  int64_t found = -1;
  bool done = false;
  // Each whole line is checked once its end (or the file's end) is read.
  const auto check = [&](int64_t start) {
    if (forward ? start > from : start < from) {
      if (Holds(line, text)) {
        found = start;
        if (forward) done = true;
      }
    } else if (!forward) {
      done = true;
    }
  };
  while (!done) {
    size_t got = 0;
    try {
      got = ReadAt(fd, block.data(), block.size(), at);
    } catch (const RunFailure&) {
      got = 0;
    }
    if (got == 0) {
      if (!line.empty()) check(lineStart);
      break;
    }
    for (size_t i = 0; i < got && !done; ++i) {
      if (block[i] == '\n') {
        check(lineStart);
        line.clear();
        lineStart = at + static_cast<int64_t>(i) + 1;
      } else if (line.size() < kLineLimit) {
        line += block[i];
      }
    }
    at += static_cast<int64_t>(got);
  }
  CloseFile(fd);
  return found;
}

}  // namespace tlvx
