// The first section's pieces: grouping the sorted records, a node's figures
// and data-file line, and the row and totals layouts.
#include "analyser/report/calls_and_mail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "common/output_files.h"
#include "tests/support/test_support.h"

namespace tlvx {
namespace {

// Feeds hand-made record lines and counts to the section's functions and compares what they return
// or write, mostly byte for byte. Records are first summed into one NodeCounts per run of an
// address, FiguresOf derives bytes, seconds, rate and minutes from the sums, and the row writers
// set these into fixed columns. The totals block and the whole section take their input from the
// global run instead, so the fixture resets the run records around each test.
const std::string kMarker = std::string(15, '\xFE') + ", 0 , 0 , 0 , 0 , 0 , 0 , 0 ";

// The address fills exactly 15 columns, as the marker's bytes do, and counts begins with its own
// comma. The seven counts are calls out, connects, calls in, bytes out, bytes in, seconds out and
// seconds in.
std::string Record(const std::string& node, const std::string& counts) {
  std::string field = node;
  field.resize(15, ' ');
  return field + counts;
}

class PartOne : public ::testing::Test {
 protected:
  void SetUp() override { ResetRunRecords(); }
  void TearDown() override { ResetRunRecords(); }
  std::vector<NodeCounts> Group(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    TextSource source;
    OpenMemorySource(source, text);
    std::vector<NodeCounts> groups;
    // The callback copies each group, so the results do not depend on its argument after it
    // returns.
    GroupMessageRecords(source, [&](const NodeCounts& c) { groups.push_back(c); });
    return groups;
  }
  // Takes the rate and minutes as given instead of deriving them, so a test can put any value into
  // a column. The seconds stay 0 and the other figures are left at their defaults.
  std::string Row(std::string_view node, int64_t out, int64_t conn, int64_t in, int64_t bo,
                  int64_t bi, int64_t cps, float minutes) {
    NodeCounts counts{std::string(node), {out, conn, in, bo, bi, 0, 0}};
    NodeFigures figures;
    figures.cps = cps;
    figures.minutes = minutes;
    TextSink sink;
    OpenMemorySink(sink);
    WriteNodeRow(sink, counts, figures);
    return sink.buffer;
  }
};

// A record is joined only to the run directly before it, so an address that returns later forms a
// second group; merging all of an address's records relies on the input being sorted.
TEST_F(PartOne, GroupsRunsOfOneAddressUpToTheEndMarker) {
  std::vector<NodeCounts> groups = Group({
      Record("1:1/1", ", 1 , 1 , 0 , 100 , 0 , 5 , 0 "),
      Record("1:1/1", ", 2 , 0 , 0 , 50 , 10 , 1 , 2 "),
      Record("2:2/2", ", 0 , 1 , 1 , 0 , 300 , 0 , 3 "),
      Record("1:1/1", ", 1 , 0 , 0 , 0 , 0 , 0 , 0 "),  // the same address again: a new run
      kMarker, Record("3:3/3", ", 9 , 9 , 9 , 9 , 9 , 9 , 9 "),  // after the marker: ignored
  });
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].node, "1:1/1          ");
  EXPECT_EQ(groups[0].counts.outCalls, 3);
  EXPECT_EQ(groups[0].counts.connects, 1);
  EXPECT_EQ(groups[0].counts.bytesOut, 150);
  EXPECT_EQ(groups[0].counts.bytesIn, 10);
  EXPECT_EQ(groups[0].counts.secondsOut, 6);
  EXPECT_EQ(groups[0].counts.secondsIn, 2);
  EXPECT_EQ(groups[1].node, "2:2/2          ");
  EXPECT_EQ(groups[1].counts.inCalls, 1);
  EXPECT_EQ(groups[2].node, "1:1/1          ");
  EXPECT_EQ(groups[2].counts.outCalls, 1);
}

TEST_F(PartOne, LastGroupIsFinishedEvenWithoutAMarker) {
  std::vector<NodeCounts> groups = Group({Record("1:1/1", ", 1 , 1 , 0 , 0 , 0 , 0 , 0 ")});
  ASSERT_EQ(groups.size(), 1u);
  // A marker with no record before it must not produce an empty group.
  EXPECT_TRUE(Group({kMarker}).empty());
}

TEST_F(PartOne, SumsBeyond32BitsDoNotWrap) {
  std::vector<NodeCounts> groups = Group({
      Record("1:1/1", ", 1 , 1 , 0 , 2000000000 , 0 , 40000 , 0 "),
      Record("1:1/1", ", 1 , 1 , 0 , 2000000000 , 0 , 40000 , 0 "),
  });
  ASSERT_EQ(groups.size(), 1u);
  // Twice 2,000,000,000 is past the signed 32-bit limit of 2,147,483,647, and 80,000 seconds are
  // past 16 bits. The rate is 4,000,000,000 / 80,000 = 50,000.
  EXPECT_EQ(groups[0].counts.bytesOut, 4000000000);
  EXPECT_EQ(FiguresOf(groups[0].counts).seconds, 80000);
  EXPECT_EQ(FiguresOf(groups[0].counts).cps, 50000);
}

