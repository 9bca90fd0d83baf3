// TextSource: line reading (CR, CR LF and lone LF end a line; Ctrl-Z ends
// the file; NULs vanish) and the comma-separated fields of record files.
#include "common/text_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/failure.h"
#include "tests/support/test_support.h"

namespace tlvx {
namespace {

using Lines = std::vector<std::string>;

// Testing AtEnd before the first read lets an empty source give an empty list, where ReadLine
// would raise failure 62.
Lines AllLines(TextSource& source) {
  Lines lines;
  while (!AtEnd(source)) lines.push_back(ReadLine(source));
  return lines;
}

// Gives the number of the RunFailure that action raises, or 0 when it returns normally; other
// exceptions pass through. As a plain function pointer, action can only be a lambda without
// captures, so the source is handed in separately.
int FailureOf(void (*action)(TextSource&), TextSource& source) {
  try {
    action(source);
  } catch (const RunFailure& f) {
    return f.number;
  }
  return 0;
}

// The Ctrl-Z literals are split in two because a hex escape also takes in the hex digits after it.
// The NUL case gives its length, 8, since a plain literal would stop at the first NUL; its NUL
// between CR and LF does not split the pair, so the lines are "ab" and "c".
TEST(ReadLine, LineEnds) {
  struct Case {
    std::string bytes;
    Lines lines;
  } const cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},      // last line without its line end
      {"a\rb\r", {"a", "b"}},      // CR alone
      {"a\nb\n", {"a", "b"}},      // LF alone
      {"a\n\rb", {"a", "", "b"}},  // LF then a CR that starts a new end
      {"\r\n\r\n", {"", ""}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\x1A"
       "b\r\nc",
       {"a"}},  // Ctrl-Z ends the file
      {"\x1A"
       "abc",
       {}},
      {std::string("a\0b\r\0\nc\0", 8), {"ab", "c"}},  // NULs are dropped
      {"\xB3 box \xC4\r\n", {"\xB3 box \xC4"}},
  };
  for (const auto& c : cases) {
    TextSource source;
    OpenMemorySource(source, c.bytes);
    EXPECT_EQ(c.lines, AllLines(source)) << ::testing::PrintToString(c.bytes);
    // Reading into one reused string gives the same lines.
    OpenMemorySource(source, c.bytes);
    Lines reused;
    // Starts non-empty so that a read that appended, or left the string alone for an empty line,
    // would show.
    std::string line = "left over";
    while (!AtEnd(source)) {
      ReadLineInto(source, line);
      reused.push_back(line);
    }
    EXPECT_EQ(c.lines, reused) << ::testing::PrintToString(c.bytes);
  }
}

TEST(ReadLine, NothingLeftIs62) {
  TextSource source;
  OpenMemorySource(source, "only\r\n");
  EXPECT_EQ("only", ReadLine(source));
  EXPECT_TRUE(AtEnd(source));
  EXPECT_EQ(62, FailureOf([](TextSource& s) { ReadLine(s); }, source));
}

TEST(ReadLine, LongLinesAreWhole) {
  const std::string longLine(200000, 'x');
  TextSource source;
  OpenMemorySource(source, longLine + "\r\nend");
  EXPECT_EQ(longLine, ReadLine(source));
  EXPECT_EQ("end", ReadLine(source));
}

// An unquoted text field keeps the blanks before its comma, while numbers drop blanks on both
// sides and a quoted field keeps its inner comma. Width 15 adds eight blanks to Unknown.
TEST(Fields, RecordOfMixedKinds) {
  TextSource source;
  OpenMemorySource(source,
                   "2:280/1234     ,  17, -3 ,1.5E+2,\"a, quoted\" ,plain text\r\n"
                   "Unknown,5\r\n");
  EXPECT_EQ("2:280/1234     ", ReadTextField(source));
  EXPECT_EQ(17, ReadIntField(source));
  EXPECT_EQ(-3, ReadIntField(source));
  EXPECT_DOUBLE_EQ(150.0, ReadRealField(source));
  EXPECT_EQ("a, quoted", ReadTextField(source));
  EXPECT_EQ("plain text", ReadTextField(source));
  // A record may be read by several calls: the line end ended the field.
  EXPECT_EQ("Unknown        ", ReadTextField(source, 15));
  EXPECT_EQ(5, ReadIntField(source));
  EXPECT_TRUE(AtEnd(source));
  EXPECT_EQ(62, FailureOf([](TextSource& s) { ReadIntField(s); }, source));
  EXPECT_EQ(62, FailureOf([](TextSource& s) { ReadTextField(s); }, source));
}

