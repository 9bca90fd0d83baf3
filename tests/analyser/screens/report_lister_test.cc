/*
 * Drives the text viewer one key per call and then the whole lister from a queue of keys, checking
 * the line number in the viewer's state against the text that is drawn. The state and the buffer
 * carry the position from call to call, while the action tells the viewer to open, continue or
 * close and reports back when it has ended. A negative top line number means that the end of the
 * text shows in the window; its size is still the line at the top. ListReport reads the queued
 * keys itself, so a test has to queue them all first, the one that ends it included. Without a
 * terminal it reads no keys and copies the report out instead.
 */
#include "analyser/screens/report_lister.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "analyser/screens/text_viewer.h"
#include "common/keys.h"
#include "common/terminal.h"
#include "tests/support/test_support.h"

namespace tlvx {
namespace {

using testing::TempDir;
using testing::WriteFile;

// With the default width each line is 22 bytes, line end included, and carries its own number, so
// a row on the screen tells which line of the file it came from.
std::string NumberedLines(int count, int width = 5) {
  std::string text;
  char line[32];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(line, sizeof line, "Row %0*d abcdefghij\r\n", width, i);
    text += line;
  }
  return text;
}

// The viewer as the lister drives it: one call per key, drawn into the
// memory screen (window rows 2 to 24).
class Viewer : public ::testing::Test {
 protected:
  void SetUp() override { UseMemoryTerminal(); }
  // Runs after a failed assertion too, so the viewer is told to close before the temporary
  // directory goes away.
  void TearDown() override {
    action = kViewerClose;
    ViewTextFile(path, key, action, state, buffer.data());
  }
  void Open(const std::string& text) {
    path = dir.File("TLVXRpt.Txt");
    WriteFile(path, text);
    action = kViewerOpen;
    key = 0;
    ViewTextFile(path, key, action, state, buffer.data());
  }
  void Press(int k, int times = 1) {
    for (int i = 0; i < times; ++i) {
      key = k;
      ViewTextFile(path, key, action, state, buffer.data());
    }
  }
  // Window row `n` (1..23) without its trailing blanks.
  static std::string WindowRow(int n) {
    // The window starts on screen row 2, so window row 1 is RowText(2). With the trailing blanks
    // gone, an empty result means a blank row.
    std::string row = RowText(n + 1);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
  }
  // The number the top window row shows, read from its text.
  static int TopShown() { return std::stoi(WindowRow(1).substr(4, 5)); }

