/*
 * Checks how ReadLogLine splits a log into lines, against real files written to a temporary
 * directory. Most tests write content and pass its path to ReadAll, which opens a reader, collects
 * lines until the state is -1 and closes it; the result is compared with literal lines or with
 * SplitLines, a second, simple splitter. Repeating this at different chunk sizes shows that the
 * place where a chunk ends does not change the lines. The remaining tests drive a LogReader by
 * hand, always opening before reading, to look at its buffer, descriptor, reuse and failures.
 */
#include "common/line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "common/failure.h"
#include "tests/support/test_support.h"

namespace tlvx {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

// All lines of `path`; fails the test unless -1 comes with the last line only.
Lines ReadAll(const std::string& path, size_t chunkSize = kLogChunkSize) {
  LogReader reader;
  OpenLogReader(reader, path, chunkSize);
  Lines lines;
  std::string_view line;
  int state;
  // The line is stored before the state is tested, because -1 arrives together with the last line.
  // An empty file therefore still gives one empty line.
  do {
    state = ReadLogLine(reader, line);
    EXPECT_TRUE(state == 0 || state == -1);
    lines.emplace_back(line);
    // Ends the loop if -1 never comes; the check after the loop then reports it.
    if (lines.size() > 1'000'000) break;
  } while (state != -1);
  EXPECT_EQ(-1, ReadLogLine(reader, line));  // stays at the end
  EXPECT_TRUE(line.empty());
  CloseLogReader(reader);
  return lines;
}

// The lines as the rules define them, computed the plain way.
Lines SplitLines(const std::string& content) {
  Lines lines;
  size_t from = 0;
  for (;;) {
    const size_t lf = content.find('\n', from);
    if (lf == std::string::npos) break;
    size_t stop = lf;
    // Only one CR belongs to the line end, so "a\r\r\n" gives "a\r". The test against from keeps
    // the look back inside the current line; with an LF as the very first byte it would otherwise
    // index before the string.
    if (stop > from && content[stop - 1] == '\r') --stop;
    lines.push_back(content.substr(from, stop - from));
    from = lf + 1;
  }
  // Bytes after the last LF form a line of their own, but a final line end adds none: for
  // "abc\r\n" from is 5, the size, and nothing is pushed. Empty content is the exception and
  // counts as one empty line.
  if (from < content.size() || content.empty()) lines.push_back(content.substr(from));
  return lines;
}

struct ReaderCase {
  const char* what;
  std::string content;
  Lines lines;
};

// Content holding NUL bytes needs the s suffix, since a plain literal turned into a std::string
// would stop at the first NUL.
const ReaderCase kCases[] = {
    {"empty file", "", {""}},
    {"no final line end", "abc", {"abc"}},
    {"final CR LF adds no line", "abc\r\n", {"abc"}},
    {"two CR LF in a row", "a\r\n\r\nb", {"a", "", "b"}},
    {"lone LF ends a line", "a\nb\r\n", {"a", "b"}},
    {"lone CR stays", "a\rb\r\n", {"a\rb"}},
    {"CR before CR LF stays", "a\r\r\n", {"a\r"}},
    {"CR at the very end stays", "a\r", {"a\r"}},
    {"Ctrl-Z after the last line end", "x\r\n\x1A", {"x", "\x1A"}},
    {"NUL bytes kept", "\0\0ab\r\ncd\0\r\n\0"s, {"\0\0ab"s, "cd\0"s, "\0"s}},
    {"only a line end", "\r\n", {""}},
    {"two LF", "\n\n", {"", ""}},
    {"CR LF then LF", "a\r\n\n", {"a", ""}},
    {"LF CR", "a\n\rb", {"a", "\rb"}},
    {"long line", std::string(1000, 'x') + "\r\ny", {std::string(1000, 'x'), "y"}},
    {"lines of every length",
     "\r\n1\r\n22\r\n333\r\n4444\r\n55555\r\n666666\r\n7777777\r\n88888888\r\n",
     {"", "1", "22", "333", "4444", "55555", "666666", "7777777", "88888888"}},
    {"CR runs", "\r\r\r\n\r\r\n\r\n\r", {"\r\r", "\r", "", "\r"}},
};

TEST(ReadLogLine, Table) {
  testing::TempDir dir;
  for (const ReaderCase& c : kCases) {
    const std::string path = dir.Write("log", c.content);
    EXPECT_EQ(c.lines, ReadAll(path)) << c.what;
    // SplitLines supplies the expected lines of later tests, so it is held to the same table.
    EXPECT_EQ(c.lines, SplitLines(c.content)) << c.what;
  }
}

TEST(ReadLogLine, SameLinesForEveryChunkSize) {
  testing::TempDir dir;
  for (const ReaderCase& c : kCases) {
    const std::string path = dir.Write("log", c.content);
    // At size 1 a CR and its LF can never share a chunk; the larger sizes move the boundary
    // through the short cases and past their ends.
    for (size_t chunk = 1; chunk <= 20; ++chunk) {
      EXPECT_EQ(c.lines, ReadAll(path, chunk)) << c.what << ", chunk " << chunk;
    }
  }
}

TEST(ReadLogLine, MixedBytesAcrossBoundaries) {
  // Random runs of the bytes that matter at a boundary, read at small chunk
  // sizes and at the real one.
  testing::TempDir dir;
  // The fixed seed gives the same contents on every run, so a reported round can be repeated.
  std::mt19937 random(4096);
  const char alphabet[] = {'a', 'b', '\r', '\n', '\0', '\x1A'};
  for (int round = 0; round < 40; ++round) {
    std::string content;
    const size_t length = random() % 200;
    // The array is a list of characters without a terminator, so sizeof is exactly the six
    // choices.
    for (size_t i = 0; i < length; ++i) content += alphabet[random() % sizeof alphabet];
    const std::string path = dir.Write("log", content);
    const Lines expected = SplitLines(content);
    for (size_t chunk = 1; chunk <= 20; ++chunk) {
      ASSERT_EQ(expected, ReadAll(path, chunk)) << "round " << round << ", chunk " << chunk;
    }
    ASSERT_EQ(expected, ReadAll(path)) << "round " << round;
  }
}

TEST(ReadLogLine, LargeFileAcrossRealChunks) {
  // Several real chunks, lines straddling each boundary, and one line longer
  // than a whole chunk.
  testing::TempDir dir;
  std::string content;
  std::mt19937 random(7);
  while (content.size() < 3 * kLogChunkSize) {
    content += std::string(random() % 120, 'x');
    content += random() % 4 == 0 ? "\n" : "\r\n";
  }
  content += std::string(kLogChunkSize + 17, 'L') + "\r\n";
  content += "Ctrl-Z follows\r\n\x1A";
  const std::string path = dir.Write("big.log", content);
  const Lines expected = SplitLines(content);
  EXPECT_EQ(expected, ReadAll(path));
  EXPECT_EQ(expected, ReadAll(path, 4096));
  // Boundaries at 4093 drift by three bytes per chunk against those at 4096, so they meet the
  // lines at other places.
  EXPECT_EQ(expected, ReadAll(path, 4093));
}

// Lines past the limit are cut to it, the rest of each up to its line end
// dropped; lines up to the limit stay whole, whatever the chunk size.
TEST(ReadLogLine, LinesPastTheLimitAreCut) {
  const size_t max = kMaxLineLength;
  const std::string full(max, 'x');
  const std::string over(3 * max + 5, '\0');
  struct LongCase {
    const char* what;
    std::string content;
  };
  // The limit counts the line without its line end. A CR that is not part of the CR LF does count:
  // max - 1 bytes and a CR just fit, while full plus such a CR is one byte too long and loses it.
  const LongCase cases[] = {
      {"at the limit, CR LF", full + "\r\nnext"},
      {"at the limit, LF", full + "\nnext\r\n"},
      {"at the limit ending in CR", std::string(max - 1, 'x') + "\r\r\nnext"},
      {"one byte over", full + "y\r\nnext"},
      {"one byte and a CR over", full + "\r\r\n"},
      {"NULs over several chunks", over + "\r\nafter\r\n"},
      {"followed by an empty line", over + "\r\n\r\nlast"},
      {"ends the file with CR LF", "first\r\n" + over + "\r\n"},
      {"ends the file without a line end", "first\r\n" + over},
      {"two in a row", over + "\n" + over + "\r\n"},
  };
  testing::TempDir dir;
  for (const LongCase& c : cases) {
    SCOPED_TRACE(c.what);
    Lines expected = SplitLines(c.content);
    // Cutting comes after splitting, so the dropped rest of a long line never turns up as a line
    // of its own.
    for (std::string& line : expected) {
      if (line.size() > max) line.resize(max);
    }
    const std::string path = dir.Write("long.log", c.content);
    for (const size_t chunk : {kLogChunkSize, size_t{4096}, size_t{4093}, size_t{65537}}) {
      EXPECT_EQ(expected, ReadAll(path, chunk)) << "chunk " << chunk;
    }
  }
}

TEST(ReadLogLine, BufferStaysBoundedWhateverTheLineLength) {
  testing::TempDir dir;
  const std::string path = dir.Write("nul.log", std::string(16 * kMaxLineLength, '\0') + "\r\nend");
  LogReader reader;
  OpenLogReader(reader, path);
  std::string_view line;
  EXPECT_EQ(0, ReadLogLine(reader, line));
  EXPECT_EQ(kMaxLineLength, line.size());
  EXPECT_EQ(-1, ReadLogLine(reader, line));
  EXPECT_EQ("end", line);
  // The bound is built from the line limit and the chunk size alone, not from the 16 limits' worth
  // of bytes in the first line. Capacity is checked because it still shows the memory held after
  // the contents shrink.
  EXPECT_LE(reader.buffer.capacity(), kMaxLineLength + 2 + 2 * kLogChunkSize + 64);
  CloseLogReader(reader);
}

TEST(ReadLogLine, ExactMultipleOfTheChunk) {
  testing::TempDir dir;
  const std::string content = "1234567890\r\n1234567890\r\n";  // 24 bytes
  const std::string path = dir.Write("log", content);
  // Each size divides 24, so the file ends exactly with a chunk, and -1 must still come with the
  // second line rather than with an extra empty one. At 12 the boundary also falls right after the
  // first CR LF.
  for (const size_t chunk : {6u, 8u, 12u, 24u}) {
    EXPECT_EQ((Lines{"1234567890", "1234567890"}), ReadAll(path, chunk)) << chunk;
  }
}

TEST(ReadLogLine, OneReaderForFilesInTurn) {
  testing::TempDir dir;
  const std::string first = dir.Write("TolvexE.LNG", "RPTTI=Title\r\n");
  const std::string second = dir.Write("binkley.log", "one\r\ntwo");
  LogReader reader;
  std::string_view line;
  OpenLogReader(reader, first);
  // A file of one line gives -1 on the first call. That end state must not carry over to the
  // second file, whose first line has to return 0.
  EXPECT_EQ(-1, ReadLogLine(reader, line));
  EXPECT_EQ("RPTTI=Title", line);
  CloseLogReader(reader);
  OpenLogReader(reader, second);
  EXPECT_EQ(0, ReadLogLine(reader, line));
  EXPECT_EQ("one", line);
  EXPECT_EQ(-1, ReadLogLine(reader, line));
  EXPECT_EQ("two", line);
  CloseLogReader(reader);
}

TEST(ReadLogLine, GoingAwayClosesTheFile) {
  testing::TempDir dir;
  int fd = -1;
  {
    LogReader reader;
    OpenLogReader(reader, dir.Write("binkley.log", "one\r\ntwo\r\n"));
    // The number is copied out because the reader is gone when it is checked. The block ends
    // without CloseLogReader and with a line unread, so only destruction can close the file.
    fd = reader.input.fd;
    ASSERT_GE(fd, 0);
    std::string_view line;
    EXPECT_EQ(0, ReadLogLine(reader, line));
  }
  // F_GETFD fails on a descriptor that is not open.
  EXPECT_EQ(-1, fcntl(fd, F_GETFD));
}

// Gives the number of the RunFailure raised while reading the file, or 0 if it was read to the
// end.
int FailureOf(const std::string& path) {
  try {
    ReadAll(path);
  } catch (const RunFailure& failure) {
    return failure.number;
  }
  return 0;
}

TEST(ReadLogLine, OpenFailures) {
  testing::TempDir dir;
  dir.MakeDir("folder.log");
  EXPECT_EQ(53, FailureOf(dir.File("missing.log")));
  EXPECT_EQ(75, FailureOf(dir.File("folder.log")));  // refused, not read
}

TEST(ReadLogLine, ReadErrorRaises) {
  // A descriptor that fails on read stands in for a failing disk.
  testing::TempDir dir;
  LogReader reader;
  OpenLogReader(reader, dir.Write("log", "line\r\n"));
  const int folder = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  // The reader keeps its descriptor number, but dup2 makes that number refer to the directory, on
  // which read fails. The log must be opened first, as opening a folder is already refused.
  ASSERT_EQ(reader.input.fd, dup2(folder, reader.input.fd));
  // The duplicate in the reader stays open; only the spare number is given up.
  close(folder);
  std::string_view line;
  try {
    ReadLogLine(reader, line);
    ADD_FAILURE() << "no failure raised";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(75, failure.number);  // EISDIR
  }
  CloseLogReader(reader);
}

}  // namespace
}  // namespace tlvx