// D works as an exponent letter, and a number stops at the first byte that cannot belong to it, so
// 12abc gives 12. INT64_MAX must come out exact, which a detour through double would spoil, as
// double cannot hold that value.
TEST(Fields, NumericConversions) {
  struct Case {
    const char* text;
    int64_t asInt;
    double asReal;
  } const cases[] = {
      {"0", 0, 0.0},
      {"+42", 42, 42.0},
      {"-17", -17, -17.0},
      {"3000000000", 3000000000LL, 3e9},
      {"9223372036854775807", INT64_MAX, 9223372036854775807.0},
      {"2.5", 2, 2.5},  // halves round to even
      {"-3.5", -4, -3.5},
      {".25", 0, 0.25},
      {"1D3", 1000, 1000.0},
      {"12abc", 12, 12.0},
      {"abc", 0, 0.0},
      {"", 0, 0.0},
  };
  for (const auto& c : cases) {
    TextSource ints;
    OpenMemorySource(ints, std::string(c.text) + "\r\n");
    EXPECT_EQ(c.asInt, ReadIntField(ints)) << c.text;
    TextSource reals;
    OpenMemorySource(reals, std::string(c.text) + ",");
    EXPECT_DOUBLE_EQ(c.asReal, ReadRealField(reals)) << c.text;
  }
}

// A blank ends a number even with no comma behind it, so 34 and 56 are two fields.
TEST(Fields, NumberEndsAtBlankAndSkipsToTheComma) {
  TextSource source;
  OpenMemorySource(source, "12   ,34 56\r\n,7");
  EXPECT_EQ(12, ReadIntField(source));
  EXPECT_EQ(34, ReadIntField(source));
  EXPECT_EQ(56, ReadIntField(source));
  // The line end finished the field of 56; what follows is an empty field.
  EXPECT_EQ(0, ReadIntField(source));
  EXPECT_EQ(7, ReadIntField(source));
}

// Blanks alone make an empty field. Width 4 cuts abcdefghij to abcd and drops the rest: the next
// read already gets the quoted empty field, filled to three blanks.
TEST(Fields, EmptyTextFieldsAndFixedWidth) {
  TextSource source;
  OpenMemorySource(source, ",  ,abcdefghij\r\n\"\"\r\n");
  EXPECT_EQ("", ReadTextField(source));
  EXPECT_EQ("", ReadTextField(source));
  EXPECT_EQ("abcd", ReadTextField(source, 4));
  EXPECT_EQ("   ", ReadTextField(source, 3));
  EXPECT_TRUE(AtEnd(source));
}

class FileSourceTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
};

TEST_F(FileSourceTest, ReadsAcrossChunks) {
  std::string bytes;
  Lines expected;
  for (int i = 0; i < 30000; ++i) {
    expected.push_back("line " + std::to_string(i));
    bytes += expected.back() + (i % 2 ? "\r\n" : "\n");
  }
  // The Ctrl-Z stays a string of its own, since the "a" of "after" would otherwise become part of
  // the hex escape.
  const std::string path = dir_.Write("TLVXRpt.Dat", bytes + "\x1A" + "after the end");
  TextSource source;
  OpenForReading(source, path);
  EXPECT_EQ(expected, AllLines(source));
  CloseSource(source);
  EXPECT_EQ(-1, source.fd);
}

TEST_F(FileSourceTest, GoingAwayClosesTheFile) {
  const std::string path = dir_.Write("TLVXRpt.Dat", "one line");
  int fd = -1;
  {
    TextSource source;
    OpenForReading(source, path);
    fd = source.fd;
    ASSERT_GE(fd, 0);
  }
  // F_GETFD gives -1 for a closed descriptor. Nothing may open a file between the closing brace
  // and this check, or the number could be in use again.
  EXPECT_EQ(-1, fcntl(fd, F_GETFD));
}

TEST_F(FileSourceTest, MissingFileIs53) {
  TextSource source;
  try {
    OpenForReading(source, dir_.File("TLVXMTmp.$$$"));
    FAIL() << "no failure raised";
  } catch (const RunFailure& f) {
    EXPECT_EQ(53, f.number);
  }
}

// Linux lets open succeed on a directory for reading, so the refusal cannot rest on open alone,
// and the descriptor must not stay behind in the source.
TEST_F(FileSourceTest, DirectoryIsRefused) {
  TextSource source;
  try {
    OpenForReading(source, dir_.path);
    FAIL() << "no failure raised";
  } catch (const RunFailure& f) {
    EXPECT_EQ(FailureNumberFromErrno(EISDIR), f.number);
  }
  EXPECT_EQ(-1, source.fd);
}

}  // namespace
}  // namespace tlvx
