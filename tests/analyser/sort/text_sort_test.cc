/*
 * Checks the text sort's order and the rules that split record bytes into lines. Counting and
 * cutting share a view of line ends: a carriage return ends a line, a line feed alone does not,
 * and an unended last line still counts.
 */
#include "analyser/sort/text_sort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyser/sort/file_sort.h"
#include "tests/support/test_support.h"

namespace tlvx {
namespace {

TEST(SortTexts, UnsignedByteOrderAndShorterPrefixFirst) {
  // Bytes compare unsigned: 0x81 comes after "~" (0x7E), where signed chars would put it first.
  std::vector<std::string> list = {"abc", "ab", "Abc", "\x81x", "zz", "", "ab ", "~", "abc"};
  SortTexts(list, static_cast<int64_t>(list.size()));
  const std::vector<std::string> expected = {"",    "Abc", "ab", "ab ",  "abc",
                                             "abc", "zz",  "~",  "\x81x"};
  EXPECT_EQ(expected, list);

  SortTexts(list, static_cast<int64_t>(list.size()), true);
  EXPECT_EQ(std::vector<std::string>(expected.rbegin(), expected.rend()), list);
}

TEST(SortTexts, SortsOnlyTheFirstCount) {
  std::vector<std::string> list = {"c", "b", "a"};
  // Only "c" and "b" change places; "a" lies past the count and stays last though it is smallest.
  SortTexts(list, 2);
  EXPECT_EQ((std::vector<std::string>{"b", "c", "a"}), list);
  SortTexts(list, 0);
  EXPECT_EQ((std::vector<std::string>{"b", "c", "a"}), list);
}

TEST(TextBefore, Pairs) {
  EXPECT_TRUE(TextBefore("A", "a"));
  EXPECT_TRUE(TextBefore("z", "\xFE"));
  EXPECT_TRUE(TextBefore("ab", "abc"));
  EXPECT_FALSE(TextBefore("abc", "abc"));
  EXPECT_FALSE(TextBefore("b", "abc"));
}

TEST(CountLines, CountsCarriageReturnsAndAnUnendedLastLine) {
  struct Case {
    std::string bytes;
    int64_t count;
  };
  const Case cases[] = {
      {"", 0},       {"a\r\nb\r\n", 2},
      {"a\r\nb", 2}, {"a\r\nb\r\n\n\n", 2},  // line feeds after the last CR add nothing
      {"a\rb\r", 2}, {"\n", 1},
      {"abc", 1},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    // Small pieces, so that lines cross the piece boundaries.
    const std::string path = dir.Write("lines", c.bytes);
    // With pieces of two bytes, "a\r\nb" arrives as "a\r" and "\nb", so the line feed of a pair
    // must not start a line of its own.
    EXPECT_EQ(c.count, CountLines(path, 2)) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(c.count, CountLines(path)) << ::testing::PrintToString(c.bytes);
  }
  // A missing file gives -1, which keeps it apart from an empty one, which gives 0.
  EXPECT_EQ(-1, CountLines(dir.File("missing")));
}

TEST(CutIntoLines, FollowsTheLineReadingRules) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nlast", {"a", "last"}},
      {"a\rb\r\n", {"a", "b"}},
      {"a\nb\r\n", {"a\nb"}},                // an LF stays in the line
      {"a\n\rb\r\n", {"a\n\rb"}},            // so does a CR right after it
      {std::string("a\0b\r\n", 5), {"ab"}},  // NULs are dropped
      {"a\r\n\x1A"
       "b\r\n",
       {"a"}},  // Ctrl-Z ends the text
      {"\r\n\r\n", {"", ""}},
  };
  for (const Case& c : cases) {
    // The views do not own their characters, so this copy has to outlive them until the comparison
    // has built its strings.
    std::string bytes = c.bytes;
    const std::vector<std::string_view> views = CutIntoLines(bytes);
    EXPECT_EQ(c.lines, std::vector<std::string>(views.begin(), views.end()))
        << ::testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace tlvx
