/*
 * Draws the program's console screens into a screen held in memory and compares the characters,
 * colours and cursor with what a user would see; two tests check the box geometry and the margin
 * as plain calculations, and the last collects the output for a stream that is no terminal in a
 * string. The terminal and the run record are global, so the fixture sets both up before each
 * drawing test. ProgressOpenLog works out the margin from the log name and stores it in the run
 * record, where the later progress rows find it, so it has to come first. Rows and columns count
 * from 1, and box characters are code page 437 bytes.
 */
#include "analyser/screens/console_screens.h"

#include <gtest/gtest.h>

#include <string>

#include "analyser/run/run_records.h"
#include "common/terminal.h"

namespace tlvx {
namespace {

const std::string kTitle = "Binkley/MilqueToast Quorvantiles - Tolvex Version 2.00";

// The screens drawn into the memory screen, read back cell by cell.
class Screens : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRunRecords();
    UseMemoryTerminal();
  }
  void TearDown() override { ResetRunRecords(); }
  static std::string Row(int row) { return RowText(row); }
  // Takes the column from 1, as the drawing calls do, and turns it into an index from 0. Tests
  // that index Row() directly have to do that themselves: Row(12)[29] is column 30.
  static std::string At(int row, int column, size_t length) {
    return RowText(row).substr(static_cast<size_t>(column - 1), length);
  }
  // The attribute holds the background in its high four bits and the foreground in the low ones,
  // so 0x4C is colour 12 on 4.
  static int Attr(int row, int column) { return CellAt(row, column).attr; }
};

TEST_F(Screens, Banner) {
  ShowBanner();
  EXPECT_EQ(std::string(12, ' ') + kTitle, Row(1).substr(0, 66));
  EXPECT_EQ(14, Attr(1, 13));
  EXPECT_EQ(std::string(79, '\xDC') + ' ', Row(2));
  EXPECT_EQ(3, Attr(2, 1));
  // The banner leaves the cursor on the row below it and the colour back at 7, for whatever is
  // written next.
  EXPECT_EQ(3, CursorRow());
  EXPECT_EQ(7, CurrentAttribute());
}

TEST(ErrorBoxGeometry, TextAndColumns) {
  struct Case {
    std::string message;
    std::string text;
    int first;
  };
  // Outer blanks go first, then a text of even length gets one blank: the 14 characters of "File
  // not found" become 15. A border and a blank on each side make the box 19 wide, and (81 - 19) /
  // 2 puts its left edge in column 31. Short texts are centred in nine columns, the width of "*
  // ERROR *"; long ones are cut to 75, which gives a box of 79 from column 1.
  const Case cases[] = {
      {"File not found", "File not found ", 31},
      {"  Disk is full  ", "Disk is full ", 32},
      {"", std::string(9, ' '), 34},
      {"abc", "   abc   ", 34},
      {std::string(80, 'x'), std::string(75, 'x'), 1},
      {std::string(76, 'y'), std::string(75, 'y'), 1},
  };
  for (const Case& c : cases) {
    const std::string text = ErrorBoxText(c.message);
    EXPECT_EQ(c.text, text) << c.message;
    EXPECT_EQ(c.first, ErrorBoxColumn(text)) << c.message;
  }
}

TEST_F(Screens, ErrorBoxOfAMissingFile) {
  ShowErrorBox("File not found");
  ShowErrorLine(18, 10, "Binkley.Log not found - Tolvex terminated.", 15);
  EXPECT_EQ(kTitle, At(1, 13, kTitle.size()));
  EXPECT_EQ("Darn.  I think we just blew it!", At(8, 10, 31));
  EXPECT_EQ(10, Attr(8, 10));
  EXPECT_EQ("\xC9" + std::string(17, '\xCD') + "\xBB", At(12, 31, 19));
  EXPECT_EQ("\xBA    * ERROR *    \xBA", At(13, 31, 19));
  EXPECT_EQ("\xBA File not found  \xBA", At(14, 31, 19));
  EXPECT_EQ("\xC8" + std::string(17, '\xCD') + "\xBC", At(15, 31, 19));
  // The box covers columns 31 to 49, so the cells just outside it, 30 and 50, must still be blank.
  EXPECT_EQ(' ', Row(12)[29]);
  EXPECT_EQ(' ', Row(12)[49]);
  // One background, 4, for the whole box, with a foreground each for the border (12), the heading
  // (11) and the message (14).
  EXPECT_EQ(0x4C, Attr(12, 31));
  EXPECT_EQ(0x4B, Attr(13, 36));
  EXPECT_EQ(0x4E, Attr(14, 33));
  EXPECT_EQ("Binkley.Log not found - Tolvex terminated.", At(18, 10, 42));
  EXPECT_EQ(15, Attr(18, 10));
  EXPECT_EQ(19, CursorRow());
}

