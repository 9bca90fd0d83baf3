// A log cut into chunks that workers parse must leave exactly what the
// pass on one thread leaves, wherever the chunks are cut: every record
// file, every total and flag, the period texts, the activity tables and the
// logs' line counts and formats, or the same failure.  Each tricky log is
// run once on one thread with the usual chunks, then cut into chunks of
// every size up to its longest line and of every size that ends the first
// chunk at one of its line ends, on one thread and on several.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "analyser/logpass/mailer_tables.h"
#include "analyser/logpass/pass_chunks.h"
#include "analyser/logpass/period_start.h"
#include "analyser/run/activity.h"
#include "analyser/run/date_window.h"
#include "analyser/run/failed_calls.h"
#include "analyser/run/local_time.h"
#include "common/failure.h"
#include "tests/analyser/logpass/pass_fixture.h"

namespace tlvx {
namespace {

/// A binkd line: mark, stamp, "[pid]", message.
std::string K(int pid, const std::string& message, const std::string& time = "08:05:12") {
  return "+ 14 Mar " + time + " [" + std::to_string(pid) + "] " + message;
}

std::string M(const std::string& message, const std::string& time = "18:47:01") {
  return "+ 14 Mar " + time + " MILQ " + message;
}

void Describe(std::string& out, const char* what, const ActivityCounts& c) {
  out += what;
  for (int64_t v : {c.mail.outCalls, c.mail.connects, c.mail.inCalls, c.mail.bytesOut,
                    c.mail.bytesIn, c.files, c.fileBytesOut, c.fileBytesIn})
    out += " " + std::to_string(v);
  out += "\n";
}

// Everything a pass leaves behind, as text, so that two passes compare in
// one assertion that shows where they part.
std::string Outcome(const std::string& failure) {
  std::string out = "failure: " + failure + "\n";
  for (const char* file : {kMessageTemp, kFileTemp, kCostTemp, kDetailTemp})
    out += std::string(file) + ":\n" + testing::ReadFile(file) + "\n";
  const LogPassTotals& t = run.passTotals;
  out += "totals:";
  for (int64_t v : {t.bbs14400, t.bbs9600, t.bbs2400, t.bbs1200, t.bbsOther, t.passwordErrors,
                    t.nuisanceCallers, t.messageRecordCount})
    out += " " + std::to_string(v);
  char cost[40];
  std::snprintf(cost, sizeof cost, " cost %a\n", static_cast<double>(t.totalSessionCost));
  out += cost;
  out += "written: " + std::to_string(run.state.messageRecordsWritten) +
         std::to_string(run.state.fileRecordsWritten) +
         std::to_string(run.state.costRecordsWritten) + "\n";
  out += "period: " + run.texts.strlg + " / " + run.texts.endlg + "\n";
  out += "procn: " + run.patterns.text[kProcessingNode] + "\n";
  for (const std::string& name : run.options.logNames)
    if (!name.empty()) out += "log name: " + name + "\n";
  const ActivityTables& a = run.activity;
  for (const LogRead& log : a.logs)
    out += "read: " + log.name + " " + log.format + " " + std::to_string(log.found) + " " +
           std::to_string(log.lines) + "\n";
  for (int h = 0; h < 24; ++h) Describe(out, ("hour " + std::to_string(h)).c_str(), a.hours[h]);
  for (const ActivityDay& d : a.days)
    Describe(out, (d.day + " " + std::to_string(d.year)).c_str(), d.counts);
  const PeriodDates& p = run.periodDates;
  out += "period dates: " + std::to_string(p.startKnown) + " " + std::to_string(p.start) + " " +
         std::to_string(p.endKnown) + " " + std::to_string(p.end) + "\n";
  for (const NodeActivity& n : a.nodes) {
    Describe(out, n.node.c_str(), n.counts);
    for (const NodeHour& h : n.hours)
      out += " " + std::to_string(h.outCalls) + "/" + std::to_string(h.inCalls) + "/" +
             std::to_string(h.bytes);
    out += "\n";
  }
  Describe(out, "unstamped", a.unstamped);
  for (const FailedCallRow& row : run.failedCalls.rows)
    out += "failed: " + row.node + " / " + row.reason + " " + std::to_string(row.calls) + "\n";
  return out;
}

struct PassCase {
  const char* what;
  std::function<void()> setUp;  // writes the logs and sets the options
  int lines;                    // lines of all logs together, about (unused)
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.what; }

std::string Raw(const Lines& lines) { return JoinCrLf(lines); }

// A night of Binkley sessions: calls open across lines, transfers measured
// by the CPS line before them, a resumed transfer, costs, hand-overs to the
// BBS, a timed-out incoming call whose node later records take, two "end"
// lines.
Lines BinkleyNight() {
  return {B("begin, BinkleyTerm 2.60", "00:00:01"),
          B("Processing node 1:3624/1", "00:01:00"),
          B("No Carrier", "00:01:10"),
          B("No Carrier", "00:01:20"),
          B("Connect 14400/ARQ", "00:01:30"),
          B("CPS: 100 (3000 bytes)", "00:01:40"),
          B("Sent-Z C:\\OUT\\0E280001.MO0", "00:01:41"),
          B("Synchronizing to Offset 500", "00:01:42"),
          B("CPS: 200 (4000 bytes)", "00:01:43"),
          B("Sent-Z C:\\FILES\\NODELIST.ZIP", "00:01:44"),
          B("Session with 1:3624/1 Time: 00:03:20 Cost: $0.35", "00:01:45"),
          "+ 14 Mar 00:02:00 BINK Session with 1:3624/2 Time: 00:01:00 Cost: $1.10",
          B("Connect 2400", "01:00:00"),
          B("Exiting to BBS with 2400 baud", "01:00:01"),
          B("Spawning BBS", "01:10:01"),
          B("Connect 9600/V42", "02:00:00"),
          B("remote is Somebody (2:5020/99@fidonet)", "02:00:01"),
          B("CPS: 50 (1000 bytes)", "02:00:02"),
          B("Received-Z 0000F3A1.SU1", "02:00:03"),
          B("Synchronizing to Offset 77", "02:00:04"),
          B("CPS: 10 (20 bytes)", "02:00:05"),
          B("Received-Z FILES.req", "02:00:06"),
          B("Timeout", "02:00:07"),
          B("Password Error from 1:1/1", "02:10:00"),
          B("Disconnecting nuisance caller", "02:20:00"),
          B("No YOOHOO/2U2", "02:30:00"),
          B("end, BinkleyTerm", "03:00:00"),
          B("Processing node 1:2/3@fidonet", "04:00:00"),
          B("Too many errors", "04:00:10"),
          B("Processing node 1:2/4", "05:00:00"),
          B("Incoming call, dial aborted", "05:00:01"),
          B("Connect 38400", "06:00:00"),
          B("Exiting to BBS", "06:00:01"),
          B("Exiting to BBS", "06:00:02"),
          B("Processing node 1:2/5", "07:00:00"),
          B("CPS: 300 (900 bytes)", "07:00:10"),
          B("Sent-Z C:\\OUT\\README.TXT", "07:00:11"),
          B("End of EMSI Session", "07:00:12"),
          B("end, BinkleyTerm", "08:00:00"),
          B("Processing node 1:2/6", "09:00:00")};
}

void OneLog(const std::string& bytes) { testing::WriteFile("Binkley.Log", bytes); }

LocalSeconds At(int y, int mo, int d, int h = 0) {
  return LocalSecondsOf(CivilTime{y, mo, d, h, 0, 0});
}

// A Binkley line with a stamp of its own ("31 Dec 23:59:50").
std::string S(const std::string& stamp, const std::string& message) {
  return "+ " + stamp + " BINK " + message;
}

// A session of one node whose lines carry `stamps` (four of them).
Lines Call(const std::string& node, const std::vector<std::string>& stamps) {
  return {S(stamps[0], "Processing node " + node), S(stamps[1], "CPS: 100 (3000 bytes)"),
          S(stamps[2], "Sent-Z C:\\OUT\\0E280001.MO0"), S(stamps[3], "End of EMSI Session")};
}

// Sessions over New Year and 29 February of a leap year, with lines out
// of order by less than a day, a line going back by more, a day that does
// not exist and lines without a stamp, each a session's closing line
// somewhere, so that the records' days show every line's date.  The log
// was last changed early in March 2028.
void DatedLog() {
  Lines log = {"----------  Fri 31 Dec 2027, BinkleyTerm 2.60", S("31 Dec 23:50:00", "begin")};
  auto add = [&](const Lines& lines) { log.insert(log.end(), lines.begin(), lines.end()); };
  add(Call("1:1/1", {"31 Dec 23:59:50", "31 Dec 23:59:55", "01 Jan 00:00:01", "31 Dec 23:59:59"}));
  add(Call("1:1/2", {"01 Jan 00:00:05", "31 Dec 23:00:00", "01 Jan 00:10:00", "01 Jan 00:20:00"}));
  add(Call("1:1/3", {"02 Jan 10:00:00", "02 Jan 10:00:01", "20 Dec 10:00:00", "20 Dec 10:00:02"}));
  log.push_back("a line without a stamp");
  add(Call("1:1/4", {"28 Feb 23:59:00", "29 Feb 00:00:01", "29 Feb 00:00:02", "29 Feb 23:59:59"}));
  add(Call("1:1/5", {"30 Feb 10:00:00", "01 Mar 00:00:00", "29 Feb 23:00:00", "01 Mar 01:00:00"}));
  log.push_back(S("01 Mar 02:00:00", "end"));
  testing::WriteFile("Binkley.Log", Raw(log));
  const time_t mtime = static_cast<time_t>(At(2028, 3, 2) - LocalSecondsOfTime(0));
  const timeval times[2] = {{mtime, 0}, {mtime, 0}};
  ASSERT_EQ(utimes("Binkley.Log", times), 0);
}

const PassCase kCases[] = {
    {"a Binkley night with the mail detail",
     [] {
       OneLog(Raw(BinkleyNight()));
       run.options.mailDetail = true;
     },
     40},
    {"the same night with nodes excluded and files suppressed",
     [] {
       OneLog(Raw(BinkleyNight()));
       run.options.excludeList = {"1:2/4"};
       run.options.excludeActive = true;
       run.options.suppressList = {".ZIP"};
       run.options.suppressActive = true;
     },
     40},
    {"line ends: CR LF, LF, a CR inside, empty and short lines, no final line end",
     [] {
       std::string log = B("begin", "00:00:00") + "\r\n\r\n" + "short\r\n" +
                         B("Processing node 1:1/1", "00:00:01") + "\n" +
                         B("CPS: 10 (100 bytes)\rstill the line", "00:00:02") + "\r\n" +
                         B("Sent-Z C:\\OUT\\00000001.PKT", "00:00:03") + "\r\n" +
                         std::string("+ 14 Mar 00:00:04 BINK No\0 Carrier", 34) + "\r\n\r" +
                         B("End of EMSI", "00:00:05") + "\r\n" + B("end", "00:00:06");
       OneLog(log);
     },
     10},
    {"a binkd log with interleaved pids",
     [] {
       OneLog(Raw({"", K(41, "call to 1:1/1@fidonet", "10:00:00"),
                   K(42, "incoming from bbs.example.org [203.0.113.5]", "10:00:01"),
                   K(42, "addr: 2:2/2@fidonet", "10:00:01"),
                   K(41, "sending /outb/1.out as 00000001.pkt (100)", "10:00:02"),
                   K(42, "sending /outb/2.hut as 00000002.pkt (300)", "10:00:02"),
                   K(41, "rcvd: 0000000a.pkt (1000, 1000.00 CPS, 1:1/1@fidonet)", "10:00:03"),
                   K(42, "sent: /outb/2.hut (300, 300.00 CPS, 2:2/2@fidonet)", "10:00:03"),
                   K(41, "sent: /outb/1.out (100, 100.00 CPS, 1:1/1@fidonet)", "10:00:04"),
                   K(43, "call to 3:3/3", "10:00:04"),
                   K(42, "rcvd: nodelist.zip (2000, 1000.00 CPS, 2:2/2@fidonet)", "10:00:04"),
                   K(41, "rcvd: 0000000c.pkt (500, 500.00 CPS, 1:1/1@fidonet)", "10:00:05"),
                   K(42, "done (from 2:2/2@fidonet, OK, S/R: 1/1 (300/2000 bytes))", "10:00:06"),
                   K(41, "done (to 1:1/1@fidonet, OK, S/R: 1/2 (100/1500 bytes))", "10:00:07"),
                   K(44, "call to 4:4/4", "10:00:08")}));
       run.options.mailDetail = true;
     },
     16},
    {"a run of formats: binkd, a missing log, Binkley, and MilqueToast decided late",
     [] {
       testing::WriteFile(
           "binkd.log",
           Raw({K(77, "call to 2:5099/10@fidonet", "23:00:00"),
                K(77, "rcvd: 0000f3a1.pkt (5120, 5120.00 CPS, 2:5099/10)", "23:00:01"),
                K(77, "done (to 2:5099/10@fidonet, OK, S/R: 0/1 (0/5120 bytes))", "23:00:03"),
                K(78, "call to 1:1/1", "23:00:04")}));
       testing::WriteFile("Binkley.Log", Raw({B("begin", "07:00:00"), B("Processing node 1:3624/1"),
                                              B("Connect 14400/ARQ"), B("CPS: 100 (300 bytes)"),
                                              B("Sent-Z C:\\OUT\\0E280001.OUT"), B("Timeout"),
                                              B("End of EMSI Session"), B("end", "08:00:00")}));
       // Lines before the first stamped one are read in the fallback format.
       testing::WriteFile(
           "MILQ.LOG",
           Raw({"MilqueToast log", "", M("begin", "09:00:00"),
                M("Processing node 1:2/3", "09:00:01"), M("No Dial Tone", "09:00:02"),
                B("Processing node 9:9/9", "09:00:03"),
                M("Session with 1:2/3 Time: 00:00:10 Cost: $0.01"), M("end", "09:30:00")}));
       run.options.logNames[0] = "binkd.log";
       run.options.logNames[1] = "missing.log";
       run.options.logNames[2] = "Binkley.Log";
       run.options.logNames[3] = "MILQ.LOG";
       run.options.lastLogIndex = 3;
     },
     22},
    {"dates over New Year and 29 February, lines out of order, kept and without a stamp",
     [] { DatedLog(); }, 30},
    {"the same dates read through a window that starts and ends inside sessions",
     [] {
       DatedLog();
       run.options.window = DateWindow{true, true, At(2028, 1, 1), At(2028, 2, 29, 12)};
     },
     30},
    {"the same dates from a compressed log, its period start taken in the pass",
     [] {
       DatedLog();
       if (std::system("gzip -c < Binkley.Log > dated.gz") != 0) return;
       const time_t mtime = static_cast<time_t>(At(2028, 3, 2) - LocalSecondsOfTime(0));
       const timeval times[2] = {{mtime, 0}, {mtime, 0}};
       utimes("dated.gz", times);
       run.options.logNames[0] = "dated.gz";
     },
     30},
    {"a log that names no mailer at all",
     [] {
       OneLog(Raw({"+ 14 Mar 07:58:12 TERM x", "+ 14 Mar 07:58:13 TERM y", "z"}));
     },
     4},
};

class ChunkedPass : public LogPassTest, public ::testing::WithParamInterface<PassCase> {
 protected:
  std::string Pass(int threads, size_t chunkBytes, size_t stageBytes = 0) {
    ResetRunRecords();
    run.activity.counting = true;
    GetParam().setUp();
    std::string failure = "none";
    try {
      FindPeriodStart();
      RunLogPass(LogPassThreads{threads, chunkBytes, stageBytes});
    } catch (const RunFailure& f) {
      failure = std::to_string(f.number) + " " + f.detail + " " + f.reason;
    }
    return Outcome(failure);
  }
};

// The chunk sizes that cut the logs of the case everywhere: each size up to
// the longest line and a little more, and each size that makes a line end
// the first chunk's last byte.
std::vector<size_t> CuttingSizes() {
  size_t longest = 0, total = 0;
  std::vector<size_t> sizes;
  for (const char* name : {"Binkley.Log", "binkd.log", "MILQ.LOG"}) {
    const std::string bytes = testing::ReadFile(name);
    size_t from = 0;
    for (size_t lf; (lf = bytes.find('\n', from)) != std::string::npos; from = lf + 1) {
      longest = std::max(longest, lf + 1 - from);
      sizes.push_back(lf + 1);
    }
    total = std::max(total, bytes.size());
  }
  for (size_t size = 1; size <= longest + 2; ++size) sizes.push_back(size);
  sizes.push_back(total + 1);
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

TEST_P(ChunkedPass, SameAsOneThreadWhereverTheChunksAreCut) {
  const std::string alone = Pass(1, kChunkBytes);
  for (size_t size : CuttingSizes()) {
    SCOPED_TRACE("chunks of " + std::to_string(size) + " bytes");
    EXPECT_EQ(alone, Pass(1, size));
    EXPECT_EQ(alone, Pass(size % 2 == 0 ? 2 : 4, size));
    // The records handed to their own thread in batches cut after each item.
    EXPECT_EQ(alone, Pass(3, kChunkBytes, size));
  }
  EXPECT_EQ(alone, Pass(2, kChunkBytes));
  EXPECT_EQ(alone, Pass(8, kChunkBytes));
}

std::string CaseName(const ::testing::TestParamInfo<PassCase>& info) {
  std::string name;
  for (const char* p = info.param.what; *p && name.size() < 40; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(TrickyLogs, ChunkedPass, ::testing::ValuesIn(kCases), CaseName);

bool HaveGzip() { return std::system("command -v gzip >/dev/null 2>&1") == 0; }

// A compressed first log (its period start taken in the pass itself) and a
// damaged one after it: the failure comes after the lines before it were
// handled, as on one thread.
class ChunkedPassFailure : public LogPassTest {};

TEST_F(ChunkedPassFailure, DamagedCompressedLogFailsAfterTheLinesBeforeIt) {
  if (!HaveGzip()) {
    ADD_FAILURE() << "gzip is not installed (.ci/run installs it)";
    return;
  }
  Lines night;
  for (int i = 0; i < 300; ++i)
    for (const std::string& line : BinkleyNight()) night.push_back(line);
  WriteLog("plain", night);
  ASSERT_EQ(0, std::system("gzip -c < plain > first.gz && gzip -c < plain > damaged.gz"));
  std::string damaged = testing::ReadFile("damaged.gz");
  damaged.resize(damaged.size() / 2);
  testing::WriteFile("damaged.gz", damaged);
  auto pass = [&](int threads, size_t chunkBytes) {
    ResetRunRecords();
    run.activity.counting = true;
    run.options.logNames[0] = "first.gz";
    run.options.logNames[1] = "damaged.gz";
    run.options.lastLogIndex = 1;
    std::string failure = "none";
    try {
      FindPeriodStart();
      RunLogPass(LogPassThreads{threads, chunkBytes});
    } catch (const RunFailure& f) {
      failure = std::to_string(f.number) + " " + f.detail + " " + f.reason;
    }
    return failure + "\n" + run.texts.strlg + "\n" + run.texts.endlg + "\n" +
           std::to_string(run.passTotals.messageRecordCount) + "\n" +
           std::to_string(run.activity.hours[0].mail.outCalls);
  };
  const std::string alone = pass(1, kChunkBytes);
  EXPECT_NE(alone.find("damaged.gz"), std::string::npos) << alone;
  for (int threads : {2, 3, 8}) {
    SCOPED_TRACE(threads);
    EXPECT_EQ(alone, pass(threads, kChunkBytes));
  }
}

// A record file that cannot be written late in the pass, at its last
// message record or well before it (the held records spilled under a name
// a directory takes): the records thread's failure ends the pass as the
// failure ends it on one thread, with the same records kept before it and
// no word of the logs after it (the missing one is not reported).
TEST_F(ChunkedPassFailure, RecordsThreadFailureEndsThePassAsOnOneThread) {
  Lines night;
  for (int i = 0; i < 200; ++i)
    for (const std::string& line : BinkleyNight()) night.push_back(line);
  WriteLog("Binkley.Log", night);
  ResetRunRecords();
  run.options.logNames[0] = "Binkley.Log";
  FindPeriodStart();
  RunLogPass(LogPassThreads{1});
  const int64_t records = run.passTotals.messageRecordCount;
  ASSERT_GT(records, 1000);
  size_t limit = 0;
  auto pass = [&](int threads, size_t stageBytes) {
    ResetRunRecords();
    run.activity.counting = true;
    run.options.holdRecords = true;
    run.options.heldRecordLimit = limit;
    run.options.logNames[0] = "Binkley.Log";
    run.options.logNames[1] = "missing.log";
    run.options.lastLogIndex = 1;
    std::remove(kMessageTemp);
    EXPECT_EQ(0, mkdir(kMessageTemp, 0700));
    std::string failure = "none";
    ::testing::internal::CaptureStderr();
    try {
      FindPeriodStart();
      RunLogPass(LogPassThreads{threads, threads == 2 ? kChunkBytes : 4096, stageBytes});
    } catch (const RunFailure& f) {
      failure = std::to_string(f.number) + " " + f.detail + " " + f.reason;
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    rmdir(kMessageTemp);
    std::string out = failure + "\nsaid: " + said + "\n";
    for (const char* file : {kFileTemp, kCostTemp})
      out += std::string(file) + ":\n" + testing::ReadFile(file) + "\n";
    for (const NodeActivity& n : run.activity.nodes) Describe(out, n.node.c_str(), n.counts);
    return out;
  };
  for (const size_t at : {static_cast<size_t>(records - 1), size_t{700}}) {
    limit = at;
    const std::string alone = pass(1, 0);
    EXPECT_NE(alone.find("TLVXMTmp"), std::string::npos) << alone;
    EXPECT_EQ(alone.find("missing.log"), std::string::npos) << alone;
    for (const int threads : {2, 4})
      for (const size_t stageBytes : {size_t{1}, size_t{100}, size_t{0}}) {
        SCOPED_TRACE(std::to_string(at) + " held, " + std::to_string(threads) +
                     " threads, batches of " + std::to_string(stageBytes));
        EXPECT_EQ(alone, pass(threads, stageBytes));
      }
  }
}

// When the pass stops early (a failure of its own), the reading thread,
// waiting for a free slot, and the workers end and are joined.
TEST_F(ChunkedPassFailure, StopWhileTheReaderWaitsForASlot) {
  const Lines log(5000, B("Processing node 1:1/1"));
  WriteLog("Binkley.Log", log);
  PassTables tables;
  BuildPassTables(tables);
  auto reader = std::make_unique<ChunkReader>();
  OpenChunkReader(*reader, "Binkley.Log", 64);
  ChunkPipeline pipeline;
  StartChunkPipeline(pipeline, std::move(reader), tables, 3, false);
  const ParsedChunk& first = NextParsedChunk(pipeline);
  ASSERT_FALSE(first.events.empty());
  EXPECT_EQ(first.events[0].line(), log[0]);
  StopChunkPipeline(pipeline);
  EXPECT_TRUE(pipeline.workers.empty());
  EXPECT_FALSE(pipeline.reading.joinable());
}

// A stream whose writer goes quiet keeps the reading thread in its read;
// stopping must not wait for it.
TEST_F(ChunkedPassFailure, StopWhileTheReaderWaitsOnAStream) {
  ASSERT_EQ(0, mkfifo("log.fifo", 0600));
  const int writer = open("log.fifo", O_RDWR);  // keeps the FIFO open, never ends it
  ASSERT_GE(writer, 0);
  const std::string lines = JoinCrLf(Lines(4, B("Processing node 1:1/1")));
  ASSERT_EQ(static_cast<ssize_t>(lines.size()), write(writer, lines.data(), lines.size()));
  PassTables tables;
  BuildPassTables(tables);
  auto reader = std::make_unique<ChunkReader>();
  OpenChunkReader(*reader, "log.fifo", 16);
  ChunkPipeline pipeline;
  StartChunkPipeline(pipeline, std::move(reader), tables, 2, false);
  EXPECT_FALSE(NextParsedChunk(pipeline).events.empty());
  StopChunkPipeline(pipeline);
  EXPECT_FALSE(pipeline.reading.joinable());
  close(writer);  // the left reading thread now meets the end and ends
}

}  // namespace
}  // namespace tlvx
