// Without a window the pass dates its lines by a quicker walk than the one
// a window needs; a window wider than the logs must leave every line with
// the same date: the same records, activity tables and warnings.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <string>

#include "analyser/logpass/log_chunks.h"
#include "analyser/logpass/period_start.h"
#include "analyser/run/activity.h"
#include "analyser/run/date_window.h"
#include "analyser/run/local_time.h"
#include "tests/analyser/logpass/pass_fixture.h"

namespace tlvx {
namespace {

LocalSeconds At(int y, int mo, int d, int h = 0) {
  return LocalSecondsOf(CivilTime{y, mo, d, h, 0, 0});
}

/// A binkd line of `pid` with its own stamp ("31 Dec 23:59:50").
std::string K(int pid, const std::string& stamp, const std::string& message) {
  return "+ " + stamp + " [" + std::to_string(pid) + "] " + message;
}

/// A Binkley line with its own stamp.
std::string S(const std::string& stamp, const std::string& message) {
  return "+ " + stamp + " BINK " + message;
}

/// A binkd call of `pid` to `node` whose lines carry `stamps` (four).
Lines BinkdCall(int pid, const std::string& node, const std::vector<std::string>& stamps) {
  return {K(pid, stamps[0], "call to " + node),
          K(pid, stamps[1], "outgoing session with 192.0.2.1:24554"),
          K(pid, stamps[2], "rcvd: 1.tic (100, 100.00 CPS, " + node + ")"),
          K(pid, stamps[3], "done (to " + node + ", OK, S/R: 0/1 (0/100 bytes))")};
}

/// A Binkley session of `node` whose lines carry `stamps` (four).
Lines BinkleyCall(const std::string& node, const std::vector<std::string>& stamps) {
  return {S(stamps[0], "Processing node " + node), S(stamps[1], "CPS: 100 (3000 bytes)"),
          S(stamps[2], "Sent-Z C:\\OUT\\0E280001.MO0"), S(stamps[3], "End of EMSI Session")};
}

struct DatingCase {
  const char* what;
  const char* log;
  Lines lines;
};

void PrintTo(const DatingCase& c, std::ostream* os) { *os << c.what; }

// Both logs were last changed early in March 2028 and begin on 31 Dec
// 2027, less than a year before, so that both ways give the same years.
const DatingCase kCases[] = {
    {"binkd over New Year, out of order, back more than a day, a day that does not exist",
     "binkd.log",
     [] {
       Lines log = {K(1, "31 Dec 23:50:00", "BEGIN, binkd/1.1a-115/Linux")};
       auto add = [&](const Lines& more) { log.insert(log.end(), more.begin(), more.end()); };
       add(BinkdCall(2, "1:1/1",
                     {"31 Dec 23:59:50", "01 Jan 00:00:01", "31 Dec 23:59:59", "01 Jan 00:00:02"}));
       // Back by more than a day, then a line of that day that is not, so
       // that the line after it, earlier on that day, is that day's too.
       add({K(3, "05 Jan 10:00:00", "call to 1:1/2"),
            K(3, "04 Jan 09:00:00", "outgoing session with 192.0.2.2:24554"),
            K(3, "04 Jan 11:00:00", "trying 192.0.2.2"),
            K(3, "04 Jan 09:30:00", "rcvd: 1.tic (100, 100.00 CPS, 1:1/2)"),
            K(3, "05 Jan 10:00:05", "done (to 1:1/2, OK, S/R: 0/1 (0/100 bytes))")});
       add(BinkdCall(4, "1:1/3",
                     {"30 Feb 10:00:00", "02 Jan 09:00:00", "02 Jan 12:00:00", "05 Jan 23:59:59"}));
       log.push_back("a line without a stamp");
       add(BinkdCall(5, "1:1/4",
                     {"28 Feb 23:59:00", "29 Feb 00:00:01", "28 Feb 23:00:00", "01 Mar 00:00:00"}));
       // Back by more than a day from the line before, not from the first
       // of its day; the last line one of a day dated before.
       add({K(6, "01 Mar 08:00:00", "call to 1:1/5"), K(6, "01 Mar 20:00:00", "trying 192.0.2.5"),
            K(6, "29 Feb 10:00:00", "outgoing session with 192.0.2.5:24554"),
            K(6, "01 Mar 20:00:01", "done (to 1:1/5, OK, S/R: 0/0 (0/0 bytes))")});
       return log;
     }()},
    {"Binkley over New Year and 29 February with lines back by more than a day", "Binkley.Log",
     [] {
       Lines log = {"----------  Fri 31 Dec 2027, BinkleyTerm 2.60", S("31 Dec 23:50:00", "begin")};
       auto add = [&](const Lines& more) { log.insert(log.end(), more.begin(), more.end()); };
       add(BinkleyCall(
           "1:1/1", {"31 Dec 23:59:50", "31 Dec 23:59:55", "01 Jan 00:00:01", "31 Dec 23:59:59"}));
       add(BinkleyCall(
           "1:1/2", {"10 Jan 10:00:00", "10 Jan 10:00:01", "02 Jan 10:00:00", "02 Jan 10:00:02"}));
       add(BinkleyCall(
           "1:1/3", {"28 Feb 23:59:00", "29 Feb 00:00:01", "29 Feb 00:00:02", "29 Feb 23:59:59"}));
       log.push_back(S("01 Mar 02:00:00", "end"));
       return log;
     }()},
};

class DatingWalks : public LogPassTest, public ::testing::WithParamInterface<DatingCase> {
 protected:
  // What the pass leaves that the dates decide, with its warnings.
  std::string Pass(bool windowed, int threads = 1, size_t chunkBytes = kChunkBytes) {
    ResetRunRecords();
    run.activity.counting = true;
    const DatingCase& c = GetParam();
    WriteLog(c.log, c.lines);
    const time_t mtime = static_cast<time_t>(At(2028, 3, 2) - LocalSecondsOfTime(0));
    const timeval times[2] = {{mtime, 0}, {mtime, 0}};
    EXPECT_EQ(utimes(dir_.File(c.log).c_str(), times), 0);
    run.options.logNames[0] = c.log;
    if (windowed) run.options.window = DateWindow{true, true, At(2000, 1, 1), At(2090, 1, 1)};
    ::testing::internal::CaptureStderr();
    FindPeriodStart();
    RunLogPass(LogPassThreads{threads, chunkBytes});
    std::string out = "warnings:\n" + ::testing::internal::GetCapturedStderr();
    for (const char* file : {kMessageTemp, kFileTemp})
      out += std::string(file) + ":\n" + testing::ReadFile(dir_.File(file)) + "\n";
    const ActivityTables& a = run.activity;
    for (const ActivityDay& d : a.days)
      out += d.day + " " + std::to_string(d.year) + " " + std::to_string(d.counts.mail.outCalls) +
             " " + std::to_string(d.counts.files) + "\n";
    for (int h = 0; h < 24; ++h)
      out += "hour " + std::to_string(h) + " " + std::to_string(a.hours[h].mail.outCalls) + " " +
             std::to_string(a.hours[h].files) + "\n";
    out += "period end " + run.texts.endlg + " " + std::to_string(run.periodDates.endKnown) + " " +
           std::to_string(run.periodDates.end) + "\n";
    return out;
  }
};

// The quicker walk is taken from the second piece of a log on (the first
// seeks the period start), and reads only some lines when workers parse
// the pieces, so the log is cut after each of its lines.
TEST_P(DatingWalks, AWindowAroundEveryLineDatesThemAsNoWindowDoes) {
  const std::string windowed = Pass(true);
  EXPECT_NE(windowed.find("counted with the line before"), std::string::npos) << windowed;
  EXPECT_EQ(windowed, Pass(false));
  size_t cut = 0;
  for (const std::string& line : GetParam().lines) {
    cut += line.size() + 2;
    SCOPED_TRACE("pieces of " + std::to_string(cut) + " bytes");
    EXPECT_EQ(windowed, Pass(false, 1, cut));
    EXPECT_EQ(windowed, Pass(false, 3, cut));
  }
}

INSTANTIATE_TEST_SUITE_P(Logs, DatingWalks, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DatingCase>& info) {
                           return info.index == 0 ? std::string("Binkd") : std::string("Binkley");
                         });

}  // namespace
}  // namespace tlvx