TEST_F(Screens, ErrorBoxOfALongMessageFillsTheRow) {
  ShowErrorBox(std::string(80, 'm'));
  EXPECT_EQ('\xC9', Row(12)[0]);
  EXPECT_EQ('\xBB', Row(12)[78]);
  // The widest box ends in column 79; the last column stays free.
  EXPECT_EQ(' ', Row(12)[79]);
  EXPECT_EQ(std::string(75, 'm'), At(14, 3, 75));
}

TEST_F(Screens, HelpPromptIsOverwrittenAfterTheKey) {
  // The help stops at a prompt and reads a key, so one has to be waiting before the call.
  QueueTestKey('q');
  ShowHelp();
  // Three lines scrolled off the top; the prompt's row now shows -SUP.
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(std::string::npos, Row(r).find("More")) << r;
  EXPECT_EQ(" -SN   = Configure", At(19, 1, 18));
  EXPECT_EQ(" -SUP  = Suppress", At(20, 1, 17));
  EXPECT_EQ(" @     = ResponseFile", At(24, 1, 21));
  EXPECT_EQ(std::string(79, '\xC4'), At(25, 1, 79));
  EXPECT_EQ(14, Attr(25, 1));
  EXPECT_EQ(2, Attr(20, 2));
  EXPECT_EQ(" -NHA  = Don't use", At(18, 1, 18));
  EXPECT_EQ("Switches:", At(7, 1, 9));
  EXPECT_EQ(15, Attr(7, 1));
  EXPECT_EQ("= No switch", At(8, 8, 11));
}

TEST_F(Screens, SpinnerCyclesThroughItsGlyphs) {
  run.progressMargin = 19;
  const char glyphs[] = {'|', '/', '-', '\\', '|', '/', '-', '\\', '|'};
  int step = 0;
  for (char glyph : glyphs) {
    // ShowSpinner changes the caller's step and keeps it within the cycle of four glyphs, so after
    // nine increments it is 1 and not 9.
    ++step;
    ShowSpinner(step, run.progressMargin);
    EXPECT_EQ(std::string(19, ' ') + "Working    " + glyph, Row(14).substr(0, 31));
  }
  EXPECT_EQ(1, step);
  EXPECT_EQ("Working    / ", SpinnerText(2));
  EXPECT_EQ("", SpinnerText(0));
}

TEST_F(Screens, SpinnerAtStepZeroWritesNothing) {
  int step = 0;
  ShowSpinner(step, 10);
  EXPECT_EQ(0, step);
  EXPECT_EQ(std::string(80, ' '), Row(14));
}

TEST(ProgressMargin, FollowsTheLogName) {
  // The margin is (50 - length) / 2 in whole numbers: 11 characters give 39 / 2 = 19. Names longer
  // than 51 characters make it negative, and the rows that use it have to cope with that.
  EXPECT_EQ(19, ProgressMarginFor("Binkley.Log"));
  EXPECT_EQ(0, ProgressMarginFor(std::string(50, 'a')));
  EXPECT_EQ(0, ProgressMarginFor(std::string(51, 'a')));  // truncates toward zero
  EXPECT_EQ(-5, ProgressMarginFor(std::string(60, 'a')));
  EXPECT_EQ(25, ProgressMarginFor(""));
}

TEST_F(Screens, ProgressRowsOfARunWithTwoLogs) {
  run.options.languageFileRead = true;
  run.options.languageFile = "/opt/tolvex/TolvexE.LNG";
  ShowBanner();
  ProgressOpenLog("Binkley.Log");
  // Each call stands for one more line read; after the 500th the row must hold a single count and
  // not a trail of them.
  for (int64_t n = 1; n <= 500; ++n) ProgressReading("Binkley.Log", n);
  ProgressLogDone("Binkley.Log", 500);
  EXPECT_EQ(19, run.progressMargin);
  EXPECT_EQ(std::string(19, ' ') + "Using : /opt/tolvex/TolvexE.LNG", Row(11).substr(0, 50));
  EXPECT_EQ(3, Attr(11, 20));
  EXPECT_EQ(std::string(19, ' ') + "Reading Binkley.Log: 500 ", Row(12).substr(0, 44));
  EXPECT_EQ(2, Attr(12, 20));
  // With a margin of 19, "Reading Binkley.Log: " fills columns 20 to 40, so column 41 is the first
  // digit of the count, which has a brighter colour than the label.
  EXPECT_EQ(15, Attr(12, 41));

  ProgressOpenLog("B.Log");
  ProgressLogDone("B.Log", 7);
  // The shorter name moves the margin from 19 to 22, so both rows are drawn again further right
  // and must cover the old text.
  EXPECT_EQ(22, run.progressMargin);
  EXPECT_EQ(std::string(22, ' ') + "Reading B.Log: 7 ", Row(12).substr(0, 39));
  EXPECT_EQ(std::string(80 - 39, ' '), Row(12).substr(39));  // nothing of the first log left
  EXPECT_EQ(std::string(22, ' ') + "Using : ", Row(11).substr(0, 30));

  ProgressReportHead();
  ProgressSortLine("Sorting I...");
  EXPECT_EQ(std::string(22, ' ') + "Sorting I...", Row(13).substr(0, 34));
  EXPECT_EQ(2, Attr(13, 23));
  ProgressFinished("TLVXRpt.Txt");
  EXPECT_EQ(std::string(22, ' ') + "Finished Output: TLVXRpt.Txt", Row(16).substr(0, 50));
  EXPECT_EQ(2, Attr(16, 23));
  EXPECT_EQ(11, Attr(16, 40));
  EXPECT_EQ(17, CursorRow());
  EXPECT_EQ(7, CurrentAttribute());
}

