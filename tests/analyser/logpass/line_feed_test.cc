// Lines read ahead on a thread of their own are the reader's lines, in its
// order, with the same last-line flag, whatever the file holds and wherever
// the blocks of lines end.
#include "analyser/logpass/line_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace tlvx {
namespace {

struct Read {
  std::vector<std::string> lines;
  std::vector<int> states;
  int64_t bytes = 0;
};

Read ReadAll(const std::string& path, bool ahead) {
  LineFeed feed;
  OpenLineFeed(feed, path, ahead);
  Read r;
  std::string_view line;
  int state = 0;
  do {
    state = NextFeedLine(feed, line);
    r.lines.emplace_back(line);
    r.states.push_back(state);
  } while (state != -1);
  // Past the end: an empty line and -1 again.
  EXPECT_EQ(-1, NextFeedLine(feed, line));
  EXPECT_TRUE(line.empty());
  r.bytes = FeedBytesRead(feed);
  return r;
}

std::string Many(size_t count, size_t width) {
  std::string bytes;
  for (size_t i = 0; i < count; ++i) {
    std::string line = std::to_string(i) + ' ';
    line.resize(width, static_cast<char>('a' + i % 26));
    bytes += line + (i % 7 == 0 ? "\n" : "\r\n");
  }
  return bytes;
}

TEST(LineFeed, AheadGivesTheReadersLines) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"one line without a line end", "abc"},
      {"a final line end", "one\r\ntwo\r\n"},
      {"empty lines, a lone CR, a lone LF", "\r\n\r\na\rb\nc\r\n\r"},
      {"NULs and Ctrl-Z", std::string("a\0b\r\n\x1A\r\n", 8)},
      {"blocks of lines", Many(40000, 60)},
      {"lines about a block wide", Many(12, 256 * 1024 - 3)},
      {"a line past the length limit", std::string(kMaxLineLength + 5000, 'x') + "\r\nafter\r\n"},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("log");
    testing::WriteFile(path, c.bytes);
    const Read plain = ReadAll(path, false);
    const Read ahead = ReadAll(path, true);
    EXPECT_EQ(plain.lines, ahead.lines);
    EXPECT_EQ(plain.states, ahead.states);
    EXPECT_EQ(plain.bytes, ahead.bytes);
  }
}

// The pass may stop early (a failure): the reading thread must then end
// with the feed, also while it waits for room in its queue.
TEST(LineFeed, StoppingEarlyEndsTheReadingThread) {
  testing::TempDir dir;
  const std::string path = dir.File("log");
  testing::WriteFile(path, Many(100000, 70));
  for (int taken : {0, 1, 5000}) {
    LineFeed feed;
    OpenLineFeed(feed, path, true);
    std::string_view line;
    for (int i = 0; i < taken; ++i) ASSERT_EQ(0, NextFeedLine(feed, line));
  }
}

}  // namespace
}  // namespace tlvx
