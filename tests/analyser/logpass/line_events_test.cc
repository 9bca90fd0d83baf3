// The tests a log line goes through, one small log per case: which records
// each event leaves, in which order the tests decide, and the paths on which
// a test lets the later ones see the same line.
#include <gtest/gtest.h>

#include "analyser/logpass/mailer_parse.h"
#include "analyser/logpass/session_state.h"
#include "tests/analyser/logpass/pass_fixture.h"

namespace tlvx {
namespace {

// One log and the records it must leave. The tables below fill the rows by position,
// LeavesTheseRecords runs each log through the pass, and the records read back are compared with
// both lists in full, so a surplus record fails as surely as a missing one.
struct EventCase {
  const char* what;
  // The lines act on shared state in the order given: a call opened, a CPS line or a resume offset
  // works on the lines after it, so moving a line can change what the row tests.
  Lines log;
  // After the node a record holds attempts, connects, incoming calls, mail bytes sent and
  // received, then seconds spent sending and receiving.
  Lines messages;  // without the end marker
  // After the node and file name a record holds bytes sent, bytes received and CPS. An empty list
  // demands that the log leaves no file record at all.
  Lines files;
};

// In the first row the call starts with one attempt, the first No Carrier leaves it at one and the
// next two raise it to 3. The connect adds 1, and no incoming call is counted although the remote
// names itself in parentheses. The OUT file brings 2400 bytes at 1200 CPS, 2 seconds; the TU3 file
// 1000 bytes at 300 CPS, 3.33 seconds, held as 3. Several rows differ only in whether a call is
// open when an ending comes, since some endings write a record regardless and others do not.
const EventCase kSessionCases[] = {
    {"outgoing call with retries, mail both ways, closed by End of EMSI",
     {B("Processing node 1:234/5 -- Far Away"), B("No Carrier"), B("No Carrier"), B("No Carrier"),
      B("Connect 14400/ARQ"), B("Far Away (1:234/5)"), B("CPS: 1200 (2400 bytes)  Efficiency: 90%"),
      B("Sent-Z C:\\OUT\\00EA0005.OUT"), B("CPS: 300 (1000 bytes)  Efficiency: 80%"),
      B("Received-Z C:\\IN\\0000FFED.TU3"), B("End of EMSI Session")},
     {N("1:234/5") + ", 3 , 1 , 0 , 2400 , 1000 , 2 , 3 "},
     {}},
    {"the first No Carrier after Processing node leaves one attempt",
     {B("Processing node 1:1/1"), B("No Carrier"), B("No Dial Tone")},
     {N("1:1/1") + ", 1 , 0 , 0 , 0 , 0 , 0 , 0 "},
     {}},
    {"a call still open after the last log writes nothing",
     {B("Processing node 1:1/9"), B("No Carrier"), B("No Carrier")},
     {},
     {}},
    {"address with a domain, and one longer than 15 characters",
     {B("Processing node 21:1/100.12@othernet -- Other"), B("No Dial Tone"),
      B("Processing node 1234:5678/9012.3456 (Long Ago)"), B("No Dial Tone")},
     {N("21:1/100.12") + ", 1 , 0 , 0 , 0 , 0 , 0 , 0 ",
      "1234:5678/9012.3456, 1 , 0 , 0 , 0 , 0 , 0 , 0 "},
     {}},
    {"a second Processing node continues the accumulation under the new node",
     {B("Processing node 1:1/1"), B("CPS: 100 (700 bytes)"), B("Sent-Z C:\\OUT\\00010001.OUT"),
      B("Processing node 1:1/2"), B("End of EMSI Session")},
     {N("1:1/2") + ", 1 , 1 , 0 , 700 , 0 , 7 , 0 "},
     {}},
    {"Other node sending to and Incoming call close only an open call",
     {B("Processing node 1:1/1"), B("Other node sending to 1:1/1"), B("Processing node 1:1/2"),
      B("Incoming call, dial aborted"), B("Connect 2400"), B("Caller (1:1/9)"),
      B("Other node sending to 1:1/9"), B("Incoming call, dial aborted"),
      B("End of WaZOO Session")},
     {N("1:1/1") + ", 1 , 0 , 0 , 0 , 0 , 0 , 0 ", N("1:1/2") + ", 1 , 0 , 0 , 0 , 0 , 0 , 0 ",
      N("1:1/9") + ", 0 , 1 , 1 , 0 , 0 , 0 , 0 "},
     {}},
    {"connected and unconnected endings",
     {B("Processing node 1:1/3"), B("Too many errors"), B("Processing node 1:1/4"),
      B("No YOOHOO/2U2"), B("Processing node 1:1/5"), B("No Carrier"), B("No Carrier"),
      B("End of connection attempt"), B("Processing node 1:1/6"), B("No Send - Remote Hung Up")},
     {N("1:1/3") + ", 1 , 1 , 0 , 0 , 0 , 0 , 0 ", N("1:1/4") + ", 1 , 1 , 0 , 0 , 0 , 0 , 0 ",
      N("1:1/5") + ", 2 , 0 , 0 , 0 , 0 , 0 , 0 ", N("1:1/6") + ", 1 , 1 , 0 , 0 , 0 , 0 , 0 "},
     {}},
    {"endings that always close also close an accumulator no call opened",
     {B("Too many errors"), B("No Send - Remote Hung Up")},
     {N("Unknown") + ", 0 , 1 , 0 , 0 , 0 , 0 , 0 ", N("Unknown") + ", 0 , 0 , 0 , 0 , 0 , 0 , 0 "},
     {}},
    {"an incoming mailer without / in its parentheses stays Unknown",
     {B("Connect 9600"), B("Somebody (private)"), B("Lost Carrier")},
     {N("Unknown") + ", 0 , 1 , 1 , 0 , 0 , 0 , 0 "},
     {}},
    {"an incoming address with a domain",
     {B("Connect 9600"), B("The Point (2:250/11.4@fidonet)"),
      B("End of FTS-0001 compatible session")},
     {N("2:250/11.4") + ", 0 , 1 , 1 , 0 , 0 , 0 , 0 "},
     {}},
    {"a parenthesised line without a connect line is no caller",
     {B("Somebody (1:2/3)"), B("Lost Carrier"), B("End of WaZOO Session")},
     {},
     {}},
    {"Lost Carrier closes an open call or an incoming call, otherwise goes on",
     {B("Lost Carrier"), B("Processing node 1:1/1"), B("Lost Carrier"), B("Connect 2400"),
      B("Caller (1:2/2)"), B("Lost Carrier")},
     {N("1:1/1") + ", 1 , 1 , 0 , 0 , 0 , 0 , 0 ", N("1:2/2") + ", 0 , 1 , 1 , 0 , 0 , 0 , 0 "},
     {}},
    {"End of WaZOO while Unknown writes nothing and keeps the accumulator",
     {B("CPS: 100 (100 bytes)"), B("Sent-Z C:\\OUT\\00010001.OUT"), B("End of WaZOO Session"),
      B("No Send - Remote Hung Up")},
     {N("Unknown") + ", 0 , 0 , 0 , 100 , 0 , 1 , 0 "},
     {}},
    {"an End pattern is found also before column 19",
     {B("Processing node 1:1/8"), "x BINK End of EMSI Session: BINK"},
     {N("1:1/8") + ", 1 , 1 , 0 , 0 , 0 , 0 , 0 "},
     {}},
    {"a line whose tag is only before column 19 is ignored",
     {B("Processing node 1:1/8"), "x BINK No Dial Tone", "BINK Lost Carrier", B("Lost Carrier")},
     {N("1:1/8") + ", 1 , 1 , 0 , 0 , 0 , 0 , 0 "},
     {}},
    {"a TERM line with BINK in a path matches no pattern",
     {B("Processing node 1:1/1"), B("CPS: 100 (500 bytes)"),
      "+ 14 Mar 18:47:01 TERM Sent-Z C:\\BINK\\OUT\\00010001.OUT", B("End of EMSI Session")},
     {N("1:1/1") + ", 1 , 1 , 0 , 0 , 0 , 0 , 0 "},
     {}},
    {"a second tag further right is searched too",
     {B("Session with  x BINK No Dial Tone")},
     {N("Unknown") + ", 0 , 0 , 0 , 0 , 0 , 0 , 0 "},
     {}},
    {"Session with after the End line closes an empty record under its node",
     {B("Processing node 1:2/3"), B("End of WaZOO Session"),
      B("Session with 1:2/3 Time: 00:01:10 Cost: $0.00")},
     {N("1:2/3") + ", 1 , 1 , 0 , 0 , 0 , 0 , 0 ", N("1:2/3") + ", 0 , 0 , 0 , 0 , 0 , 0 , 0 "},
     {}},
    {"Session with closes an open call with connects 1",
     {B("Processing node 1:2/3"), B("No Carrier"), B("No Carrier"),
      B("Session with 1:2/3 Time: 00:01:10 Cost: $0.00")},
     {N("1:2/3") + ", 2 , 1 , 0 , 0 , 0 , 0 , 0 ", N("1:2/3") + ", 0 , 0 , 0 , 0 , 0 , 0 , 0 "},
     {}},
    {"Session with names an unknown incoming caller and takes back its call",
     {B("Connect 2400"), B("Somebody (private)"),
      B("Session with 3:4/5 Time: 00:00:10 Cost: $0.00")},
     {N("3:4/5") + ", 0 , 1 , 0 , 0 , 0 , 0 , 0 "},
     {}},
    {"Session with a known node writes no message record",
     {B("Connect 2400"), B("Caller (1:9/9)"), B("Session with 1:9/9 Time: 00:00:10 Cost: $0.00"),
      B("End of EMSI Session")},
     {N("1:9/9") + ", 0 , 1 , 1 , 0 , 0 , 0 , 0 "},
     {}},
    {"Timeout of an incoming call stands in for later Unknown records",
     {B("Connect 2400"), B("Caller (1:2/7)"), B("Timeout"), B("Too many errors"),
      B("CPS: 50 (500 bytes)"), B("Received-Z C:\\IN\\FILE.ZIP"), B("No Send - Remote Hung Up")},
     {N("1:2/7") + ", 0 , 1 , 1 , 0 , 0 , 0 , 0 ", N("1:2/7") + ", 0 , 1 , 0 , 0 , 0 , 0 , 0 ",
      N("1:2/7") + ", 0 , 0 , 0 , 0 , 0 , 0 , 0 "},
     {N("1:2/7") + ",FILE.ZIP    , 0 , 500 , 50 "}},
    {"Timeout without an incoming call goes on",
     {B("Processing node 1:1/1"), B("Timeout"), B("No Dial Tone"), B("Too many errors")},
     {N("1:1/1") + ", 1 , 0 , 0 , 0 , 0 , 0 , 0 ", N("Unknown") + ", 0 , 1 , 0 , 0 , 0 , 0 , 0 "},
     {}},
};

// Mail adds to the totals of the message record, while other files get a file record each. A
// resume offset is added to the bytes of the next transfer: 1000 + 4000 gives 5000 for
// NODELIST.ZIP. Seconds are rounded per transfer before they are summed: 1000 / 400 = 2.5 gives 2
// and 1400 / 400 = 3.5 gives 4, together 6. One CPS line can serve two Sent lines: 3000000000
// bytes counted twice give 6000000000 bytes and 6000000 seconds.
const EventCase kTransferCases[] = {
    {"sent and received files with their names",
     {B("Processing node 1:1/5"), B("CPS: 900 (45000 bytes)  Efficiency: 80%"),
      B("Sent-Z D:\\FILES\\nodediff.a92"), B("CPS: 10 (30 bytes)"), B("Sent-Z 00010005.RSP"),
      B("CPS: 10 (40 bytes)"), B("Sent-Z NOPATH.TXT"), B("CPS: 200 (4000 bytes)"),
      B("Received-Z C:\\IN\\A_VERY_LONG_NAME.ZIP"), B("End of EMSI Session")},
     {N("1:1/5") + ", 1 , 1 , 0 , 0 , 0 , 0 , 0 "},
     {N("1:1/5") + ",NODEDIFF.A92, 45000 , 0 , 900 ", N("1:1/5") + ",00010005.RSP, 30 , 0 , 10 ",
      N("1:1/5") + ",UNKNOWN     , 40 , 0 , 10 ",
      N("1:1/5") + ",A_VERY_LONG_NAME.ZIP, 0 , 4000 , 200 "}},
    {"a transfer before any CPS line is not recognised",
     {B("Processing node 1:1/1"), B("Sent-Z C:\\OUT\\A.ZIP"), B("Received-Z C:\\IN\\00010001.PKT"),
      B("End of EMSI Session")},
     {N("1:1/1") + ", 1 , 1 , 0 , 0 , 0 , 0 , 0 "},
     {}},
    {"mail at CPS 0 adds its bytes and no seconds; seconds round half to even",
     {B("Processing node 1:1/1"), B("CPS: 0 (80 bytes)"), B("Sent-Z C:\\OUT\\00010001.OUT"),
      B("CPS: 400 (1000 bytes)"), B("Received-Z C:\\IN\\1A2B3C4D.PKT"), B("CPS: 400 (1400 bytes)"),
      B("Received-Z C:\\IN\\1A2B3C4E.PKT"), B("CPS:"), B("Sent-Z C:\\OUT\\00010001.CUT"),
      B("End of EMSI Session")},
     {N("1:1/1") + ", 1 , 1 , 0 , 80 , 2400 , 0 , 6 "},
     {}},
    {"the resume offset goes to the next transfer, not across a Remote line",
     {B("Processing node 1:1/5"), B("Synchronizing to Offset 1000"), B("CPS: 500 (4000 bytes)"),
      B("Sent-Z D:\\FILES\\NODELIST.ZIP"), B("Remote Synchronizing to Offset 77"),
      B("CPS: 100 (200 bytes)"), B("Sent-Z D:\\FILES\\B.TXT"), B("Synchronizing to Offset 100"),
      B("CPS: 0 (50 bytes)"), B("Received-Z C:\\IN\\12345678.PKT"), B("End of EMSI Session")},
     {N("1:1/5") + ", 1 , 1 , 0 , 0 , 150 , 0 , 0 "},
     {N("1:1/5") + ",NODELIST.ZIP, 5000 , 0 , 500 ", N("1:1/5") + ",B.TXT       , 200 , 0 , 100 "}},
    {"a received .req keeps the offset away, and its record drops it",
     {B("Processing node 1:1/5"), B("Synchronizing to Offset 500"), B("CPS: 10 (30 bytes)"),
      B("Received-Z C:\\IN\\00010005.req"), B("CPS: 10 (40 bytes)"), B("Received-Z C:\\IN\\X.ZIP"),
      B("End of EMSI Session")},
     {N("1:1/5") + ", 1 , 1 , 0 , 0 , 0 , 0 , 0 "},
     {N("1:1/5") + ",00010005.REQ, 0 , 30 , 10 ", N("1:1/5") + ",X.ZIP       , 0 , 40 , 10 "}},
    {"a Sent line naming a caller in parentheses after a connect names the caller instead",
     {B("CPS: 100 (500 bytes)"), B("Connect 2400"), B("Sent-Z C:\\OUT\\A.ZIP (1:3/4)"),
      B("CPS: 100 (600 bytes) (1:3/5)"), B("End of EMSI Session")},
     {N("1:3/4") + ", 0 , 1 , 1 , 0 , 0 , 0 , 0 "},
     {}},
    {"byte counts past 32 bits and second sums past 16 bits do not wrap",
     {B("Processing node 1:1/1"), B("CPS: 1000 (3000000000 bytes)"),
      B("Sent-Z C:\\OUT\\00010001.OUT"), B("Sent-Z C:\\OUT\\00010001.OUT"),
      B("End of EMSI Session")},
     {N("1:1/1") + ", 1 , 1 , 0 , 6000000000 , 0 , 6000000 , 0 "},
     {}},
};

// LogPassTest supplies the run and the record readers, the second base only the row. Keeping them
// apart lets the plain TEST_F cases below use the same fixture without a parameter.
class EventTest : public LogPassTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(EventTest, LeavesTheseRecords) {
  Run(GetParam().log);
  EXPECT_EQ(Messages(), GetParam().messages);
  EXPECT_EQ(Files(), GetParam().files);
  // The two flags must agree with the records: set when at least one of that kind is expected, and
  // clear when the list is empty.
  EXPECT_EQ(run.state.messageRecordsWritten, !GetParam().messages.empty());
  EXPECT_EQ(run.state.fileRecordsWritten, !GetParam().files.empty());
}

// Test names may hold only letters, figures and underscores and must be unique, which the
// descriptions with their blanks and commas do not meet. The index counts from 0, so case3 is the
// fourth row of its table.
std::string CaseName(const ::testing::TestParamInfo<EventCase>& info) {
  return "case" + std::to_string(info.index);
}

// Both tables number their rows from 0; the prefixes Sessions and Transfers keep the equal case
// names apart.
INSTANTIATE_TEST_SUITE_P(Sessions, EventTest, ::testing::ValuesIn(kSessionCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Transfers, EventTest, ::testing::ValuesIn(kTransferCases), CaseName);

// One log and the count of BBS hand-overs expected under each speed.
struct CountCase {
  const char* what;
  Lines log;
  // The rows give these five by position, so a counter added or moved here shifts the meaning of
  // the numbers in every row.
  int64_t bbs14400, bbs9600, bbs2400, bbs1200, bbsOther;
};

// A hand-over is counted under the speed of the connect line before it and uses that speed up:
// after "Connect 9600" the first "Spawning BBS" counts as 9600, the second as other. That differs
// from having no connect line, or one cleared by an incoming mailer, where nothing is counted.
// Speeds without a counter of their own do not all go to other: 38400 is counted with 14400, and
// 12000 with 1200.
const CountCase kBbsCases[] = {
    {"38400 and 14400",
     {B("Connect 38400/ARQ/V42BIS"), B("Exiting to BBS with errorlevel 384"),
      B("Connect 14400/Arq/V42bis"), B("Spawning BBS")},
     2,
     0,
     0,
     0,
     0},
    {"9600, 2400 and 1200",
     {B("Connect 9600"), B("Spawning BBS"), B("Connect 2400"), B("Spawning BBS"), B("Connect 1200"),
      B("Spawning BBS")},
     0,
     1,
     1,
     1,
     0},
    {"12000 counts as 1200, 19200 and a bare Connect as other",
     {B("Connect 12000"), B("Spawning BBS"), B("Connect 19200"), B("Spawning BBS"), B("Connect"),
      B("Spawning BBS")},
     0,
     0,
     0,
     1,
     2},
    {"a second hand-over after one connect counts as other",
     {B("Connect 9600"), B("Spawning BBS"), B("Returned from BBS"), B("Spawning BBS")},
     0,
     1,
     0,
     0,
     1},
    {"a hand-over before any connect line is not counted", {B("Spawning BBS")}, 0, 0, 0, 0, 0},
    {"an incoming mailer empties the connect line",
     {B("Connect 14400"), B("Caller (1:2/3)"), B("Exiting to BBS with errorlevel 144")},
     0,
     0,
     0,
     0,
     0},
    {"Connection attempt aborted passes as a connect line",
     {B("Connection attempt aborted"), B("Spawning BBS")},
     0,
     0,
     0,
     0,
     1},
    {"the speed must follow the connect word from column 19",
     {"# 14 Mar BINK Connect 9600 xxxxxxx", B("Spawning BBS")},
     0,
     0,
     0,
     0,
     0},
};

class BbsTest : public LogPassTest, public ::testing::WithParamInterface<CountCase> {};

// All five counters are checked for every row, so a hand-over counted under a wrong speed shows up
// twice, as one too few and one too many.
TEST_P(BbsTest, CountsBySpeed) {
  Run(GetParam().log);
  // The test name carries only an index, so the description is added to the failure text here.
  SCOPED_TRACE(GetParam().what);
  EXPECT_EQ(run.passTotals.bbs14400, GetParam().bbs14400);
  EXPECT_EQ(run.passTotals.bbs9600, GetParam().bbs9600);
  EXPECT_EQ(run.passTotals.bbs2400, GetParam().bbs2400);
  EXPECT_EQ(run.passTotals.bbs1200, GetParam().bbs1200);
  EXPECT_EQ(run.passTotals.bbsOther, GetParam().bbsOther);
}

// A separate function from CaseName because the parameter info is typed by the row, here
// CountCase.
std::string CountName(const ::testing::TestParamInfo<CountCase>& info) {
  return "case" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Speeds, BbsTest, ::testing::ValuesIn(kBbsCases), CountName);

// A call's attempts that got no connect count as failed calls, under the
// modem's last word in the call (or the event that ended it).
TEST_F(LogPassTest, FailedCallsByTheModemsWord) {
  // The calls cover each way to a reason. Node 1:234/5 has 3 attempts and one connect, which
  // leaves 2 failed. For 1:1/1 the later No Dial Tone replaces No Carrier, and 1:1/6, with no
  // modem word at all, gets "no connect". Node 1:1/8 does connect, so it leaves no row, and the
  // Busy lines after its end belong to no open call. Node 1:1/7 is still open when the log ends
  // and leaves none either.
  Run({B("Processing node 1:234/5 -- Far Away"),
       B("No Carrier"),
       B("No Carrier"),
       B("No Carrier"),
       B("Connect 14400/ARQ"),
       B("Far Away (1:234/5)"),
       B("End of EMSI Session"),
       B("Processing node 1:1/1"),
       B("No Carrier"),
       B("No Dial Tone"),
       B("Processing node 1:1/2"),
       B("Busy"),
       B("End of connection attempt"),
       B("Processing node 1:1/3"),
       B("No Answer"),
       B("End of connection attempt"),
       B("Processing node 1:1/4"),
       B("Other node sending to 1:1/4"),
       B("Processing node 1:1/5"),
       B("Incoming call, dial aborted"),
       B("Processing node 1:1/6"),
       B("End of connection attempt"),
       B("Processing node 1:1/8"),
       B("Busy"),
       B("No Carrier"),
       B("Connect 2400"),
       B("Too many errors"),
       B("Busy"),
       B("Busy signal"),
       B("End of connection attempt"),
       B("Processing node 1:1/7"),
       B("No Carrier"),
       B("No Carrier")});
  // Each row is flattened to one text, so a single comparison covers node, reason, count and
  // order.
  Lines rows;
  for (const FailedCallRow* row : FailedCallsInOrder(run.failedCalls))
    rows.push_back(row->node + "|" + row->reason + "|" + std::to_string(row->calls));
  // The order is not that of the log: 1:234/5 is called first there but comes last here, after the
  // 1:1 nodes.
  EXPECT_EQ(rows, (Lines{"1:1/1|No Dial Tone|1", "1:1/2|Busy|1", "1:1/3|No Answer|1",
                         "1:1/4|other node sending|1", "1:1/5|incoming call|1",
                         "1:1/6|no connect|1", "1:234/5|No Carrier|2"}));
}

TEST_F(LogPassTest, NuisanceCallersAndPasswordErrors) {
  // The last line has a stamp without seconds, which puts its BINK tag at column 16. A tag that
  // stands only before column 19 is ignored, so two nuisance callers are expected and not three.
  Run({B("Disconnecting nuisance caller"), B("Password Error from 1:2/3: His='A' Ours='B'"),
       B("Disconnecting nuisance caller"), "! 14 Mar 18:47 BINK Disconnecting nuisance caller"});
  EXPECT_EQ(run.passTotals.nuisanceCallers, 2);
  EXPECT_EQ(run.passTotals.passwordErrors, 1);
}

TEST_F(LogPassTest, PeriodEndIsTheLastEndLine) {
  // Two end lines compete and the later one wins. The session ending at 09:30:00 and the Lost
  // Carrier at 11:00:00 are no end lines and must not move the period's end, though the latter is
  // the last line of the log.
  Run({B("begin, BinkleyTerm", "08:00:00"), B("end, BinkleyTerm", "09:00:00"),
       B("End of EMSI Session", "09:30:00"), "+ 15 Mar 10:00:00 BINK end, BinkleyTerm",
       B("Lost Carrier", "11:00:00")});
  // The text is the day, month and time of the line itself, without the mark in front of them.
  EXPECT_EQ(run.texts.endlg, "15 Mar 10:00:00");
}

TEST_F(LogPassTest, PeriodEndKeepsItsTextWithoutAnEndLine) {
  // The text is set before the pass runs, to show that a log without an end line neither
  // overwrites nor clears it.
  run.texts.endlg = "[** offen **]";
  Run({B("begin, BinkleyTerm", "08:00:00")});
  EXPECT_EQ(run.texts.endlg, "[** offen **]");
}

// Only two letters after the dot are compared, in either case, so SPACE.MOD, FONTS.PKG and
// SUNDAY.SUN count as mail too. The dot is the last one of the whole line, not of the file name: a
// file without an extension under C:\MAIL.OUT is judged by the directory's "OU" and counts as
// mail, while one under C:\IN.BOX is judged by "BO" and does not.
TEST(IsMailFile, ByTheFirstTwoLettersOfTheLastExtension) {
  struct Case {
    const char* line;
    bool mail;
  } cases[] = {
      {"Sent-Z C:\\OUT\\00EA0005.OUT", true},
      {"Sent-Z C:\\OUT\\00EA0005.CUT", true},
      {"Sent-Z C:\\OUT\\00EA0005.HUT", true},
      {"Sent-Z C:\\OUT\\00EA0005.DUT", true},
      {"Received-Z C:\\IN\\1A2B3C4D.PKT", true},
      {"Received-Z C:\\IN\\0000FFED.TU3", true},
      {"x.mo1", true},
      {"x.WE0", true},
      {"x.th", true},
      {"x.FR9", true},
      {"x.sa", true},
      {"x.SU0", true},
      {"SPACE.MOD", true},
      {"FONTS.PKG", true},
      {"SUNDAY.SUN", true},
      {"NODEDIFF.A92", false},
      {"00010005.req", false},
      {"00010005.RSP", false},
      {"GAMES.ZIP", false},
      {"no extension", false},
      {"x.O", false},
      {"x.", false},
      {"C:\\IN.BOX\\FILE", false},
      {"C:\\MAIL.OUT\\FILE", true},
  };
  // The line is added to the failure text because all cases share this one test and have no names
  // of their own.
  for (const Case& c : cases) EXPECT_EQ(IsMailFile(c.line), c.mail) << c.line;
}

}  // namespace
}  // namespace tlvx
