#include "common/utilities.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "tests/support/test_support.h"

namespace tlvx {
namespace {

using namespace std::string_literals;

struct TokenCase {
  std::string text;
  std::string delimiters;
  int position;
  std::string token;
  int positionAfter;
};

TEST(NextToken, Table) {
  const TokenCase cases[] = {
      {"a,b", ",", 1, "a", 3},
      {"a,b", ",", 3, "b", 4},
      {"a,b", ",", 4, "", 3},          // just past the end moves back by one
      {"  ab cd", " ", 1, "  ab", 6},  // leading blanks belong to the token
      {"", ",", 1, "", 0},
      {",b", ",", 1, "", 2},  // text begins with the delimiter
      {"a,b", ",", 2, "", 3},
      {"abc", ",", 0, "abc", 4},        // positions below 1 start at the front
      {" \t\0"s, ",", 1, " \t\0"s, 3},  // only blanks, tabs and NULs
      {"\tx;y,z", ",;", 1, "\tx", 4},   // any byte of the set ends the token
      {"x\0y,z"s, ",", 1, "x\0y"s, 5},
      {"with  x", " ", 6, " x", 8},  // a blank after a blank is part of the token
  };
  for (const TokenCase& c : cases) {
    int position = c.position;
    EXPECT_EQ(c.token, NextToken(position, c.text, c.delimiters)) << "text '" << c.text << "'";
    EXPECT_EQ(c.positionAfter, position) << "text '" << c.text << "' from " << c.position;
  }
}

TEST(FindLast, Table) {
  struct Case {
    int start;
    std::string text, pattern;
    int expected;
  };
  const Case cases[] = {
      {-1, "abcabcabc", "bc", 8},
      {7, "abcabcabc", "bc", 5},
      {5, "abcabcabc", "bc", 5},  // an occurrence beginning at start counts
      {1, "abcabcabc", "bc", 0},  // start before the first occurrence
      {0, "abcabcabc", "a", 0},
      {-1, "xabcx", "a?c", 2},
      {-1, "a?c", "a?c", 1},  // "?" also matches a "?" of the text
      {-1, "ab", "abc", 0},   // pattern longer than text
      {-1, "ABC", "b", 0},    // case counts
      {-1, "/usr/local/bin/tolvex", "/", 15},
      {100, "abab", "ab", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, FindLast(c.start, c.text, c.pattern))
        << c.pattern << " in " << c.text << " from " << c.start;
  }
}

TEST(LastFilledIndex, Slots) {
  const std::string slots[] = {"BINKLEY.LOG", "", "TWO.LOG", "", ""};
  EXPECT_EQ(2, LastFilledIndex(slots, 4));
  EXPECT_EQ(0, LastFilledIndex(slots, 1));  // slot 0 is never examined
  EXPECT_EQ(0, LastFilledIndex(slots, 0));
  const std::string full[] = {"", "A", "B", "C"};
  EXPECT_EQ(3, LastFilledIndex(full, 3));
}

TEST(TrimText, Table) {
  const std::pair<std::string, std::string> cases[] = {
      {"\tab ", "\tab"},  // a tab stays
      {"ab\0\0 \0"s, "ab"}, {" \0 "s, ""}, {"", ""}, {"  a b  ", "a b"}, {"\0x"s, "x"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(expected, TrimText(text));
}

TEST(ToPlainAscii, PartOneHeading) {
  // Part I heading: corners and tees of code page 437 around horizontal lines.
  std::string rpt01 = "\xDA" + std::string(18, '\xC4') + "\xC2" + std::string(36, '\xC4') + "\xC2" +
                      std::string(18, '\xC4') + "\xBF";
  ASSERT_EQ(76u, rpt01.size());
  ToPlainAscii(rpt01);
  EXPECT_EQ(
      "+" + std::string(18, '-') + "+" + std::string(36, '-') + "+" + std::string(18, '-') + "+",
      rpt01);
}

TEST(ToPlainAscii, Mapping) {
  std::string text;
  for (int c = 0; c < 256; ++c) text += static_cast<char>(c);
  ToPlainAscii(text);
  ASSERT_EQ(256u, text.size());
  for (int c = 0; c < 256; ++c) {
    char expected = '+';
    if (c < 128)
      expected = static_cast<char>(c);
    else if ((c >= 176 && c <= 179) || c == 186 || (c >= 219 && c <= 222))
      expected = '|';
    else if (c == 196)
      expected = '-';
    else if (c == 205 || c == 240)
      expected = '=';
    EXPECT_EQ(expected, text[c]) << "code " << c;
  }
}

TEST(ErrorText, Table) {
  const std::pair<int, const char*> cases[] = {
      {7, "Out of memory"},          {14, "Out of string space"},
      {25, "Device fault"},          {27, "Out of paper"},
      {52, "Bad file number"},       {53, "File not found"},
      {57, "Device I/O error"},      {58, "File already exists"},
      {61, "Disk is full"},          {62, "Input past end"},
      {64, "Bad filename"},          {67, "Directory is full"},
      {68, "Device unavailable"},    {70, "Write protect violation"},
      {71, "Drive not ready"},       {72, "Disk media error"},
      {73, "Network not installed"}, {74, "Rename across disks"},
      {75, "Access denied"},         {76, "Path not found"},
      {77, "Invalid drive spec"},    {78, "Too many handles"},
      {79, "Bad FAT image"},         {80, "Invalid time data"},
      {81, "Invalid date data"},     {82, "Invalid parameter"},
      {83, "Buffer too small"},      {84, "Current directory renamed"},
      {85, "Locking conflict"},      {86, "Sharing conflict"},
      {87, "Read-only conflict"},    {100, "Insufficient number of elements"},
      {5, "Undefined error"},        {0, "Undefined error"},
      {-53, "Undefined error"},      {53 + 256, "Undefined error"},
      {128, "Undefined error"},      {1002, "Undefined error"},
  };
  for (const auto& [number, text] : cases) EXPECT_EQ(text, ErrorText(number)) << number;
}

TEST(ProgramPath, IsTheRunningExecutable) {
  const std::string path = ProgramPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ('/', path.front());
  EXPECT_EQ(path.size() - 12, path.rfind("common_tests"));
  char* real = realpath(path.c_str(), nullptr);
  ASSERT_NE(nullptr, real);
  EXPECT_EQ(path, real);
  std::free(real);
}

class FileExistsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("binkley.log", "x");
    dir.Write("Data.TXT", "x");
    dir.MakeDir("Logs");
    dir.Write("Logs/a.LOG", "x");
    dir.MakeDir("sub.dir");
    dir.MakeDir("only");
    dir.Write("only/readme", "x");
    dir.MakeDir("dirs/inner.log");
  }
  testing::TempDir dir;
};

TEST_F(FileExistsTest, Table) {
  const std::pair<std::string, bool> cases[] = {
      {"binkley.log", true},
      {"BINKLEY.LOG", true},
      {"DATA.TXT", true},
      {"data.txt", true},
      {"SUB.DIR", false},  // a directory never matches
      {"sub.dir", false},
      {"MISSING.LOG", false},
      {"*.LOG", true},  // wildcards match without regard to case
      {"B*", true},
      {"?INKLEY.LOG", true},
      {"BINKLEY.???", true},
      {"BINKLEY.??", false},
      {"X*", false},
      {"S*", false},  // only a directory matches
      {"LOGS/A.LOG", true},
      {"LOGS\\A.LOG", true},  // a DOS separator is accepted as well
      {"LOGS/*.LOG", true},
      {"LOGS/*", true},
      {"NOPE/A.LOG", false},
      {"NOPE/*", false},
      {"ONLY/*.*", true},  // "*.*" also finds names without extension
      {"ONLY/README.*", true},
      {"DIRS/*.LOG", false},
      {"BINKLEY.LOG/X", false},
      {"LOGS/", false},
      {std::string(300, 'A'), false},  // longer than the system allows: no failure
      {std::string(5000, 'A') + "/*", false},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(expected, FileExists(dir.File(name))) << name;
  }
  EXPECT_FALSE(FileExists(""));
  EXPECT_TRUE(FileExists(dir.path + "//LOGS//A.LOG"));
}

TEST_F(FileExistsTest, RelativeNamesInTheCurrentDirectory) {
  // The check runs in a child so that this process keeps its directory.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const bool ok = chdir(dir.path.c_str()) == 0 && FileExists("BINKLEY.LOG") &&
                    FileExists("*.txt") && FileExists("logs/A.log") && !FileExists("LOGS") &&
                    !FileExists("NONE.LOG");
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace tlvx
