/*
 * Drives the terminal without a real screen or keyboard. Most tests switch to a memory screen,
 * draw on it, then read back rows, cells, attributes and the cursor, all counted from 1. The last
 * one sends plain output to a string instead.
 */
#include "common/terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace tlvx {
namespace {

class MemoryScreen : public ::testing::Test {
 protected:
  void SetUp() override { UseMemoryTerminal(); }
};

// From column 78, a, b and c fill columns 78 to 80 and d wraps to row 2, leaving the cursor at
// column 2. RowText gives a string counted from 0, hence substr(77).
TEST_F(MemoryScreen, TextWrapsAfterColumn80AndScrollsBelowRow25) {
  MoveCursor(1, 78);
  PutText("abcd");
  EXPECT_EQ("abc", RowText(1).substr(77));
  EXPECT_EQ('d', RowText(2)[0]);
  EXPECT_EQ(2, CursorRow());
  EXPECT_EQ(2, CursorColumn());

  MoveCursor(25, 1);
  PutText("last");
  NewLine();
  EXPECT_EQ(25, CursorRow());
  EXPECT_EQ(1, CursorColumn());
  EXPECT_EQ("last", RowText(24).substr(0, 4));
  EXPECT_EQ(std::string(80, ' '), RowText(25));
  EXPECT_EQ('d', RowText(1)[0]);  // the first row went off the top
}

TEST_F(MemoryScreen, ColoursAndAttributes) {
  // The background goes in the high four bits and the foreground in the low: 4 * 16 + 12 = 0x4C.
  // Foreground 30 is 14 plus blink, which sets 0x80.
  EXPECT_EQ(0x4C, ColourAttribute(12, 4));
  EXPECT_EQ(0x8E, ColourAttribute(30, 0));  // 16 and more blink
  // The names stand for the PC's numbers, which the screens' layouts give.
  EXPECT_EQ(0x8E, ColourAttribute(Blinking(kYellow), kBlack));
  EXPECT_EQ(0x70, ColourAttribute(kBlack, kLightGrey));
  EXPECT_EQ(0x4C, ColourAttribute(kLightRed, kRed));
  EXPECT_EQ(0x07, kNormalAttribute);
  SetColours(14, 4);
  PutText("x");
  EXPECT_EQ(0x4E, CellAt(1, 1).attr);
  SetForeground(11);
  EXPECT_EQ(0x4B, CurrentAttribute());
}

TEST_F(MemoryScreen, FillBlockKeepsOrSetsColours) {
  SetColours(14, 1);
  PutText("keep");
  // An attribute of -1 changes the characters only, so 0x1E stays; 0 is a real attribute and is
  // stored.
  FillBlock(1, 2, 1, 3, ' ', -1);
  EXPECT_EQ("k  p", RowText(1).substr(0, 4));
  EXPECT_EQ(0x1E, CellAt(1, 2).attr);
  FillBlock(1, 1, 1, 1, ' ', 0);
  EXPECT_EQ(0, CellAt(1, 1).attr);
  EXPECT_EQ(1, CursorRow());
  EXPECT_EQ(5, CursorColumn());
}

TEST_F(MemoryScreen, CellsPastTheRightEdgeAreDropped) {
  ScreenCell cells[4] = {{'w', 7}, {'x', 7}, {'y', 7}, {'z', 7}};
  PutCells(3, 78, cells, 4);
  EXPECT_EQ("wxy", RowText(3).substr(77));
  EXPECT_EQ(' ', RowText(4)[0]);
}

TEST_F(MemoryScreen, QueuedKeysThenEscape) {
  QueueTestKey(-72);
  EXPECT_TRUE(KeyWaiting(0));
  EXPECT_EQ(-72, PollKey(0));
  EXPECT_EQ(0, PollKey(0));
  EXPECT_EQ(27, WaitForKey());  // no keyboard left: a wait cannot hang
}

TEST(PlainTerminal, LinesAndBytesUnchanged) {
  std::string out;
  UsePlainTerminal(&out);
  EXPECT_FALSE(DrawsScreen());
  PlainLine("Finished Output: TLVXRpt.Txt");
  PlainBytes("\xB3\r\n");
  EXPECT_EQ("Finished Output: TLVXRpt.Txt\n\xB3\r\n", out);
  // The plain terminal writes to the local string, so it is switched away before that string goes.
  UseMemoryTerminal();
}

}  // namespace
}  // namespace tlvx
