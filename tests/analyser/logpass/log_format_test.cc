// Telling a log's format from its first stamped lines, and a run that mixes
// binkd, Binkley and MilqueToast logs.
#include "analyser/logpass/log_format.h"

#include <gtest/gtest.h>

#include "tests/analyser/logpass/pass_fixture.h"

namespace tlvx {
namespace {

struct FormatCase {
  const char* what;
  Lines lines;
  const char* mailerTag;  // "MILQ" stands for -MT
  LogFormat forced;
  LogFormat expected;  // the format the last line is read in
};

const FormatCase kFormatCases[] = {
    {"binkd after its empty first line",
     {"", "  31 Dec 23:50:02 [3100] BEGIN, binkd/1.1a-115/Linux"},
     "BINK",
     LogFormat::kAuto,
     LogFormat::kBinkd},
    {"Binkley",
     {"+ 14 Mar 07:58:12 BINK begin, BinkleyTerm Ver. 2.60"},
     "BINK",
     LogFormat::kAuto,
     LogFormat::kBinkley},
    {"MilqueToast without -MT",
     {"+ 14 Mar 07:58:12 MILQ begin"},
     "BINK",
     LogFormat::kAuto,
     LogFormat::kMilq},
    {"a tag after hundredths of a second",
     {"+ 14 Mar 07:58:12.34 MILQ begin"},
     "BINK",
     LogFormat::kAuto,
     LogFormat::kMilq},
    {"terminal-mode lines leave it open, the first BINK line decides",
     {"+ 14 Mar 07:58:12 TERM begin", "  14 Mar 07:58:13 TERM ATZ", "+ 14 Mar 07:58:14 MILQ x",
      "+ 14 Mar 07:58:14 BINK x"},
     "BINK",
     LogFormat::kAuto,
     LogFormat::kMilq},
    {"with -MT every tag is read as MILQ",
     {"+ 14 Mar 07:58:12 BINK begin"},
     "MILQ",
     LogFormat::kAuto,
     LogFormat::kMilq},
    {"with -MT a binkd log is still a binkd log",
     {"+ 31 Dec 23:58:40 [4711] call to 1:1/1"},
     "MILQ",
     LogFormat::kAuto,
     LogFormat::kBinkd},
    {"unstamped text before the first stamp",
     {"garbage [12] x", "+ 31 Dec 23:58:40 [4711] x"},
     "BINK",
     LogFormat::kAuto,
     LogFormat::kBinkd},
    {"a log that never shows its format is read in the fallback",
     {"some text", "+ 14 Mar 07:58:12 XXXX begin"},
     "BINK",
     LogFormat::kAuto,
     LogFormat::kBinkley},
    {"a forced format wins",
     {"+ 31 Dec 23:58:40 [4711] call to 1:1/1"},
     "BINK",
     LogFormat::kBinkley,
     LogFormat::kBinkley},
    {"binkd forced on a Binkley log",
     {"+ 14 Mar 07:58:12 BINK begin"},
     "BINK",
     LogFormat::kBinkd,
     LogFormat::kBinkd},
};

TEST(LogFormat, SettledByTheFirstStampedLineThatShowsIt) {
  for (const FormatCase& c : kFormatCases) {
    SCOPED_TRACE(c.what);
    ResetRunRecords();
    run.options.mailerTag = c.mailerTag;
    run.options.logFormat = c.forced;
    FormatDetector detector;
    StartFormatDetection(detector);
    LogFormat format = LogFormat::kAuto;
    for (const std::string& line : c.lines) format = FormatForLine(detector, line);
    EXPECT_EQ(format, c.expected);
  }
  ResetRunRecords();
}

TEST(LogFormat, FallbackAfterManyStampedLinesWithoutAFormat) {
  ResetRunRecords();
  FormatDetector detector;
  StartFormatDetection(detector);
  for (int i = 0; i < 100; ++i) FormatForLine(detector, "+ 14 Mar 07:58:12 TERM x");
  // Settled now: a later binkd-shaped line no longer changes it.
  EXPECT_EQ(FormatForLine(detector, "+ 31 Dec 23:58:40 [4711] x"), LogFormat::kBinkley);
}

// A binkd log, a Binkley log and a MilqueToast log in one run: each is read
// in its own format, and the record files hold the records of all three.
TEST_F(LogPassTest, BinkdBinkleyAndMilqueToastLogsMixInOneRun) {
  WriteLog("binkd.log",
           {"", "+ 13 Mar 23:00:00 [77] call to 2:5099/10@fidonet",
            "+ 13 Mar 23:00:01 [77] rcvd: 0000f3a1.pkt (5120, 5120.00 CPS, 2:5099/10)",
            "+ 13 Mar 23:00:02 [77] rcvd: a.zip (700, 700.00 CPS, 2:5099/10)",
            "+ 13 Mar 23:00:03 [77] done (to 2:5099/10@fidonet, OK, S/R: 0/2 (0/5820 bytes))",
            "+ 13 Mar 23:00:04 [78] call to 1:1/1"});
  WriteLog("Binkley.Log", {B("begin, BinkleyTerm", "07:00:00"), B("Processing node 1:3624/1"),
                           B("Connect 14400/ARQ"), B("Hub (1:3624/1)"), B("CPS: 100 (300 bytes)"),
                           B("Sent-Z C:\\OUT\\0E280001.OUT"), B("End of EMSI Session"),
                           B("end, BinkleyTerm", "08:00:00")});
  WriteLog("MILQ.LOG",
           {"+ 14 Mar 09:00:00 MILQ begin", "+ 14 Mar 09:00:01 MILQ Processing node 1:2/3",
            "+ 14 Mar 09:00:02 MILQ No Dial Tone",
            // A BINK line inside a MilqueToast log is no event.
            "+ 14 Mar 09:00:03 BINK Processing node 9:9/9", "+ 14 Mar 09:00:04 MILQ No Dial Tone"});
  run.options.logNames[0] = "binkd.log";
  run.options.logNames[1] = "Binkley.Log";
  run.options.logNames[2] = "MILQ.LOG";
  run.options.lastLogIndex = 2;
  RunLogPass();
  EXPECT_EQ(Messages(), (Lines{N("2:5099/10") + ", 1 , 0 , 0 , 0 , 0 , 0 , 0 ",
                               N("2:5099/10") + ", 0 , 1 , 0 , 0 , 5120 , 0 , 1 ",
                               N("1:1/1") + ", 1 , 0 , 0 , 0 , 0 , 0 , 0 ",
                               N("1:3624/1") + ", 1 , 1 , 0 , 300 , 0 , 3 , 0 ",
                               N("1:2/3") + ", 1 , 0 , 0 , 0 , 0 , 0 , 0 ",
                               N("Unknown") + ", 0 , 0 , 0 , 0 , 0 , 0 , 0 "}));
  EXPECT_EQ(Files(), (Lines{N("2:5099/10") + ",A.ZIP       , 0 , 700 , 700 "}));
  // The end line of the Binkley log, since the MilqueToast log has none.
  EXPECT_EQ(run.texts.endlg, "14 Mar 08:00:00");
  // The patterns carry the run's own tag again afterwards.
  EXPECT_EQ(run.patterns.text[kProcessingNode], "BINK Processing node");
}

}  // namespace
}  // namespace tlvx
