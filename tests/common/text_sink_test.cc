// TextSink: the column rule, tabulation, spaces, the console fit rule and
// file output with its failures.
#include "common/text_sink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/failure.h"
#include "tests/support/full_disk.h"
#include "tests/support/test_support.h"

namespace tlvx {
namespace {

std::string MemoryText(TextSink& sink) { return sink.buffer; }

TEST(ColumnRule, PrintableControlAndCarriageReturn) {
  struct Case {
    const char* text;
    unsigned column;
  } const cases[] = {
      {"abc", 3},
      {"abc\r", 0},
      {"ab\r\ncd", 2},
      {"ab\ncd", 4},       // a line feed alone leaves the column
      {"\x1B[1;37mX", 7},  // ESC does not count, "[1;37m" and X do
      {"\x05\x0C"
       "ab",
       2},              // other control bytes do not count either
      {"\xB3\xC4", 2},  // box characters are printable
  };
  for (const auto& c : cases) {
    TextSink sink;
    OpenMemorySink(sink);
    WriteText(sink, c.text);
    EXPECT_EQ(c.column, sink.column) << c.text;
    EXPECT_EQ(c.text, MemoryText(sink));
  }
}

// After text already on the line: only what follows the last CR counts,
// and writing byte by byte ends in the same column as writing the piece.
TEST(ColumnRule, PieceAfterTextOnTheLine) {
  struct Case {
    const char* text;
    unsigned column;
  } const cases[] = {
      {"abc", 8}, {"a\rbc", 2}, {"a\rb\rcd\x01", 2}, {"\x07\x08", 5}, {"ab\r", 0}, {"\r\n\r\n", 0},
  };
  for (const auto& c : cases) {
    TextSink whole, bytes;
    OpenMemorySink(whole);
    OpenMemorySink(bytes);
    WriteText(whole, "12345");
    WriteText(bytes, "12345");
    WriteText(whole, c.text);
    for (const char* p = c.text; *p != '\0'; ++p) WriteByte(bytes, *p);
    EXPECT_EQ(c.column, whole.column) << c.text;
    EXPECT_EQ(c.column, bytes.column) << c.text;
  }
  TextSink wide;
  OpenMemorySink(wide);
  WriteText(wide, std::string(200, 'x'));
  WriteText(wide, std::string(100, 'y'));
  EXPECT_EQ(44u, wide.column);
  WriteText(wide, "\r" + std::string(260, 'z'));
  EXPECT_EQ(4u, wide.column);
  // An empty view without a pointer (an empty field of a record) leaves the column.
  WriteText(wide, std::string_view());
  EXPECT_EQ(4u, wide.column);
}

TEST(ColumnRule, CountsModulo256) {
  TextSink sink;
  OpenMemorySink(sink);
  WriteText(sink, std::string(300, 'x'));
  EXPECT_EQ(44u, sink.column);
}

TEST(TabTo, Cases) {
  struct Case {
    int written;  // printable characters before the tabulation
    int target;
    const char* after;  // what the tabulation appends
  } const cases[] = {
      {16, 18, " "},   {17, 18, ""}, {20, 18, "\r\n                 "}, {0, 1, ""}, {0, 0, ""},
      {3, -5, "\r\n"}, {0, 256, ""},  // 255 modulo the width of a disk file
      {0, 258, "  "},
  };
  for (const auto& c : cases) {
    TextSink sink;
    OpenMemorySink(sink);
    const std::string before(static_cast<size_t>(c.written), 'a');
    WriteText(sink, before);
    TabTo(sink, c.target);
    EXPECT_EQ(before + c.after, MemoryText(sink)) << c.written << " -> " << c.target;
  }
}

TEST(TabTo, NextCharacterLandsInTheColumn) {
  TextSink sink;
  OpenMemorySink(sink);
  WriteText(sink, "Node");
  TabTo(sink, 18);
  WriteMasked(sink, "###", 5);
  EndLine(sink);
  EXPECT_EQ("Node               5\r\n", MemoryText(sink));
  EXPECT_EQ(0u, sink.column);
}

TEST(TabTo, ConsoleWidthIs80) {
  TextSink sink;
  OpenMemorySink(sink, true);
  TabTo(sink, 85);
  EXPECT_EQ(std::string(4, ' '), MemoryText(sink));
}

TEST(Spaces, ModuloWidthAndNegative) {
  struct Case {
    bool console;
    int n;
    size_t blanks;
  } const cases[] = {
      {false, 3, 3}, {false, 0, 0}, {false, -4, 0}, {false, 300, 45}, {true, 85, 5},
  };
  for (const auto& c : cases) {
    TextSink sink;
    OpenMemorySink(sink, c.console);
    Spaces(sink, c.n);
    EXPECT_EQ(std::string(c.blanks, ' '), MemoryText(sink)) << c.n;
    EXPECT_EQ(c.blanks, sink.column);
  }
}

TEST(Numbers, WrittenThroughTheSink) {
  TextSink sink;
  OpenMemorySink(sink);
  WriteNumber(sink, 7);
  WriteNumber(sink, -7);
  WriteNumber(sink, 7.0f / 6.0f);
  WriteMasked(sink, "###.#", 12.25f);
  WriteMasked(sink, "$###.##", 1.005);
  WriteMasked(sink, "###,###,###", int64_t{1234567});
  EXPECT_EQ(" 7 -7  1.166667  12.3$  1.01  1,234,567", MemoryText(sink));
  EXPECT_EQ(sink.buffer.size(), sink.column);
}

TEST(ConsoleFit, EndsTheLineBeforeAPieceThatDoesNotFit) {
  TextSink sink;
  OpenMemorySink(sink, true);
  WriteText(sink, std::string(75, 'a'));
  WriteText(sink, "12345");  // exactly fills the line
  EXPECT_EQ(80u, sink.column);
  WriteText(sink, "x");
  EXPECT_EQ(std::string(75, 'a') + "12345\r\nx", MemoryText(sink));

  OpenMemorySink(sink, true);
  WriteText(sink, std::string(78, 'a'));
  WriteNumber(sink, 1234);
  EXPECT_EQ(std::string(78, 'a') + "\r\n 1234 ", MemoryText(sink));

  // At column 0 a long piece is written as it is.
  OpenMemorySink(sink, true);
  WriteText(sink, std::string(90, 'b'));
  EXPECT_EQ(std::string(90, 'b'), MemoryText(sink));
}

TEST(ConsoleFit, NotForDiskFiles) {
  TextSink sink;
  OpenMemorySink(sink);
  WriteText(sink, std::string(78, 'a'));
  WriteNumber(sink, 1234);
  EXPECT_EQ(std::string(78, 'a') + " 1234 ", MemoryText(sink));
}

class FileSinkTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
};

TEST_F(FileSinkTest, WritesEverythingAcrossBufferRefills) {
  const std::string path = dir_.File("TLVXRpt.Txt");
  TextSink sink;
  OpenForWriting(sink, path);
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    WriteText(sink, "Line");
    WriteNumber(sink, i);
    EndLine(sink);
    expected += "Line " + std::to_string(i) + " \r\n";
  }
  CloseSink(sink);
  EXPECT_EQ(-1, sink.fd);
  EXPECT_EQ(expected, testing::ReadFile(path));
}

