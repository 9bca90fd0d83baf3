// The record files byte for byte: a small day of traffic with every file
// worked out by hand, the cost rows and their column rules, hostile bytes in
// log texts, the options that change what is written, the log list, and a
// write failure.
#include "analyser/logpass/record_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>

#include "analyser/logpass/numeric_value.h"
#include "common/failure.h"
#include "common/text_source.h"
#include "tests/analyser/logpass/pass_fixture.h"
#include "tests/support/full_disk.h"

namespace tlvx {
namespace {

std::string Fixture(const std::string& name) {
  return testing::ReadFile(std::string(TOLVEX_SOURCE_DIR) + "/tests/analyser/logpass/fixtures/" +
                           name);
}

// Node fields are filled to 15 characters and file names to 12. In a message row the last four
// numbers are bytes sent, bytes received, and the seconds for each, worked out as bytes over rate:
// 6000 / 1200 gives 5, and 1000 / 400 is 2.5 and comes out as 2. The detail rows show the same two
// transfers with their rates.
TEST_F(LogPassTest, DayOfTrafficWithDetail) {
  run.options.mailDetail = true;
  testing::WriteFile(dir_.File("Binkley.Log"), Fixture("day.log"));
  RunLogPass();
  EXPECT_EQ(Messages(), (Lines{
                            "1:102/890      , 1 , 1 , 0 , 6000 , 1000 , 5 , 2 ",
                            "1:102/890      , 0 , 0 , 0 , 0 , 0 , 0 , 0 ",
                            "2:250/11.4     , 0 , 1 , 1 , 0 , 0 , 0 , 0 ",
                        }));
  EXPECT_EQ(Files(), (Lines{
                         "1:102/890      ,NODEDIFF.A92, 45000 , 0 , 900 ",
                         "2:250/11.4     ,GAMES.ZIP   , 0 , 12288 , 512 ",
                         "2:250/11.4     ,0FA00B00.REQ, 0 , 80 , 0 ",
                         "2:250/11.4     ,0FA00B00.RSP, 120 , 0 , 0 ",
                     }));
  // The bar is a literal of its own because a hex escape takes in every hex digit after it:
  // written together, the 1 of the node would become part of the escape.
  EXPECT_EQ(
      Costs(),
      (Lines{"\xB3"
             "1:102/890       02  Apr  08:06:41        00     01     41       $  0.42   \xB3"}));
  EXPECT_EQ(Details(), (Lines{
                           "1:102/890      ,08:05:51, 6000 , 1200 , 0 , 0 ",
                           "1:102/890      ,08:06:31, 0 , 0 , 1000 , 400 ",
                       }));
  EXPECT_EQ(run.texts.endlg, "02 Apr 11:00:00");
  EXPECT_EQ(run.passTotals.bbs2400, 1);
  EXPECT_EQ(run.passTotals.bbs14400 + run.passTotals.bbs9600 + run.passTotals.bbs1200 +
                run.passTotals.bbsOther,
            0);
  EXPECT_FLOAT_EQ(run.passTotals.totalSessionCost, 0.42f);
  EXPECT_TRUE(run.state.messageRecordsWritten);
  EXPECT_TRUE(run.state.fileRecordsWritten);
  EXPECT_TRUE(run.state.costRecordsWritten);
}

// The message file is read raw here because Messages() leaves the end marker out of its rows. The
// detail file must not even exist, as mailDetail is not switched on.
TEST_F(LogPassTest, NothingFoundLeavesTheEndMarkerAndTheHeadingAlone) {
  Run({B("begin, BinkleyTerm Ver. 2.60")});
  EXPECT_EQ(Read(kMessageTemp), (Lines{kEndMarker}));
  EXPECT_EQ(Files(), Lines{});
  EXPECT_EQ(Costs(), Lines{});
  EXPECT_FALSE(testing::Exists(dir_.File(kDetailTemp)));
  EXPECT_FALSE(run.state.messageRecordsWritten);
  EXPECT_FALSE(run.state.fileRecordsWritten);
  EXPECT_FALSE(run.state.costRecordsWritten);
  EXPECT_EQ(run.passTotals.messageRecordCount, 0);
}

// A number is written with a leading blank, and a minus sign takes the place of that blank, so the
// row has ",-100 " beside ", 0 ". The seconds follow the sign: -100 / 10 gives -10. With no node
// line in the log the row goes under "Unknown".
TEST_F(LogPassTest, NegativeValuesTakeTheSignPosition) {
  Run({B("CPS: 10 (-100 bytes)"), B("Sent-Z C:\\OUT\\00010001.OUT"),
       B("No Send - Remote Hung Up")});
  EXPECT_EQ(Messages(), (Lines{"Unknown        , 0 , 0 , 0 ,-100 , 0 ,-10 , 0 "}));
}

// A field needs no copy only when nothing in it would be cleaned or filled:
// every byte that is cleaned, and some that are not, at every place of
// texts of every length the word-wise test reads.
TEST(WholeField, IsTheFieldTheWritersWouldMake) {
  const char bytes[] = {'\0', '\x01', '\x1F', ' ', ',', '"', '\x7F', '\x80', '\xFF', 'A'};
  std::string scratch;
  for (size_t n = 0; n <= 41; ++n) {
    // The empty text has no place to change, but max keeps the loop running once so that length 0
    // is tried too.
    for (size_t at = 0; at < std::max<size_t>(n, 1); ++at) {
      for (const char b : bytes) {
        std::string text(n, 'x');
        if (n > 0) text[at] = b;
        std::string expected;
        AppendWholeField(expected, text, 15);
        // The changed byte is printed as a number, since several of them would not show as
        // characters. scratch is shared by the calls on purpose: what an earlier field left there
        // must not show in a later one.
        EXPECT_EQ(WholeField(text, 15, scratch), expected) << n << " " << at << " " << int(b);
      }
    }
  }
}

// rows is a list because one session can give no line, one line or two.
struct CostCase {
  const char* what;
  std::string line;
  Lines rows;
  float total;
};

// With a one-byte bar the node starts in column 2 and the day in column 18. "1234:5678/9012.345"
// has 18 characters and ends in column 19, so the day moves to column 18 of a new line. The cost
// has six places after the dollar sign: 0.35 is filled to "  0.35", while 1234.50 needs seven and
// is written whole behind a percent sign.
const CostCase kCostCases[] = {
    {"an ordinary row",
     B("Session with 1:234/5 Time: 00:02:01 Cost: $0.35", "18:49:01"),
     {"\xB3"
      "1:234/5         14  Mar  18:49:01        00     02     01       $  0.35   \xB3"},
     0.35f},
    {"a node token past column 17 pushes the row onto a second line; a wide cost overflows",
     B("Session with 1234:5678/9012.345 Time: 01:00:00 Cost: $1234.50"),
     {"\xB3"
      "1234:5678/9012.345",
      "                 14  Mar  18:47:01        01     00     00       $%1234.50 \xB3"},
     1234.5f},
    {"a cost of zero writes no row", B("Session with 1:234/5 Time: 00:02:01 Cost: $0.00"), {}, 0},
    {"a cost that is no number writes no row",
     B("Session with 1:234/5 Time: 00:02:01 Cost: free"),
     {},
     0},
    {"a short session line",
     B("Session with 1:1/1 Time: 1 Cost: $2"),
     {"\xB3"
      "1:1/1           14  Mar  18:47:01        1                      $  2.00   \xB3"},
     2},
};

class CostRowTest : public LogPassTest, public ::testing::WithParamInterface<CostCase> {};

TEST_P(CostRowTest, Row) {
  Run({GetParam().line});
  EXPECT_EQ(Costs(), GetParam().rows);
  // The written flag must follow the rows: a session that cost nothing must not make the cost file
  // look filled.
  EXPECT_EQ(run.state.costRecordsWritten, !GetParam().rows.empty());
  EXPECT_FLOAT_EQ(run.passTotals.totalSessionCost, GetParam().total);
}

INSTANTIATE_TEST_SUITE_P(Costs, CostRowTest, ::testing::ValuesIn(kCostCases));

// A row laid out in one block must be the row tabbed text by text, for
// texts that end short of, at and past their columns, hold control bytes,
// or are missing, under each kind of column bar.
TEST_F(LogPassTest, CostRowsLaidOutAtOnceAreTheRowsTabbed) {
  // The three 2:5020 nodes have 15, 16 and 17 characters. Behind a one-byte bar, 16 characters end
  // in column 17, directly before the day's column, and 17 characters run past it.
  const std::string nodes[] = {"",
                               "1:234/5",
                               "2:5020/1042.123",
                               "2:5020/1042.1234",
                               "2:5020/1042.12345",
                               "1:2\x01/3\x1A",
                               "21:12345/12345.12345"};
  const std::string days[] = {"14", "1", "", "123456"};
  const std::string months[] = {"Mar", "", "Sept", "Mar\t"};
  const std::string times[] = {"18:49:01", "", "18:49:01.1234567", "18:49:01.12345678"};
  const std::string durations[] = {"00:02:01", "1",      "",           "00:02",
                                   "00:02:0",  "1:2:3:", "123:45:678", "00:02:01:99"};
  const double costs[] = {0.35, 1234.5, 99999.99, -1, 0.07};
  // Runs one of the two row writers over the whole set of texts. Both have the same signature and
  // k starts again at 0 on each call, so the two runs get identical arguments in identical order
  // and their lines can be compared directly.
  const auto rows = [&](void (*put)(std::string_view, std::string_view, std::string_view,
                                    std::string_view, std::string_view, double)) {
    CreateRecordFiles();
    size_t k = 0;
    for (const std::string& node : nodes) {
      for (const std::string& duration : durations) {
        for (const std::string& time : times) {
          ++k;
          // Days, months and costs are picked by the counter instead of by more nested loops,
          // which keeps the set at 7 * 8 * 4 = 224 rows for each bar. The first row has k = 1 and
          // takes day "1", month "Mar" and cost 1234.5.
          put(node, days[k % 4], months[k / 4 % 4], time, duration, costs[k % 5]);
        }
      }
    }
    CloseRecordFiles();
    return Costs();
  };
  for (const char* bar : {"\xB3", "|", "", "||", "\x01"}) {
    run.columnBar = bar;
    const Lines byTabs = rows(PutCostLineByTabs);
    EXPECT_EQ(rows(PutCostLine), byTabs) << "bar " << bar;
    // Guards against two empty results passing as equal. It is a lower bound because a long node
    // splits its row into two lines.
    EXPECT_GE(byTabs.size(), std::size(nodes) * std::size(durations) * std::size(times));
  }
}

TEST_F(LogPassTest, CostsAddUpInSinglePrecision) {
  Run({B("Session with 1:1/1 Time: 00:00:01 Cost: $0.10"),
       B("Session with 1:1/2 Time: 00:00:01 Cost: $0.20"),
       B("Session with 1:1/3 Time: 00:00:01 Cost: $0.30")});
  // The total is narrowed to float after each addition, not once at the end. The comparison is
  // exact on purpose, so that a change in the precision of the running sum can show.
  EXPECT_EQ(run.passTotals.totalSessionCost,
            static_cast<float>(static_cast<float>(static_cast<float>(0.1) + 0.2) + 0.3));
  EXPECT_EQ(Costs().size(), 3u);
}

TEST_F(LogPassTest, PlainCharactersWithNoHighAscii) {
  run.options.highAscii = false;
  PlainReportTexts();
  run.columnBar = "|";
  Run({B("Session with 1:234/5 Time: 00:02:01 Cost: $0.35", "18:49:01")});
  EXPECT_EQ(
      Costs(),
      (Lines{"|1:234/5         14  Mar  18:49:01        00     02     01       $  0.35   |"}));
  // Reads the raw file so that the heading is checked along with the row. The cast is needed where
  // char is signed: a high byte would be negative there and pass as less than 128.
  for (const std::string& line : Read(kCostTemp))
    for (char c : line) EXPECT_LT(static_cast<unsigned char>(c), 128u);
}

// Commas, quotes, NULs, Ctrl-Z and lone CRs in a node and a file name would
// shift fields, cut the file or split a record when it is read back.
TEST_F(LogPassTest, HostileBytesInLogTextsLeaveRecordsThatReadBack) {
  testing::WriteFile(dir_.File("Binkley.Log"), Fixture("hostile.log"));
  RunLogPass();
  // In the comma-separated records a comma in the node becomes a blank, giving "3 4  /5". The cost
  // row below keeps it as "3,4  /5", since that file is laid out by columns and a comma cannot
  // shift anything there.
  EXPECT_EQ(Messages(), (Lines{"1 2  / 5       , 1 , 1 , 0 , 0 , 0 , 0 , 0 ",
                               "3 4  /5        , 0 , 0 , 0 , 0 , 0 , 0 , 0 "}));
  EXPECT_EQ(Files(), (Lines{"1 2  / 5       ,A B    C.ZIP, 500 , 0 , 100 "}));
  EXPECT_EQ(
      Costs(),
      (Lines{"\xB3"
             "3,4  /5         02  Apr  08:00:21        00     00     16       $  0.10   \xB3"}));
  EXPECT_EQ(run.texts.endlg, "02 Apr 08: 0:00");

  // Reads the records back field by field with the project's own readers. The order of the calls
  // must match the layout: a 15-character node, then seven integers. The last record is the end
  // marker, a node of fifteen \xFE bytes followed by zeros, and nothing may come after it.
  TextSource messages;
  OpenForReading(messages, kMessageTemp);
  EXPECT_EQ(ReadTextField(messages, 15), "1 2  / 5       ");
  for (int64_t expected : {1, 1, 0, 0, 0, 0, 0}) EXPECT_EQ(ReadIntField(messages), expected);
  EXPECT_EQ(ReadTextField(messages, 15), "3 4  /5        ");
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ReadIntField(messages), 0);
  EXPECT_EQ(ReadTextField(messages, 15), std::string(15, '\xFE'));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ReadIntField(messages), 0);
  EXPECT_TRUE(AtEnd(messages));
  CloseSource(messages);

