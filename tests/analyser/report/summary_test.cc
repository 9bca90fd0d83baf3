// The summary section: the box with its labels and values, the processed
// logs, the data-file note, and the end of the report file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "common/failure.h"
#include "common/text_sink.h"
#include "tests/analyser/report/section_fixture.h"
#include "tests/support/full_disk.h"

namespace tlvx {
namespace {

using testing::Blanks;
using testing::Cp437;
using testing::ReadFile;

// In UTF-8, so it has to go through Cp437. It is 44 characters wide and follows the 32 of a row's
// left half, its left joint standing where the other rows have their column divider.
const char kSeparator[] = "├──────────────────────────────────────────┤";

// Cuts the report WriteSummary left in the sink into box and tail by fixed indexes: 0 to 2 head, 3
// to 12 rows, 13 bottom. This holds just while no row breaks in two.
class PartFourTest : public testing::SectionTest {
 protected:
  // The ten lines of the box, between its three head lines and its bottom.
  std::vector<std::string> Box() {
    std::vector<std::string> lines = Lines();
    // At least 14, since a log list or a note may follow. The expectation does not stop the test,
    // so the return below keeps the indexing within the vector.
    EXPECT_GE(lines.size(), 14u);
    if (lines.size() < 14) return {};
    EXPECT_EQ(lines[0], run.texts.lines[kSummaryHeading]);
    EXPECT_EQ(lines[1], run.texts.lines[kSummaryHeading + 1]);
    EXPECT_EQ(lines[2], run.texts.lines[kSummaryHeading + 2]);
    EXPECT_EQ(lines[13], run.texts.lines[kSummaryBottom]);
    return std::vector<std::string>(lines.begin() + 3, lines.begin() + 13);
  }
  // What follows the box.
  std::vector<std::string> Tail() {
    std::vector<std::string> lines = Lines();
    // A report cut short also gives an empty tail, so a test that expects no tail should check
    // Box() too.
    if (lines.size() < 14) return {};
    return std::vector<std::string>(lines.begin() + 14, lines.end());
  }
};

TEST_F(PartFourTest, RunWithoutSessionsShowsZeros) {
  WriteSummary();
  const std::vector<std::string> expected = {
      Cp437("│ BBS Callers at 14400   =    0 │ Message Bytes Transferred    =          0│"),
      Cp437("│                 9600   =    0 │ File Bytes Transferred       =          0│"),
      Cp437("│                 2400   =    0 │ TOTAL Bytes Transferred      =          0│"),
      Cp437(std::string("│                 1200   =    0 ") + kSeparator),
      Cp437("│                 Other  =    0 │ Message Connect Time         =        0.0│"),
      Cp437("│ TOTAL BBS Calls        =    0 │ File Transfer Connect Time   =        0.0│"),
      Cp437("│                               │ TOTAL Connect Time (Hours)   =        0.0│"),
      Cp437("│ Net Password Errors    =    0 │ TOTAL Network Session Costs  =   $   0.00│"),
      Cp437(std::string("│ Net Nuisance Callers   =    0 ") + kSeparator),
      Cp437("│                               │ Unsuccessful Connect Attempts=          0│"),
  };
  EXPECT_EQ(Box(), expected);
  // Checks the expectations themselves: after Cp437 each box character is one byte, so the size is
  // the width on screen.
  for (const std::string& line : expected) EXPECT_EQ(line.size(), 76u) << line;
  // One log and no data file: neither the log list nor the note is written.
  EXPECT_TRUE(Tail().empty());
}

TEST_F(PartFourTest, BoxShowsTheRunsValues) {
  // The five counts add up to the 45 of the TOTAL BBS Calls row.
  run.passTotals.bbs14400 = 11;
  run.passTotals.bbs9600 = 22;
  run.passTotals.bbs2400 = 3;
  run.passTotals.bbs1200 = 4;
  run.passTotals.bbsOther = 5;
  run.passTotals.passwordErrors = 2;
  run.passTotals.nuisanceCallers = 7;
  run.passTotals.totalSessionCost = 12.5f;
  // Both directions are summed: 1,000,000 + 234,567 = 1,234,567. With the 7,654,321 file bytes set
  // below, the total row shows 8,888,888.
  run.messageTotals.counts.bytesOut = 1000000;
  run.messageTotals.counts.bytesIn = 234567;
  // Kept in minutes but shown in hours: 90 / 60 = 1.5, and with the 30 file minutes 2.0 in total.
  run.messageTotals.minutes = 90.0f;
  run.messageTotals.counts.outCalls = 10;
  run.messageTotals.counts.inCalls = 4;
  // Calls in both directions less the connects are the unsuccessful attempts: 10 + 4 - 11 = 3.
  run.messageTotals.counts.connects = 11;  // 4 incoming and 7 outgoing sessions
  run.fileTotals.fileBytesOut = 7000000;
  run.fileTotals.fileBytesIn = 654321;
  run.fileTotals.fileMinutes = 30.0f;
  WriteSummary();
  const std::vector<std::string> expected = {
      Cp437("│ BBS Callers at 14400   =   11 │ Message Bytes Transferred    =  1,234,567│"),
      Cp437("│                 9600   =   22 │ File Bytes Transferred       =  7,654,321│"),
      Cp437("│                 2400   =    3 │ TOTAL Bytes Transferred      =  8,888,888│"),
      Cp437(std::string("│                 1200   =    4 ") + kSeparator),
      Cp437("│                 Other  =    5 │ Message Connect Time         =        1.5│"),
      Cp437("│ TOTAL BBS Calls        =   45 │ File Transfer Connect Time   =        0.5│"),
      Cp437("│                               │ TOTAL Connect Time (Hours)   =        2.0│"),
      Cp437("│ Net Password Errors    =    2 │ TOTAL Network Session Costs  =   $  12.50│"),
      Cp437(std::string("│ Net Nuisance Callers   =    7 ") + kSeparator),
      Cp437("│                               │ Unsuccessful Connect Attempts=          3│"),
  };
  EXPECT_EQ(Box(), expected);
}

// Counts are not cut at 16 or 32 bits; a value too wide for its mask takes
// the "%" form, and the byte lines then put their edge on a new line.
TEST_F(PartFourTest, WideValuesOverflowTheirMasks) {
  // Five digits in a mask of four places: "%12345" takes six, so the rest of the row moves right
  // by two.
  run.passTotals.bbs14400 = 12345;
  // The sum of 4,000,000,000 is past a signed 32-bit integer, and its 13 characters are past the
  // 11 places of the byte mask.
  run.messageTotals.counts.bytesOut = 3000000000;
  run.messageTotals.counts.bytesIn = 1000000000;
  // 60000 / 60 = 1000.0 hours, just past the 999.9 that the five places hold.
  run.messageTotals.minutes = 60000.0f;
  run.messageTotals.counts.inCalls = 100000;
  WriteSummary();
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(
      lines[3],
      Cp437("│ BBS Callers at 14400   = %12345 │ Message Bytes Transferred    =%4,000,000,000"));
  // The edge belongs in column 76, which the overlong row has already passed, so it lands there on
  // the next line, behind 75 blanks.
  EXPECT_EQ(lines[4], Blanks(75) + Cp437("│"));
  EXPECT_EQ(
      lines[6],
      Cp437("│                 2400   =    0 │ TOTAL Bytes Transferred      =%4,000,000,000"));
  EXPECT_EQ(lines[7], Blanks(75) + Cp437("│"));
  // The usual 14 lines and the two broken-off edges. Box() would find the bottom line at the wrong
  // index, so this test reads Lines() itself.
  ASSERT_EQ(lines.size(), 16u);
  // Unlike the byte rows, this one keeps its edge directly behind the value and just grows by two
  // characters.
  EXPECT_EQ(
      lines[9],
      Cp437("│                 Other  =    0 │ Message Connect Time         =      %1000.0│"));
  EXPECT_EQ(
      lines[10],
      Cp437("│ TOTAL BBS Calls        = %12345 │ File Transfer Connect Time   =        0.0│"));
  // With no connects and no outgoing calls, all 100000 incoming calls count as unsuccessful.
  EXPECT_EQ(
      lines[14],
      Cp437("│                               │ Unsuccessful Connect Attempts=      %100000│"));
}

TEST_F(PartFourTest, SeveralLogsAreListedWithTheirMarks) {
  run.options.logNames[0] = "C:\\BINK\\BINKLEY.LOG";
  run.options.logNames[1] = "OLD.LOG (Not Found)";
  run.options.logNames[2] = "BINKLEY.BAK";
  // The index of the last log, not a count: 2 lists three names. The "(Not Found)" mark is part of
  // the stored name and is written as it stands.
  run.options.lastLogIndex = 2;
  WriteSummary();
  const std::vector<std::string> expected = {"* Processed Logs:", std::string(17, '-'),
                                             "C:\\BINK\\BINKLEY.LOG", "OLD.LOG (Not Found)",
                                             "BINKLEY.BAK"};
  EXPECT_EQ(Tail(), expected);
}

TEST_F(PartFourTest, DataFileNoteIsCentredAfterAnEmptyLine) {
  run.options.dataFile = true;
  WriteSummary();
  // 31 characters centred: column 38 - 15 = 23, after 22 blanks.
  const std::vector<std::string> expected = {"", Blanks(22) + "Created data file:  TLVXRpt.Dat"};
  EXPECT_EQ(Tail(), expected);
}

TEST_F(PartFourTest, NoteFollowsTheLogListAndItsTextMayChange) {
  run.options.logNames[1] = "SECOND.LOG";
  run.options.lastLogIndex = 1;
  run.options.dataFile = true;
  // The text ends in a blank of its own, and the expected line has a second one before the file
  // name. The 19 characters start at column 29.
  run.texts.credf = "Datei: ";
  WriteSummary();
  const std::vector<std::string> expected = {"* Processed Logs:",
                                             std::string(17, '-'),
                                             "Binkley.Log",
                                             "SECOND.LOG",
                                             "",
                                             Blanks(28) + "Datei:  TLVXRpt.Dat"};
  EXPECT_EQ(Tail(), expected);
}

TEST_F(PartFourTest, BbsVariantStartsWithTheRedColourLine) {
  run.options.bbsReport = true;
  WriteSummary();
  // The colour sequence has 7 bytes, the cursor-up sequence 4 and the CR LF 2, which makes the 13
  // compared.
  EXPECT_EQ(reportSink.buffer.substr(0, 13), "\x1B[1;31m\x1B[1A\r\n");
}

TEST_F(PartFourTest, ClosesTheReportFile) {
  // Takes the place of the memory sink from SetUp; the file lies in the fixture's temporary
  // directory.
  OpenForWriting(reportSink, "TLVXRpt.Txt");
  WriteSummary();
  // WriteSummary ends the report, so it closes the sink itself, and the file can be read back
  // complete right after.
  EXPECT_EQ(reportSink.fd, -1);
  const std::string written = ReadFile("TLVXRpt.Txt");
  EXPECT_EQ(written.substr(0, run.texts.lines[kSummaryHeading].size()),
            run.texts.lines[kSummaryHeading]);
  // The 2 is for the CR LF: with one log and no data file, the bottom line is the last thing in
  // the file.
  EXPECT_EQ(written.substr(written.size() - run.texts.lines[kSummaryBottom].size() - 2),
            run.texts.lines[kSummaryBottom] + "\r\n");
}

TEST_F(PartFourTest, FullDiskReachesTheCaller) {
  OpenForWriting(reportSink, "full.txt");
  ASSERT_TRUE(testing::WriteToFullDisk(reportSink.fd));
  try {
    WriteSummary();
    // Reached if WriteSummary returns normally, so a write error that was swallowed fails the
    // test. After the expected failure, TearDown abandons the sink.
    FAIL() << "no failure raised";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.number, 61);
  }
}

}  // namespace
}  // namespace tlvx
