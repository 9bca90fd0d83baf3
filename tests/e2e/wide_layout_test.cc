// The two layouts on real runs: two points whose addresses share their
// first 15 characters (and two files whose names share 12) stay apart in
// every output; a busy binkd log gives a wide report without a "%" figure
// and without a line longer than its box, which the companions take as they
// take a classic one; a classic report says on standard error how many
// figures it had to show in the "%" form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using tlvx::testing::CommandResult;
using tlvx::testing::ReadFile;
using tlvx::testing::RunCommand;
using tlvx::testing::TempDir;

// Runs `program` in `dir`; the output holds standard error as well.
CommandResult RunIn(const TempDir& dir, const std::string& program, const std::string& args) {
  return RunCommand("cd '" + dir.path + "' && '" + program + "' " + args + " </dev/null 2>&1");
}

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  return lines;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Two points of one node, both long, with a file each whose names differ
// only past their 12th character.
const std::string kBinkdLog =
    "  01 Mar 10:00:00 [100] BEGIN, binkd/1.1a-115/Linux\n"
    "+ 01 Mar 10:00:01 [201] call to 2:45700/29259.12@fidonet\n"
    "+ 01 Mar 10:00:02 [201] outgoing session with p12.example.net:24554 [192.0.2.12]\n"
    "+ 01 Mar 10:00:02 [201] addr: 2:45700/29259.12@fidonet\n"
    "+ 01 Mar 10:00:03 [201] sent: /outb/0000a1b2.out (2000, 2000.00 CPS, "
    "2:45700/29259.12@fidonet)\n"
    "+ 01 Mar 10:00:04 [201] sent: /files/fidonet-weekly-2023.zip (120000, 60000.00 CPS, "
    "2:45700/29259.12@fidonet)\n"
    "+ 01 Mar 10:00:05 [201] done (to 2:45700/29259.12@fidonet, OK, S/R: 2/0 (122000/0 bytes))\n"
    "+ 01 Mar 10:01:01 [202] call to 2:45700/29259.13@fidonet\n"
    "+ 01 Mar 10:01:02 [202] outgoing session with p13.example.net:24554 [192.0.2.13]\n"
    "+ 01 Mar 10:01:02 [202] addr: 2:45700/29259.13@fidonet\n"
    "+ 01 Mar 10:01:03 [202] sent: /outb/0000a1b3.out (3000, 3000.00 CPS, "
    "2:45700/29259.13@fidonet)\n"
    "+ 01 Mar 10:01:04 [202] sent: /files/fidonet-weekly-2024.zip (120000, 40000.00 CPS, "
    "2:45700/29259.13@fidonet)\n"
    "+ 01 Mar 10:01:05 [202] done (to 2:45700/29259.13@fidonet, OK, S/R: 2/0 (123000/0 bytes))\n";

const std::string kBinkleyLog =
    "+ 14 Mar 10:00:00 BINK begin, BinkleyTerm Ver. 2.60\r\n"
    "* 14 Mar 10:00:05 BINK Processing node 2:45700/29259.12 -- Point Twelve\r\n"
    "# 14 Mar 10:00:20 BINK Connect 14400/ARQ/V42BIS\r\n"
    "+ 14 Mar 10:00:30 BINK CPS: 300 (12000 bytes)  Efficiency: 90%\r\n"
    "+ 14 Mar 10:01:10 BINK Sent-Z C:\\BINK\\OUTBOUND\\00640001.OUT\r\n"
    "* 14 Mar 10:02:40 BINK End of EMSI Session\r\n"
    "* 14 Mar 11:00:05 BINK Processing node 2:45700/29259.13 -- Point Thirteen\r\n"
    "# 14 Mar 11:00:20 BINK Connect 14400/ARQ/V42BIS\r\n"
    "+ 14 Mar 11:00:30 BINK CPS: 200 (4000 bytes)  Efficiency: 90%\r\n"
    "+ 14 Mar 11:01:10 BINK Sent-Z C:\\BINK\\OUTBOUND\\00640002.OUT\r\n"
    "* 14 Mar 11:02:40 BINK End of EMSI Session\r\n"
    "+ 14 Mar 23:59:00 BINK end, BinkleyTerm Ver. 2.60\r\n";