  TextSource files;
  OpenForReading(files, kFileTemp);
  EXPECT_EQ(ReadTextField(files, 15), "1 2  / 5       ");
  EXPECT_EQ(ReadTextField(files, 12), "A B    C.ZIP");
  EXPECT_EQ(ReadIntField(files), 500);
  EXPECT_EQ(ReadIntField(files), 0);
  EXPECT_EQ(ReadIntField(files), 100);
  EXPECT_TRUE(AtEnd(files));
  CloseSource(files);
}

// The entry "1:234/" takes out 1:234/5 and leaves 2:345/6. The excluded node's 0.25 is missing
// from the total as well as from the rows, so 1.25 remains. Its mail packet still gets a detail
// row, but the transfer of A.ZIP does not.
TEST_F(LogPassTest, ExcludedNodesKeepOutOfAllButTheDetail) {
  run.options.excludeList = {"1:234/"};
  run.options.excludeActive = true;
  run.options.mailDetail = true;
  Run({B("Processing node 1:234/5"), B("CPS: 100 (1000 bytes)"), B("Sent-Z C:\\OUT\\00EA0005.OUT"),
       B("CPS: 100 (2000 bytes)"), B("Sent-Z C:\\F\\A.ZIP"), B("End of EMSI Session"),
       B("Session with 1:234/5 Time: 00:00:30 Cost: $0.25"), B("Processing node 2:345/6"),
       B("No Dial Tone"), B("Session with 2:345/6 Time: 00:00:30 Cost: $1.25")});
  EXPECT_EQ(Messages(), (Lines{"2:345/6        , 1 , 0 , 0 , 0 , 0 , 0 , 0 ",
                               "2:345/6        , 0 , 0 , 0 , 0 , 0 , 0 , 0 "}));
  EXPECT_EQ(Files(), Lines{});
  EXPECT_EQ(
      Costs(),
      (Lines{"\xB3"
             "2:345/6         14  Mar  18:47:01        00     00     30       $  1.25   \xB3"}));
  EXPECT_EQ(Details(), (Lines{"1:234/5        ,18:47:01, 1000 , 100 , 0 , 0 "}));
  EXPECT_FLOAT_EQ(run.passTotals.totalSessionCost, 1.25f);
}