// A piece larger than the buffer goes to the file as it stands: behind
// what was buffered before it, ahead of what follows, the column as if it
// had been buffered; a full disk fails on it at once.
TEST_F(FileSinkTest, LargePieceFollowsTheBufferedText) {
  const std::string path = dir_.File("TLVXRpt.Txt");
  TextSink sink;
  OpenForWriting(sink, path);
  const std::string large = std::string(size_t{1} << 20, 'x') + "\r\nabc";
  WriteText(sink, "before ");
  WriteText(sink, large);
  EXPECT_EQ(3u, sink.column);
  WriteText(sink, " after");
  CloseSink(sink);
  EXPECT_EQ("before " + large + " after", testing::ReadFile(path));

  if (access("/dev/full", W_OK) != 0) return;
  OpenForWriting(sink, dir_.File("full.txt"));
  ASSERT_TRUE(testing::WriteToFullDisk(sink.fd));
  try {
    WriteText(sink, large);
    FAIL() << "no failure raised";
  } catch (const RunFailure& f) {
    EXPECT_EQ(61, f.number);
  }
  AbandonSink(sink);
}

TEST_F(FileSinkTest, TruncatesAnExistingFile) {
  const std::string path = dir_.Write("old.txt", "a much longer old content");
  TextSink sink;
  OpenForWriting(sink, path);
  WriteText(sink, "new");
  CloseSink(sink);
  EXPECT_EQ("new", testing::ReadFile(path));
}