TEST(WideLayout, TwoPointsSharingFifteenCharactersStayTwoInEveryOutput) {
  struct Case {
    const char* what;
    std::string log;
    std::string args;
    bool wide;
  };
  const Case cases[] = {
      {"binkd log, wide by default", kBinkdLog, "", true},
      {"binkd log, classic asked for", kBinkdLog, "--layout=classic", false},
      {"Binkley log, classic by default", kBinkleyLog, "", false},
      {"Binkley log, wide asked for", kBinkleyLog, "--layout=wide", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("mailer.log", c.log);
    const CommandResult run =
        RunIn(dir, TOLVEX_BIN, "LOG=mailer.log -D -MD --json=run.json --html=run.html " + c.args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string report = ReadFile(dir.File("TLVXRpt.Txt"));
    const std::string data = ReadFile(dir.File("TLVXRpt.Dat"));
    const std::string json = ReadFile(dir.File("run.json"));
    const std::string html = ReadFile(dir.File("run.html"));
    const bool binkd = c.log == kBinkdLog;
    // Each point has a row in Part I, in the detail and (binkd) in Part II.
    const size_t perPoint = binkd ? 3 : 2;
    for (const char* point : {"2:45700/29259.12", "2:45700/29259.13"}) {
      if (c.wide) {
        EXPECT_EQ(Count(report, std::string("\xB3") + point + " "), perPoint) << point << "\n"
                                                                              << report;
        EXPECT_EQ(Count(data, point + std::string(",")), 1u) << point;
      }
      EXPECT_EQ(Count(json, std::string("\"node\": \"") + point + "\""), binkd ? 4u : 3u) << point;
      EXPECT_NE(html.find(point), std::string::npos) << point;
    }
    if (!c.wide) {
      // Cut to 15 as the old reports had them, but two rows all the same.
      EXPECT_EQ(Count(report,
                      "\xB3"
                      "2:45700/29259.1 "),
                2 * perPoint)
          << report;
      EXPECT_EQ(Count(data, "2:45700/29259.1,"), 2u) << data;
    }
    // tlvxconn: a line for each point.
    const CommandResult conn = RunIn(dir, TLVXCONN_BIN, "");
    ASSERT_EQ(conn.exitCode, 0) << conn.output;
    const std::string table = ReadFile(dir.File("TLVXConn.Txt"));
    if (c.wide) {
      for (const char* point : {"2:45700/29259.12 ", "2:45700/29259.13 "})
        EXPECT_EQ(Count(table, std::string("\xB3 ") + point), 1u) << point << "\n" << table;
    } else {
      EXPECT_EQ(Count(table, "\xB3 2:45700/29259.1 "), 2u) << table;
    }
    if (binkd) {
      for (const char* name : {"FIDONET-WEEKLY-2023.ZIP", "FIDONET-WEEKLY-2024.ZIP"}) {
        EXPECT_EQ(Count(json, std::string("\"file\": \"") + name + "\""), 1u) << name;
        EXPECT_EQ(Count(report, name), c.wide ? 1u : 0u) << name;
      }
      if (!c.wide) {
        EXPECT_EQ(Count(report, "FIDONET-WEEK "), 2u) << report;
      }
    }
  }
}

// The default layout is settled before the pass from the logs' first
// lines: wherever a binkd log stands among the logs, however it is stored
// or fed, the report is the one --layout=wide gives (with its traffic per
// day); a run of Binkley logs alone gives the --layout=classic report.
TEST(WideLayout, TheDefaultLayoutIsTheOneTheLogsAskFor) {
  std::string unstamped;
  for (int i = 0; i < 200; ++i) unstamped += "a line no mailer wrote\n";
  struct Case {
    const char* what;
    std::string first, second;  // the logs' bytes ("" = no second log)
    std::string logs;           // the LOG= value, and what is fed on standard input
    bool gzipFirst;
    bool wide;
  };
  const Case cases[] = {
      {"Binkley log alone", kBinkleyLog, "", "LOG=one.log", false, false},
      {"two Binkley logs", kBinkleyLog, kBinkleyLog, "LOG=one.log,two.log", false, false},
      {"binkd log after a Binkley log", kBinkleyLog, kBinkdLog, "LOG=one.log,two.log", false, true},
      {"binkd log after many unstamped lines", unstamped + kBinkdLog, "", "LOG=one.log", false,
       true},
      {"compressed binkd log", kBinkdLog, "", "LOG=one.log.gz", true, true},
      {"binkd log on standard input", kBinkleyLog, kBinkdLog, "LOG=one.log,- < two.log", false,
       true},
      {"a missing log beside a Binkley log", kBinkleyLog, "", "LOG=one.log,gone.log", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("one.log", c.first);
    if (!c.second.empty()) dir.Write("two.log", c.second);
    if (c.gzipFirst) {
      const CommandResult zip = RunCommand("gzip '" + dir.File("one.log") + "'");
      ASSERT_EQ(zip.exitCode, 0) << zip.output;
    }
    auto reportOf = [&](const std::string& layout) {
      const CommandResult r = RunCommand("cd '" + dir.path + "' && '" TOLVEX_BIN "' " + layout +
                                         " " + c.logs + " 2>&1 >/dev/null");
      EXPECT_EQ(r.exitCode, 0) << r.output;
      return ReadFile(dir.File("TLVXRpt.Txt"));
    };
    const std::string asked = reportOf(c.wide ? "--layout=wide" : "--layout=classic");
    const std::string other = reportOf(c.wide ? "--layout=classic" : "--layout=wide");
    ASSERT_NE(asked, other);
    EXPECT_EQ(reportOf(""), asked);
  }
}

// Every line of a wide report, within the box it stands in: no longer
// than the box's top line.
void ExpectLinesWithinTheirBoxes(const std::vector<std::string>& lines) {
  size_t box = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty() && (line[0] == '\xDA' || line[0] == '\xC6')) {
      if (line[0] == '\xDA') box = line.size();
      EXPECT_EQ(line.size(), box) << "line " << i + 1;
    }
    if (box != 0) {
      EXPECT_LE(line.size(), box) << "line " << i + 1 << ": " << line;
    }
  }
}

TEST(WideLayout, ABusyBinkdLogFitsItsBoxesAndTheCompanionsTakeIt) {
  TempDir dir;
  const CommandResult made =
      RunCommand(std::string("'") + LOGGEN_BIN + "' --seed 7 --size 3M --nodes 40 --format binkd" +
                 " --out '" + dir.File("binkd.log") + "' 2>&1");
  ASSERT_EQ(made.exitCode, 0) << made.output;
  const CommandResult run = RunIn(dir, TOLVEX_BIN, "LOG=binkd.log -D -MD");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("--layout=wide"), std::string::npos) << run.output;
  const std::string report = ReadFile(dir.File("TLVXRpt.Txt"));
  EXPECT_EQ(report.find('%'), std::string::npos);
  const std::vector<std::string> lines = Lines(report);
  ASSERT_GT(lines.size(), 6u);
  EXPECT_GT(lines[5].size(), 76u) << "the busy log widens Part I";
  ExpectLinesWithinTheirBoxes(lines);

  // The same log in the classic layout shows "%" figures and says so once.
  TempDir classic;
  classic.Write("binkd.log", ReadFile(dir.File("binkd.log")));
  const CommandResult old = RunIn(classic, TOLVEX_BIN, "LOG=binkd.log -D -MD --layout=classic");
  ASSERT_EQ(old.exitCode, 0) << old.output;
  const std::string oldReport = ReadFile(classic.File("TLVXRpt.Txt"));
  ASSERT_NE(oldReport.find('%'), std::string::npos);
  EXPECT_EQ(Count(old.output, "--layout=wide"), 1u) << old.output;
  EXPECT_NE(old.output.find("figures were too wide"), std::string::npos) << old.output;

  // tlvxconn: the head as the report has it, a table as wide as its values.
  const CommandResult conn = RunIn(dir, TLVXCONN_BIN, "");
  ASSERT_EQ(conn.exitCode, 0) << conn.output;
  const std::vector<std::string> table = Lines(ReadFile(dir.File("TLVXConn.Txt")));
  ASSERT_GT(table.size(), 13u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(table[i], lines[i]) << i;
  for (size_t i = 7; i < table.size(); ++i) {
    EXPECT_EQ(table[i].size(), table[6].size()) << "line " << i + 1 << ": " << table[i];
    EXPECT_EQ(table[i].find('%', 70), std::string::npos) << table[i];
  }

  // tlvxrpts: four parts, each ending with its section's closing line.
  const CommandResult split = RunIn(dir, TLVXRPTS_BIN, "");
  ASSERT_EQ(split.exitCode, 0) << split.output;
  for (const char* part : {"TLVXRpt1.Txt", "TLVXRpt2.Txt", "TLVXRpt3.Txt"}) {
    const std::vector<std::string> got = Lines(ReadFile(dir.File(part)));
    ASSERT_FALSE(got.empty()) << part;
    EXPECT_EQ(got.back()[0], '\xD4') << part;
  }
  const std::vector<std::string> detail = Lines(ReadFile(dir.File("TLVXRpt2.Txt")));
  ASSERT_GT(detail.size(), 6u);
  EXPECT_NE(detail[6].find("Detailed"), std::string::npos) << detail[6];
}

TEST(WideLayout, AChargedSessionOfALongNodeStaysOnOneRow) {
  const std::string log =
      "+ 14 Mar 10:00:00 BINK begin, BinkleyTerm Ver. 2.60\r\n"
      "* 14 Mar 10:00:05 BINK Processing node 1:100/200 -- Alpha BBS\r\n"
      "# 14 Mar 10:00:20 BINK Connect 14400/ARQ/V42BIS\r\n"
      "* 14 Mar 10:02:40 BINK End of EMSI Session\r\n"
      "* 14 Mar 10:02:41 BINK Session with 1:100/200 Time: 00:02:36 Cost: $1.50\r\n"
      "* 14 Mar 11:00:05 BINK Processing node 2:45700/29259.123 -- Point\r\n"
      "# 14 Mar 11:00:20 BINK Connect 14400/ARQ/V42BIS\r\n"
      "* 14 Mar 11:02:40 BINK End of EMSI Session\r\n"
      "* 14 Mar 11:02:41 BINK Session with 2:45700/29259.123 Time: 01:02:36 Cost: $12345.50\r\n"
      "+ 14 Mar 23:59:00 BINK end, BinkleyTerm Ver. 2.60\r\n";
  TempDir dir;
  dir.Write("Binkley.Log", log);
  const CommandResult classic = RunIn(dir, TOLVEX_BIN, "");
  ASSERT_EQ(classic.exitCode, 0) << classic.output;
  const std::string old = ReadFile(dir.File("TLVXRpt.Txt"));
  EXPECT_NE(old.find("\xB3"
                     "2:45700/29259.123\r\n" +
                     std::string(17, ' ') + "14  Mar"),
            std::string::npos)
      << old;
  EXPECT_NE(classic.output.find("2 figures were too wide"), std::string::npos) << classic.output;

  const CommandResult wide = RunIn(dir, TOLVEX_BIN, "--layout=wide");
  ASSERT_EQ(wide.exitCode, 0) << wide.output;
  EXPECT_EQ(wide.output.find("--layout"), std::string::npos) << wide.output;
  const std::string report = ReadFile(dir.File("TLVXRpt.Txt"));
  EXPECT_EQ(report.find('%'), std::string::npos) << report;
  EXPECT_NE(report.find("\xB3"
                        "2:45700/29259.123 14  Mar  11:02:41        01     02     36"
                        "       $12345.50   \xB3\r\n"),
            std::string::npos)
      << report;
  ExpectLinesWithinTheirBoxes(Lines(report));
}

}  // namespace