// The suppressed name differs in case from the list entry and must still match. Its 30 bytes are
// dropped, but the offset of 500 stays pending and is added to the next file: 500 + 40 = 540.
TEST_F(LogPassTest, SuppressedNameKeepsTheOffsetForTheNextTransfer) {
  run.options.suppressList = {".REQ"};
  run.options.suppressActive = true;
  Run({B("Processing node 1:1/5"), B("Synchronizing to Offset 500"), B("CPS: 10 (30 bytes)"),
       B("Received-Z C:\\IN\\00010005.req"), B("CPS: 10 (40 bytes)"), B("Received-Z C:\\IN\\X.ZIP"),
       B("End of EMSI Session")});
  EXPECT_EQ(Files(), (Lines{"1:1/5          ,X.ZIP       , 0 , 540 , 10 "}));
  EXPECT_EQ(Messages(), (Lines{"1:1/5          , 1 , 1 , 0 , 0 , 0 , 0 , 0 "}));
}

TEST_F(LogPassTest, MilqueToastTagReplacesBink) {
  run.options.mailerTag = "MILQ";
  run.options.milqueToastLog = true;
  // The search texts contain the tag, so they have to be built again once the tag has changed. The
  // BINK lines in this log must then have no effect.
  BuildLogPatterns(run.options.mailerTag);
  Run({"+ 14 Mar 18:47:01 MILQ Processing node 1:1/1", B("No Dial Tone"),
       "+ 14 Mar 18:47:05 MILQ No Dial Tone", B("Too many errors")});
  EXPECT_EQ(Messages(), (Lines{"1:1/1          , 1 , 0 , 0 , 0 , 0 , 0 , 0 "}));
}