  TempDir dir;
  std::string path;
  // The caller supplies the buffer, and the same one is passed with every call, since the viewer
  // works from it between keys.
  std::vector<char> buffer = std::vector<char>(kViewerBufferSize);
  ViewerState state;
  int key = 0;
  int action = kViewerOpen;
};

TEST_F(Viewer, AShortReportShowsTheEndMarkAndDoesNotMoveDown) {
  Open(NumberedLines(5));
  EXPECT_EQ(-1, state.topLineNumber);
  EXPECT_EQ("Row 00005 abcdefghij", WindowRow(5));
  EXPECT_EQ("", WindowRow(6));
  for (int k : {kKeyDown, kKeyPgDn, kKeyEnd}) {
    Press(k);
    EXPECT_EQ(-1, state.topLineNumber);
    EXPECT_EQ("Row 00001 abcdefghij", WindowRow(1));
  }
}

TEST_F(Viewer, EndAndUpOnATwoHundredLineReport) {
  Open(NumberedLines(200));
  EXPECT_EQ(1, state.topLineNumber);
  Press(kKeyEnd);
  EXPECT_EQ(-179, state.topLineNumber);
  EXPECT_EQ("Row 00179 abcdefghij", WindowRow(1));
  EXPECT_EQ("Row 00200 abcdefghij", WindowRow(22));
  EXPECT_EQ("", WindowRow(23));
  Press(kKeyUp);
  EXPECT_EQ(178, state.topLineNumber);
  EXPECT_EQ("Row 00178 abcdefghij", WindowRow(1));
  EXPECT_EQ("Row 00200 abcdefghij", WindowRow(23));
  Press(kKeyDown);
  EXPECT_EQ(-179, state.topLineNumber);
  Press(kKeyDown);
  // A second Down at the end must not move on.
  EXPECT_EQ(-179, state.topLineNumber);
}

TEST_F(Viewer, PageMovements) {
  struct Case {
    int startLine;
    int key;
    int expected;
  };
  // A page is 23 lines: 1 goes to 24, and 170 to 193, where the end shows. From 178 a full page
  // would reach 201, past the last line, so the viewer stops at 179 as End does; going up from 10
  // stops at 1.
  const Case cases[] = {
      {1, kKeyPgDn, 24},     {24, kKeyPgUp, 1}, {10, kKeyPgUp, 1}, {170, kKeyPgDn, -193},
      {178, kKeyPgDn, -179}, {1, kKeyUp, 1},    {1, kKeyDown, 2},  {100, kKeyHome, 1},
  };
  for (const Case& c : cases) {
    Open(NumberedLines(200));
    // The start line is reached with Down alone and checked before the key under test. In this
    // file 178 is the last line that can be at the top without the end in view.
    Press(kKeyDown, c.startLine - 1);
    ASSERT_EQ(c.startLine, state.topLineNumber);
    Press(c.key);
    EXPECT_EQ(c.expected, state.topLineNumber) << c.startLine << " key " << c.key;
    // The number kept in the state and the line really drawn could drift apart, so both are
    // compared.
    EXPECT_EQ(c.expected < 0 ? -c.expected : c.expected, TopShown());
  }
}

TEST_F(Viewer, SidewaysMovesAndHome) {
  Open(NumberedLines(200));
  Press(kKeyLeft);
  EXPECT_EQ(0, state.horizontalOffset);
  Press(kKeyRight, 3);
  // Three columns to the right drop the word "Row" from the first window row to the last.
  EXPECT_EQ(" 00001 abcdefghij", WindowRow(1));
  EXPECT_EQ(" 00023 abcdefghij", WindowRow(23));
  Press(kKeyDown, 5);
  Press(kKeyHome);
  EXPECT_EQ(0, state.horizontalOffset);
  EXPECT_EQ(1, state.topLineNumber);
  EXPECT_EQ("Row 00001 abcdefghij", WindowRow(1));
}

TEST_F(Viewer, OtherKeysDoNothingAndEscEnds) {
  Open(NumberedLines(200));
  Press(kKeyDown);
  for (int k : {int{'a'}, kKeyGreyMinus, kKeyPad5, kKeyGreyPlus, kKeyIns, kKeyF1, 13}) {
    Press(k);
    EXPECT_EQ(2, state.topLineNumber) << k;
    EXPECT_EQ(kViewerContinue, action);
  }
  Press(kKeyEscape);
  EXPECT_EQ(kViewerEnded, action);
  // The handle of -1 shows that the file is closed once Esc has ended the viewer.
  EXPECT_EQ(-1, state.fileHandle);
}

TEST_F(Viewer, TabsCarriageReturnsAndControlCodes) {
  // A tab runs to the next multiple of eight, so "b" lands in the ninth column. A carriage return
  // alone goes back to the start of the row, where "X" overwrites "a". Control codes are drawn as
  // characters, and 0x1A does not end the file. A line of 100 is cut at 80 without wrapping, and
  // the last line counts even with no line end.
  Open("a\tb\r\nabc\rX\n\x01\x1A\xB3\x07\r\n" + std::string(100, 'w') + "\r\nlast");
  EXPECT_EQ("a       b", WindowRow(1));
  EXPECT_EQ("Xbc", WindowRow(2));
  EXPECT_EQ("\x01\x1A\xB3\x07", WindowRow(3));
  EXPECT_EQ(std::string(80, 'w'), WindowRow(4));
  EXPECT_EQ("last", WindowRow(5));
  EXPECT_EQ(-1, state.topLineNumber);
  EXPECT_EQ(10, CellAt(2, 1).attr);
}

// Far more than the buffer holds: every movement that crosses a half must
// keep the line number and the line shown in step.
TEST_F(Viewer, AFileOfManyBuffersStaysInStep) {
  Open(NumberedLines(5000));
  Press(kKeyEnd);
  // The expected numbers follow from the keys: End stops at 5000 - 21 = 4979, 700 lines up give
  // 4279, 100 pages of 23 up give 1979 and 50 pages down 3129.
  EXPECT_EQ(-4979, state.topLineNumber);
  EXPECT_EQ("Row 05000 abcdefghij", WindowRow(22));
  Press(kKeyUp, 700);
  EXPECT_EQ(4279, state.topLineNumber);
  EXPECT_EQ(4279, TopShown());
  Press(kKeyPgUp, 100);
  EXPECT_EQ(1979, state.topLineNumber);
  EXPECT_EQ(1979, TopShown());
  Press(kKeyPgDn, 50);
  EXPECT_EQ(3129, state.topLineNumber);
  EXPECT_EQ(3129, TopShown());
  Press(kKeyHome);
  EXPECT_EQ(1, TopShown());
  EXPECT_EQ(0, state.blockPosition);
}

TEST_F(Viewer, ALineLongerThanTheBuffer) {
  Open("first\r\n" + std::string(40000, 'a') + "\r\nthird\r\n" + NumberedLines(30));
  EXPECT_EQ(std::string(80, 'a'), WindowRow(2));
  EXPECT_EQ("third", WindowRow(3));
  Press(kKeyDown, 2);
  EXPECT_EQ(3, state.topLineNumber);
  EXPECT_EQ("third", WindowRow(1));
  Press(kKeyUp);
  EXPECT_EQ(std::string(80, 'a'), WindowRow(1));
  Press(kKeyUp);
  EXPECT_EQ("first", WindowRow(1));
  EXPECT_EQ(1, state.topLineNumber);
}

TEST(ListerRows, StatusRowAndTitle) {
  struct Case {
    int64_t line;
    std::string name;
    std::string expected;
  };
  // The bytes before PgUp are the code page 437 arrows. In the cases below "\xB3" stands apart
  // from "File" because F is a hexadecimal digit and would be read as part of the escape; QUIT
  // needs no such split.
  const std::string tail = "\xB3QUIT: ESC or X  MOVE: \x18\x19\x1B\x1A PgUp PgDn Home End";
  // The number whole at any length, and never negative.
  const Case cases[] = {
      {1, "TLVXRpt.Txt",
       "Line: 1   \xB3"
       "File:TLVXRpt.Txt    " +
           tail},
      {-1, "TLVXRpt.Txt",
       "Line: 1   \xB3"
       "File:TLVXRpt.Txt    " +
           tail},
      {-179, "TLVXRpt.Txt",
       "Line: 179   \xB3"
       "File:TLVXRpt.Txt    " +
           tail},
      {1381, "TLVXRpt.Txt",
       "Line: 1381   \xB3"
       "File:TLVXRpt.Txt    " +
           tail},
      {-12345678, "A_Very_Long_Report_Name.Txt",
       "Line: 12345678   \xB3"
       "File:A_Very_Long_Rep" +
           tail},
  };
  // The file name is padded or cut to 15 characters, while the number takes the room it needs and
  // pushes the rest to the right.
  for (const Case& c : cases) EXPECT_EQ(c.expected, ListerStatusRow(c.line, c.name)) << c.line;
  EXPECT_EQ(std::string(11, ' ') + "Binkley/MilqueToast Quorvantiles - Tolvex Version 2.00" +
                std::string(11, ' '),
            ListerTitleRow());
}

TEST(ListReport, KeysUntilXThenTheLastRowIsCleared) {
  TempDir dir;
  WriteFile(dir.File("TLVXRpt.Txt"), NumberedLines(200));
  UseMemoryTerminal();
  // The "a" must be passed over and the "x" must end the lister; without such a key at the end of
  // the queue it would go on asking for more.
  for (int k : {kKeyDown, kKeyEnd, int{'a'}, int{'x'}}) QueueTestKey(k);
  ListReport(dir.File("TLVXRpt.Txt"));
  // The closing line end scrolled the screen by one row.
  EXPECT_EQ("Row 00179 abcdefghij", RowText(1).substr(0, 20));
  EXPECT_EQ(std::string(80, ' '), RowText(25));
  EXPECT_EQ(0, CellAt(25, 1).attr);
  EXPECT_EQ("Line: 179", RowText(24).substr(0, 9));
  EXPECT_EQ(0x70, CellAt(24, 1).attr);
}

// As iconv -f CP437 makes it: UTF-8 where the locale says so, else the
// plain-ASCII stand-ins; the bytes below 128 as they are.
TEST(ListReport, WithoutATerminalTheReportIsCopiedInTheLocalesCharacters) {
  TempDir dir;
  // The 3000 numbered lines make 66,000 bytes, so the copy is checked well beyond a short report.
  const std::string report = "\xD5\xCD\xB8\r\n\xB3 a\x01\t\xB3\r\n" + NumberedLines(3000);
  WriteFile(dir.File("TLVXRpt.Txt"), report);
  struct Case {
    const char* locale;
    std::string head;
  };
  const Case cases[] = {
      {"C.UTF-8", "\u2552\u2550\u2555\r\n\u2502 a\x01\t\u2502\r\n"},
      {"en_US.utf8", "\u2552\u2550\u2555\r\n\u2502 a\x01\t\u2502\r\n"},
      {"C", "+=+\r\n| a\x01\t|\r\n"},
  };
  const char* saved = std::getenv("LC_ALL");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  const std::string before = saved ? saved : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    // LC_ALL is the variable to set, as it overrides LC_CTYPE and LANG whatever the machine
    // running the test has in them.
    setenv("LC_ALL", c.locale, 1);
    std::string out;
    UsePlainTerminal(&out);
    ListReport(dir.File("TLVXRpt.Txt"));
    EXPECT_EQ(c.head + NumberedLines(3000), out);
  }
  if (saved) {
    setenv("LC_ALL", before.c_str(), 1);
  } else {
    // A variable that was not set before is removed again, since an empty one would not be the
    // same.
    unsetenv("LC_ALL");
  }
  UseMemoryTerminal();
}