TEST_F(Screens, ExternalSortLineKeepsTheColourThenCurrent) {
  run.progressMargin = 0;
  // ProgressSortLine sets no colour of its own: it takes the 15 set here, as it took the 2 in
  // force after ProgressReportHead in the test above.
  SetColours(15, 0);
  ProgressSortLine("Sorting II..");
  EXPECT_EQ(15, Attr(13, 1));
}

TEST_F(Screens, ALongLogNameMovesTheCountToTheNextRow) {
  // The margin comes out at -10, yet the row starts in column 1. The label, the name and the colon
  // take 79 columns, so " 12 " no longer fits and goes whole to the next row.
  const std::string name(70, 'L');
  ProgressOpenLog(name);
  ProgressLogDone(name, 12);
  EXPECT_EQ("Reading " + name + ":", Row(12).substr(0, 79));
  EXPECT_EQ(" 12 ", Row(13).substr(0, 4));
}

TEST_F(Screens, ClearScreenBlockKeepsTheColours) {
  FillBlock(1, 1, 25, 80, 'x', ColourAttribute(14, 1));
  // The 255 given for both colours leaves the attributes as they are: the block is blanked but
  // stays 14 on 1, which is 0x1E. Row 13, row 24 and column 80 lie outside it.
  ClearScreenBlock(14, 1, 23, 79, 255, 255);
  EXPECT_EQ(std::string(79, ' ') + "x", Row(14));
  EXPECT_EQ(std::string(79, ' ') + "x", Row(23));
  EXPECT_EQ(std::string(80, 'x'), Row(13));
  EXPECT_EQ(std::string(80, 'x'), Row(24));
  EXPECT_EQ(0x1E, Attr(14, 1));
}

TEST_F(Screens, ConsoleWritingFollowsTheFitRule) {
  ConsoleLocate(13, 1);
  ConsoleColour(7, 0);
  ConsolePrint("Your System Name: ");
  EXPECT_EQ(19, CursorColumn());
  ConsoleLocate(5, 70);
  // Twelve characters from column 70 would end in column 81, so the whole text moves to the start
  // of row 6 and is not split.
  ConsolePrintLine("twelve chars");
  EXPECT_EQ("twelve chars", Row(6).substr(0, 12));
  EXPECT_EQ(7, CursorRow());
}

TEST(PlainScreens, SameTextsAsLinesWithoutEscapes) {
  ResetRunRecords();
  std::string out;
  UsePlainTerminal(&out);
  run.options.languageFileRead = true;
  run.options.languageFile = "TolvexE.LNG";
  ShowBanner();
  ProgressOpenLog("Binkley.Log");
  // However many lines are read, the plain output gets one "Reading" line with the final count.
  for (int64_t n = 1; n <= 9000; ++n) ProgressReading("Binkley.Log", n);
  ProgressLogDone("Binkley.Log", 9000);
  ProgressReportHead();
  ProgressSortLine("Sorting I...");
  int step = 1;
  ShowSpinner(step, run.progressMargin);
  ProgressFinished("TLVXRpt.Txt");
  ConsoleBell();
  ShowErrorBox("Disk is full");
  ShowErrorLine(18, 10, "TLVXRpt.Txt not found.", 7);
  // The spinner, the bell and the box frame leave nothing in the text, and the heading and message
  // of the box share one line.
  EXPECT_EQ(kTitle +
                "\n"
                "Using : TolvexE.LNG\n"
                "Reading Binkley.Log: 9000\n"
                "Sorting I...\n"
                "Finished Output: TLVXRpt.Txt\n"
                "Darn.  I think we just blew it!\n"
                "* ERROR * Disk is full\n"
                "TLVXRpt.Txt not found.\n",
            out);
  EXPECT_EQ(19, run.progressMargin);

  out.clear();
  ShowHelp();  // returns without a key
  EXPECT_EQ(kTitle + "\n", out.substr(0, kTitle.size() + 1));
  EXPECT_NE(std::string::npos, out.find("\n -SUP  = Suppress filenames"));
  EXPECT_EQ(std::string::npos, out.find("More"));
  EXPECT_EQ(std::string::npos, out.find('\x1b'));
  EXPECT_EQ(std::string::npos, out.find('\xC4'));
  // The plain terminal writes into the local string, so it has to be switched away before that
  // string goes out of scope.
  UseMemoryTerminal();
  ResetRunRecords();
}

}  // namespace
}  // namespace tlvx