// Only the new wording may set the node. The old "Processing node" line goes unrecognised, so the
// second failed call is recorded under "Unknown". The node ends at the blank, before the place
// name.
TEST_F(LogPassTest, ReplacedPatternIsLookedForInstead) {
  run.patterns.message[kProcessingNode] = "Rufe Knoten";
  BuildLogPatterns(run.options.mailerTag);
  Run({B("Rufe Knoten 1:1/1 -- Irgendwo"), B("No Dial Tone"), B("Processing node 1:1/2"),
       B("No Dial Tone")});
  EXPECT_EQ(Messages(), (Lines{"1:1/1          , 1 , 0 , 0 , 0 , 0 , 0 , 0 ",
                               "Unknown        , 0 , 0 , 0 , 0 , 0 , 0 , 0 "}));
}

TEST_F(LogPassTest, LogListSkipsAMissingLogAndCarriesTheSession) {
  run.options.logNames[0] = "first.log";
  run.options.logNames[1] = "gone.log";
  run.options.logNames[2] = "THIRD.LOG";
  // This is the index of the last log, not a count: 2 means that three names are tried.
  run.options.lastLogIndex = 2;
  WriteLog("first.log", {B("Processing node 1:1/1"), B("No Carrier"), B("No Carrier"),
                         "+ 14 Mar 19:00:00 BINK end, BinkleyTerm"});
  WriteLog("third.log", {B("No Carrier", "20:00:00"), B("Too many errors", "20:00:10")});
  RunLogPass();
  // A single row for both logs shows that the node and the counts from first.log are still held
  // when third.log is read. That log is found although its name is listed in capitals, and the
  // list keeps the name as given.
  EXPECT_EQ(Messages(), (Lines{"1:1/1          , 3 , 1 , 0 , 0 , 0 , 0 , 0 "}));
  EXPECT_EQ(run.options.logNames[0], "first.log");
  EXPECT_EQ(run.options.logNames[1], "gone.log (Not Found)");
  EXPECT_EQ(run.options.logNames[2], "THIRD.LOG");
  // The period end comes from the mailer's end line in first.log; the later lines of third.log
  // hold no such line and do not move it.
  EXPECT_EQ(run.texts.endlg, "14 Mar 19:00:00");
}