// The lister's own keys, on the memory screen.
TEST(ListReport, PagerKeys) {
  TempDir dir;
  std::string report = NumberedLines(300);
  report.replace(report.find("Row 00150 abcdefghij"), 20, "Row 00150 Needle here");
  report.replace(report.find("Row 00250 abcdefghij"), 20, "Row 00250 needle again");
  WriteFile(dir.File("TLVXRpt.Txt"), report);
  struct Case {
    const char* what;
    std::vector<int> keys;  // then q
    std::string top;        // the top window row
    std::string status;     // the start of the status row, before the end
  };
  // Types "nEx", takes back the "x" and ends as "nEEDLE", which must find both "Needle" and
  // "needle". While a search is being typed, "n" and "x" are letters and not commands.
  const std::vector<int> search = {'/', 'n', 'E', 'x', kKeyBackspace,
                                   'E', 'D', 'L', 'E', kKeyEnter};
  auto with = [&](std::vector<int> more) {
    std::vector<int> keys = search;
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
  };
  const Case cases[] = {
      {"q alone", {}, "Row 00001 abcdefghij", "Line: 1 "},
      {"/ finds the next line", search, "Row 00150 Needle here", "Line: 150 "},
      {"n the one after", with({'n'}), "Row 00250 needle again", "Line: 250 "},
      {"N back", with({'n', 'N'}), "Row 00150 Needle here", "Line: 150 "},
      {"no more", with({'n', 'n'}), "Row 00250 needle again", "Line: 250 "},
      {"Esc leaves the search", {'/', 'x', kKeyEscape}, "Row 00001 abcdefghij", "Line: 1 "},
      {"? shows the keys, any key goes back",
       {'?', 'x', kKeyDown},
       "Row 00002 abcdefghij",
       "Line: 2 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseMemoryTerminal();
    for (int k : c.keys) QueueTestKey(k);
    QueueTestKey('q');
    // The screen as q leaves it: moved up a row by the closing line end.
    ListReport(dir.File("TLVXRpt.Txt"));
    EXPECT_EQ(c.top, RowText(1).substr(0, c.top.size()));
    EXPECT_EQ(c.status, RowText(24).substr(0, c.status.size()));
  }
}

TEST(ListReport, AFileThatCannotBeOpenedEndsAtOnce) {
  TempDir dir;
  UseMemoryTerminal();
  // The waiting key is the probe: a lister that went on to its key loop would take it from the
  // queue.
  QueueTestKey(kKeyDown);
  ListReport(dir.File("missing.txt"));
  EXPECT_TRUE(KeyboardAvailable());  // no key was read
}

}  // namespace
}  // namespace tlvx