// The figures follow from the counts: 12000 + 3000 = 15000 bytes, 40 + 10 = 50 seconds, 15000 / 50
// = 300 per second and 50 / 60 = .8333333 minutes. The address is not padded here, so both writers
// have to fill it to 15 columns.
TEST_F(PartOne, FiguresAndDataLineOfANode) {
  NodeCounts c{"1:100/200", {1, 1, 0, 12000, 3000, 40, 10}};
  NodeFigures f = FiguresOf(c.counts);
  EXPECT_EQ(f.totalBytes, 15000);
  EXPECT_EQ(f.seconds, 50);
  EXPECT_EQ(f.cps, 300);
  EXPECT_EQ(DataRecordLine(c, f),
            "1:100/200      , 1 , 1 , 0 , 12000 , 3000 , 40 , 10 , 15000 , 50 , 300 , .8333333 ");
  std::string expectedRow =
      "\xB3"
      "1:100/200      "
      " "
      "  1"
      "     "
      "  1"
      "    "
      "  0"
      " "
      "     12,000"
      "   "
      "      3,000"
      "   "
      " 300"
      "  "
      "  0.8"
      "\xB3\r\n";
  EXPECT_EQ(Row(c.node, 1, 1, 0, 12000, 3000, f.cps, f.minutes), expectedRow);
  TextSink sink;
  OpenMemorySink(sink);
  // The row is built a second time from the data line's text alone, so that line must keep all
  // that a row shows.
  WriteRowFromDataLine(sink, DataRecordLine(c, f));
  EXPECT_EQ(sink.buffer, expectedRow);
}

TEST_F(PartOne, NoRateWithoutBytesOrSeconds) {
  // The first node has 20 seconds but no bytes and still gets 0 minutes; the second has bytes in 0
  // seconds, where a rate would mean dividing by zero.
  struct Case {
    NodeCounts node;
  } cases[] = {{{"a", {3, 0, 0, 0, 0, 20, 0}}}, {{"b", {1, 1, 0, 500, 0, 0, 0}}}};
  for (const Case& c : cases) {
    NodeFigures f = FiguresOf(c.node.counts);
    EXPECT_EQ(f.cps, 0) << c.node.node;
    EXPECT_EQ(f.minutes, 0.0f) << c.node.node;
  }
}

TEST_F(PartOne, AValueTooWideForItsMaskPushesTheRowOn) {
  // "%1000" fills columns 33-37, so the tabulation to 37 starts a new line.
  std::string row = Row("1:1/1", 1, 1, 1000, 0, 0, 0, 0.0f);
  // The 36 blanks on the new line bring the bytes out back to column 37, where they stand in an
  // ordinary row, so the later columns keep their places.
  EXPECT_EQ(row,
            "\xB3"
            "1:1/1          "
            " "
            "  1"
            "     "
            "  1"
            "    "
            "%1000"
            "\r\n" +
                std::string(36, ' ') +
                "          0"
                "   "
                "          0"
                "   "
                "   0"
                "  "
                "  0.0"
                "\xB3\r\n");
}

TEST_F(PartOne, TotalsBlock) {
  run.messageTotals = MessageTotals{{12345, 20, 3, 15000, 0, 0, 0}, 0, 0};  // bytes but no seconds
  TextSink sink;
  OpenMemorySink(sink);
  WriteTotalsBlock(sink);
  // Here "%12345" ends in column 22 and the next number starts in column 25, so the overflow uses
  // up blanks and the line is not broken.
  EXPECT_EQ(sink.buffer, run.texts.lines[kTotalsRule] + "\r\n" +
                             "\xB3 TOTALS"
                             "        "
                             "%12345"
                             "  "
                             "  20"
                             "    "
                             "  3"
                             " "
                             "     15,000"
                             "   "
                             "          0"
                             "   "
                             "   0"
                             " "
                             "   0.0"
                             "\xB3\r\n" +
                             run.texts.lines[kSectionBottom] + "\r\n");
  EXPECT_EQ(run.messageTotals.minutes, 0.0f);

  // 14400 + 9000 bytes in 70 seconds give a rate of 334, and 70 / 60 minutes print as 1.2. The
  // block also stores the minutes in the run's totals, unrounded, which is checked last.
  run.messageTotals = MessageTotals{{3, 2, 1, 14400, 9000, 0, 0}, 70, 0};
  OpenMemorySink(sink);
  WriteTotalsBlock(sink);
  EXPECT_NE(sink.buffer.find(" 334 "
                             "   1.2"
                             "\xB3"),
            std::string::npos);
  EXPECT_FLOAT_EQ(run.messageTotals.minutes, static_cast<float>(70.0 / 60.0));
}

TEST_F(PartOne, WithoutMessageRecordsOnlyTheNoRecordsRowAndAnEmptyDataFile) {
  testing::TempDir dir(true);
  // An old file is put there first, to show when it is replaced: it must survive the writing of
  // the section and give way at CommitOutputs.
  testing::WriteFile("TLVXRpt.Dat", "a line of an earlier run\r\n");
  run.options.dataFile = true;
  OpenMemorySink(reportSink);
  WriteCallsAndMail();
  // The 17 and 19 blanks centre the text between the edges.
  EXPECT_EQ(reportSink.buffer, "\xB3" + std::string(17, ' ') + run.texts.lines[kNoRecords] +
                                   std::string(19, ' ') + "\xB3\r\n" +
                                   run.texts.lines[kSectionBottom] + "\r\n\r\n");
  // The new data file is put in place when the report is closed.
  EXPECT_EQ(testing::ReadFile("TLVXRpt.Dat"), "a line of an earlier run\r\n");
  CommitOutputs();
  // Without records the data file is still replaced, by an empty one, so no line of the earlier
  // run remains.
  EXPECT_EQ(testing::ReadFile("TLVXRpt.Dat"), "");
}

}  // namespace
}  // namespace tlvx