TEST_F(LogPassTest, FullDiskReachesTheErrorHandler) {
  WriteLog("Binkley.Log", {B("Processing node 1:1/5"), B("CPS: 10 (30 bytes)"),
                           B("Sent-Z C:\\F\\A.ZIP"), B("End of EMSI Session")});
  try {
    // Room for the cost file's heading lines, not for a record as well.
    testing::FileSizeLimit limit(40);
    RunLogPass();
    // Recorded without throwing, so the test goes on to the second run. The size limit ends with
    // the try block, which lets that run write its files in full.
    ADD_FAILURE() << "the pass ended normally";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.number, FailureNumberFromErrno(ENOSPC));
  }
  // The pass can run again afterwards: nothing was left open.
  RunLogPass();
  EXPECT_EQ(Files(), (Lines{"1:1/5          ,A.ZIP       , 30 , 0 , 10 "}));
}

// Reading stops at the first character that cannot belong to a number, so "1,234" gives 1 and a
// dangling exponent as in "1e" is ignored. Leading blanks are skipped but a tab is not, D serves
// as an exponent letter like E, and hex, inf and nan are not taken as numbers. Too large a value
// becomes infinity, too small a one 0.
TEST(NumericValue, NumberAtTheStart) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"123", 123},  {"  123abc", 123}, {"-5", -5},    {"+7", 7},       {".5", 0.5},   {"5.", 5},
      {"1E3", 1000}, {"1d3", 1000},     {"2e-1", 0.2}, {"1e", 1},       {"1,234", 1},  {"", 0},
      {"abc", 0},    {" $1", 0},        {"(123", 0},   {"0x10", 0},     {"inf", 0},    {"nan", 0},
      {"-", 0},      {".", 0},          {"\t5", 0},    {" 2048", 2048}, {"1e-400", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(NumericValue(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isinf(NumericValue("1e999")));
}

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Values outside the 64-bit range
// are held at its limits and NaN gives 0, because converting such a double directly to an integer
// is undefined in C++.
TEST(RoundToInteger, HalvesGoToEvenAndTheRangeHolds) {
  struct Case {
    double value;
    int64_t rounded;
  } cases[] = {{2.5, 2}, {3.5, 4},          {-2.5, -2},         {2.4, 2}, {2.6, 3},
               {0, 0},   {1e30, INT64_MAX}, {-1e30, INT64_MIN}, {NAN, 0}, {HUGE_VAL, INT64_MAX}};
  for (const Case& c : cases) EXPECT_EQ(RoundToInteger(c.value), c.rounded) << c.value;
}

}  // namespace
}  // namespace tlvx