TEST_F(FileSinkTest, OpenFailureRaises) {
  TextSink sink;
  try {
    OpenForWriting(sink, dir_.File("no/such/dir/file.txt"));
    FAIL() << "no failure raised";
  } catch (const RunFailure& f) {
    EXPECT_EQ(FailureNumberFromErrno(ENOENT), f.number);
  }
}

TEST_F(FileSinkTest, FullDiskRaises61AndAbandonDoesNot) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full on this system";
  TextSink sink;
  OpenForWriting(sink, dir_.File("full.txt"));
  ASSERT_TRUE(testing::WriteToFullDisk(sink.fd));
  WriteText(sink, "report line");
  try {
    CloseSink(sink);
    FAIL() << "no failure raised";
  } catch (const RunFailure& f) {
    EXPECT_EQ(61, f.number);
  }
  EXPECT_EQ(-1, sink.fd);

  OpenForWriting(sink, dir_.File("full.txt"));
  ASSERT_TRUE(testing::WriteToFullDisk(sink.fd));
  try {
    for (int i = 0; i < 100000; ++i) WriteText(sink, "a line that fills the buffer\r\n");
    FAIL() << "no failure raised";
  } catch (const RunFailure& f) {
    EXPECT_EQ(61, f.number);
  }
  AbandonSink(sink);  // must not raise
  EXPECT_EQ(-1, sink.fd);
}

// A sink left open (a failure unwinding past it) is abandoned: the file
// is closed and keeps only what had been written out.
TEST_F(FileSinkTest, GoingAwayOpenAbandonsTheBuffer) {
  const std::string path = dir_.File("TLVXMTmp.$$$");
  int fd = -1;
  {
    TextSink sink;
    OpenForWriting(sink, path);
    fd = sink.fd;
    WriteText(sink, "written out");
    FlushSink(sink);
    WriteText(sink, " still buffered");
  }
  EXPECT_EQ(-1, fcntl(fd, F_GETFD));
  EXPECT_EQ("written out", testing::ReadFile(path));
}

// A file of no name takes a text and hands it on to another file sink:
// behind what that one wrote and buffered, ahead of what follows, with the
// column of the text's end; the directory keeps no name of it.  Also where
// the kernel cannot copy between the two (a destination opened to append
// takes the way through memory).
TEST_F(FileSinkTest, UnnamedFileIsAppendedToAnother) {
  struct Case {
    const char* name;
    size_t size;     // bytes of the handed-on text
    bool appending;  // the destination opened with O_APPEND
  } const cases[] = {
      {"empty", 0, false},
      {"small", 100, false},
      {"past the buffer", (size_t{3} << 20) + 7, false},
      {"small, appending", 100, true},
      {"past the buffer, appending", (size_t{3} << 20) + 7, true},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    TextSink spill;
    if (!OpenUnnamedForWriting(spill, dir.path, "report")) GTEST_SKIP() << "no unnamed files here";
    std::string text;
    for (size_t i = 0; text.size() < c.size; ++i) text += "row " + std::to_string(i) + "\r\n";
    text.resize(c.size);
    WriteText(spill, text);
    const std::string path = dir.File("TLVXRpt.Txt");
    TextSink report;
    OpenForWriting(report, path);
    if (c.appending) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      ::close(report.fd);
      report.fd = fd;
    }
    WriteText(report, std::string(size_t{300} << 10, 'w'));  // written out already
    WriteText(report, "buffered ");
    AppendSinkFile(report, spill);
    EXPECT_EQ(spill.column, report.column) << c.name;
    WriteText(report, "after");
    CloseSink(report);
    AbandonSink(spill);
    EXPECT_EQ(std::string(size_t{300} << 10, 'w') + "buffered " + text + "after",
              testing::ReadFile(path))
        << c.name;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(std::vector<std::string>{"TLVXRpt.Txt"}, names) << c.name;
  }
}

}  // namespace
}  // namespace tlvx
