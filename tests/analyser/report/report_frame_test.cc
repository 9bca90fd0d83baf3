// The report head in its two variants, centring and the colour lines.
#include "analyser/report/report_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"

namespace tlvx {
namespace {

// The CR LF that ends the text adds no empty line, so "\r\nA\r\n" gives "" and "A". A last piece
// without CR LF is kept: its end becomes the size of the text, and start then passes that and ends
// the loop.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

class ReportHead : public testing::Test {
 protected:
  void SetUp() override {
    ResetRunRecords();
    run.texts.strlg = "14 Mar 10:00:00";
    run.texts.endlg = "15 Mar 11:30:00";
    OpenMemorySink(reportSink);
  }
  // Reads the whole sink, so options must be set before the call, and a second head in one test
  // needs SetUp first.
  std::vector<std::string> Head() {
    WriteReportHead();
    return Lines(reportSink.buffer);
  }
};

// The title has 37 characters; half of that, rounded down, is 18, so it starts at column 38 - 18 =
// 20, after 19 blanks.
const std::string kTitle = std::string(19, ' ') + "Binkley Log Statistics for the period";
const std::string kPeriod =
    std::string(13, ' ') + "14 Mar 10:00:00 Hrs -- to -- 15 Mar 11:30:00 Hrs";

TEST_F(ReportHead, PlainVariantWithUnconfiguredSystemName) {
  std::vector<std::string> lines = Head();
  // Five lines come before the heading lines; the unconfigured system name leaves just the empty
  // one at index 2.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "Binkley.Log" + std::string(45, ' ') + "Tolvex Version 2.00");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], kTitle);
  EXPECT_EQ(lines[4], kPeriod);
  for (int i = 0; i < kHeadingLines; ++i)
    EXPECT_EQ(lines[5 + i], run.texts.lines[kCallsHeading + i]);
}

TEST_F(ReportHead, BbsVariantOpensWithControlLinesAndColours) {
  run.options.bbsReport = true;
  std::vector<std::string> lines = Head();
  // Three lines more than the plain head, so the title moves from index 3 to 6. The colour after
  // the period ends that same line and adds none.
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "\x0C");
  EXPECT_EQ(lines[1], "\x05");
  EXPECT_EQ(lines[2], "\x1B[1;37m");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[6], kTitle);
  EXPECT_EQ(lines[7], kPeriod + "\x1B[1;32m");
}

TEST_F(ReportHead, LogNameLine) {
  struct Case {
    int lastLogIndex;
    std::string firstLog;
    std::vector<std::string> expected;  // the lines after the leading empty one
  } cases[] = {
      {0,
       "C:\\BINK\\BINKLEY.LOG",
       {"C:\\BINK\\BINKLEY.LOG" + std::string(37, ' ') + "Tolvex Version 2.00"}},
      {2, "A.LOG", {"* Multiple Logs" + std::string(41, ' ') + "Tolvex Version 2.00"}},
      // A name past column 56 pushes the version onto a line of its own.
      {0,
       std::string(60, 'L'),
       {std::string(60, 'L'), std::string(56, ' ') + "Tolvex Version 2.00"}},
  };
  for (const Case& c : cases) {
    // Records and sink are shared by the cases. Without a fresh start the head of the case before
    // would still lead the buffer, and lines[1] would be read from it.
    SetUp();
    run.options.lastLogIndex = c.lastLogIndex;
    run.options.logNames[0] = c.firstLog;
    std::vector<std::string> lines = Head();
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(lines[1 + i], c.expected[i]) << c.firstLog;
  }
}

TEST_F(ReportHead, MilqueToastTitleAndUnknownPeriod) {
  run.options.milqueToastLog = true;
  run.texts.strlg = "[** Unknown **]";
  run.texts.endlg = "[** Unknown **]";
  std::vector<std::string> lines = Head();
  // The longer program name makes 41 characters: column 38 - 20 = 18, after 17 blanks.
  EXPECT_EQ(lines[3], std::string(17, ' ') + "MilqueToast Log Statistics for the period");
  EXPECT_EQ(lines[4], std::string(13, ' ') + "[** Unknown **] Hrs -- to -- [** Unknown **] Hrs");
}

TEST_F(ReportHead, PeriodColumnFollowsTheStartTextTwice) {
  run.texts.strlg = "Start";  // (2*5 + 12 + 3 + 3) / 2 = 14: column 24
  run.texts.endlg = "a much longer end text";
  std::vector<std::string> lines = Head();
  // Column 24 leaves 23 blanks. The end text has 22 characters, but its length does not enter the
  // sum.
  EXPECT_EQ(lines[4], std::string(23, ' ') + "Start Hrs -- to -- a much longer end text Hrs");
}

// The name runs from after "R^" to the first '@'; what follows, such as "ned@", is ignored. "Not
// Defined" gives an empty line alone, an empty name still gets its 37 blanks, and a field without
// '@' writes nothing.
TEST(WriteSystemNameLines, FollowsTheFieldContents) {
  const std::string filler = "^&^&^&^&^&^&^&^&^&^&^&^&^&^&^&";
  struct Case {
    std::string field;
    std::string lines;
  } cases[] = {
      {"R^Not Defined@" + filler, "\r\n"},
      {"R^Harbour Light BBS@ned@" + filler,
       "\r\n" + std::string(29, ' ') + "Harbour Light BBS\r\n"},
      {"R^@ot Defined@" + filler, "\r\n" + std::string(37, ' ') + "\r\n"},  // the empty name
      {"R^no at sign here" + filler, ""},
  };
  for (const Case& c : cases) {
    TextSink sink;
    OpenMemorySink(sink);
    WriteSystemNameLines(sink, c.field);
    EXPECT_EQ(sink.buffer, c.lines) << c.field;
  }
}

// Half the length is rounded down, so "abc" starts at column 37 as "ab" does. 74 characters reach
// column 1; 80 would start before it and are written uncut without blanks.
TEST(WriteCentred, StartsAtColumn38LessHalfTheLength) {
  struct Case {
    std::string text;
    size_t blanks;
  } cases[] = {
      {"", 37}, {"ab", 36}, {"abc", 36}, {std::string(74, 'x'), 0}, {std::string(80, 'x'), 0}};
  for (const Case& c : cases) {
    TextSink sink;
    OpenMemorySink(sink);
    WriteCentred(sink, c.text);
    EXPECT_EQ(sink.buffer, std::string(c.blanks, ' ') + c.text + "\r\n") << c.text.size();
  }
}

TEST(WriteColourLine, OnlyInTheBbsVariant) {
  ResetRunRecords();
  // Given with or without its ESC, the sequence comes out with exactly one. The ESC[1A behind it
  // moves an ANSI cursor up, which makes up for the CR LF.
  for (std::string_view sequence : {"[1;33m", "\x1B[1;33m"}) {
    TextSink sink;
    OpenMemorySink(sink);
    run.options.bbsReport = false;
    WriteColourLine(sink, sequence);
    EXPECT_EQ(sink.buffer, "");
    run.options.bbsReport = true;
    WriteColourLine(sink, sequence);
    EXPECT_EQ(sink.buffer, "\x1B[1;33m\x1B[1A\r\n");
  }
  // The records outlive the test, so the BBS variant is switched off again here.
  ResetRunRecords();
}

}  // namespace
}  // namespace tlvx
