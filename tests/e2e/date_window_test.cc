// --since/--until over a rotated set of binkd logs (gzip, plain, a session
// across each rotation, nights across midnight and New Year) give the
// report and the data file that the same logs cut by hand at the same
// instants give.
#include "analyser/run/date_window.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <algorithm>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "analyser/run/local_time.h"
#include "tests/e2e/report_figures.h"
#include "tests/support/test_support.h"

namespace tlvx {
namespace {

using testing::ReadFile;
using testing::RunAnalyser;
using testing::RunCommand;
using testing::TempDir;

struct LogLine {
  std::string text;
  LocalSeconds at = -1;  // -1: no stamp
};

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string StampText(LocalSeconds at) {
  const CivilTime t = CivilOf(at);
  char text[20];
  std::snprintf(text, sizeof text, "%02d %s %02d:%02d:%02d", t.day, kMonths[t.month - 1], t.hour,
                t.minute, t.second);
  return text;
}

// The sample night (31 Dec 2025 into 1 Jan 2026) four times, a day apart,
// from 29 Dec on; each copy's processes get numbers of their own.
std::vector<LogLine> FourNights() {
  const std::string sample = ReadFile(testing::kGoldenCases + "binkd/binkd.log");
  std::vector<std::string> lines;
  for (size_t at = 0; at < sample.size();) {
    const size_t end = sample.find('\n', at);
    lines.push_back(sample.substr(at, end - at));
    at = end == std::string::npos ? sample.size() : end + 1;
  }
  const std::regex pid(R"((\[|rc\(|process |Killing )(\d+))");
  std::vector<LogLine> out;
  for (int copy = 0; copy < 4; ++copy) {
    for (const std::string& line : lines) {
      LogLine l;
      l.text = line;
      if (line.size() > 17 && line[4] == ' ' && line[8] == ' ') {
        const int day = std::stoi(line.substr(2, 2));
        const bool december = line.substr(5, 3) == "Dec";
        const CivilTime t{december ? 2025 : 2026,
                          december ? 12 : 1,
                          day,
                          std::stoi(line.substr(9, 2)),
                          std::stoi(line.substr(12, 2)),
                          std::stoi(line.substr(15, 2))};
        l.at = LocalSecondsOf(t) + (copy - 2) * kSecondsPerDay;
        l.text = line.substr(0, 2) + StampText(l.at) + line.substr(17);
      }
      std::string renumbered;
      std::sregex_iterator it(l.text.begin(), l.text.end(), pid), end;
      size_t from = 0;
      for (; it != end; ++it) {
        renumbered += l.text.substr(from, it->position(2) - from);
        renumbered += std::to_string(std::stoi((*it)[2]) + copy * 10000);
        from = it->position(2) + it->length(2);
      }
      l.text = renumbered + l.text.substr(from);
      out.push_back(l);
    }
  }
  return out;
}

struct RotatedLog {
  const char* name;
  std::vector<LogLine> lines;
  bool gzip = false;
};

// Writes the logs into `dir`, each modified a minute after its last line.
void WriteLogs(const TempDir& dir, const std::vector<RotatedLog>& logs, bool compress) {
  for (const RotatedLog& log : logs) {
    std::string bytes;
    LocalSeconds last = -1;
    for (const LogLine& l : log.lines) {
      bytes += l.text + "\n";
      if (l.at >= 0) last = l.at;
    }
    const std::string path = dir.Write(log.name, bytes);
    if (compress && log.gzip) {
      ASSERT_EQ(RunCommand("gzip -n -c '" + path + "' >'" + path + ".z' && mv '" + path + ".z' '" +
                           path + "'")
                    .exitCode,
                0);
    }
    ASSERT_GE(last, 0);
    const CivilTime t = CivilOf(last + 60);
    std::tm local{};
    local.tm_year = t.year - 1900;
    local.tm_mon = t.month - 1;
    local.tm_mday = t.day;
    local.tm_hour = t.hour;
    local.tm_min = t.minute;
    local.tm_sec = t.second;
    local.tm_isdst = -1;
    const timeval times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
  }
}

// A report without its title and period lines.
std::string WithoutHeadLines(const std::string& report) {
  std::string out;
  for (size_t at = 0; at < report.size();) {
    const size_t end = std::min(report.find('\n', at), report.size());
    const std::string line = report.substr(at, end - at);
    if (line.find(" Log Statistics for the period") == std::string::npos &&
        line.find(" Hrs -- to -- ") == std::string::npos)
      out += line + "\n";
    at = end + 1;
  }
  return out;
}

std::string WhenText(LocalSeconds at) { return "'" + DateTimeText(at) + "'"; }

struct WindowCase {
  const char* name;
  DateWindow window;
};

LocalSeconds At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return LocalSecondsOf(CivilTime{y, mo, d, h, mi, s});
}

TEST(DateWindow, SameFiguresAsLogsCutByHand) {
  const std::vector<LogLine> all = FourNights();
  ASSERT_GT(all.size(), 400u);
  // Rotated in the middle of sessions: the oldest log compressed.
  const std::vector<RotatedLog> logs = {
      {"binkd.log.2.gz", {all.begin(), all.begin() + 150}, true},
      {"binkd.log.1", {all.begin() + 150, all.begin() + 300}},
      {"binkd.log", {all.begin() + 300, all.end()}},
  };
  const WindowCase cases[] = {
      {"across midnight and New Year, cut inside sessions",
       {true, true, At(2025, 12, 30, 12), At(2026, 1, 1, 0, 0, 30)}},
      {"from a minute before New Year on", {true, false, At(2025, 12, 31, 23, 59), 0}},
      {"up to a midnight", {false, true, 0, At(2025, 12, 31)}},
      {"the last log only", {true, true, At(2026, 1, 1, 0, 10), At(2026, 1, 2, 0, 20)}},
      {"the first day only, the other logs passed over",
       {true, true, At(2025, 12, 29), At(2025, 12, 30)}},
      {"everything", {true, false, At(2025, 1, 1), 0}},
  };
  TempDir whole;
  WriteLogs(whole, logs, true);
  const std::string logList = "LOG=binkd.log.2.gz,binkd.log.1,binkd.log -D";
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cut: a line in the window is kept, an unstamped one goes with the
    // stamped line before it, across the logs' ends too.
    std::vector<RotatedLog> cut;
    bool inside = !c.window.hasSince;
    std::string first, last;
    for (const RotatedLog& log : logs) {
      RotatedLog& kept = cut.emplace_back(RotatedLog{log.name, {}, false});
      for (const LogLine& l : log.lines) {
        if (l.at >= 0) inside = InWindow(c.window, l.at);
        if (!inside) continue;
        kept.lines.push_back(l);
        if (l.at >= 0) {
          if (first.empty()) first = l.text.substr(2, 15);
          last = l.text.substr(2, 15);
        }
      }
      // An empty log still needs its time.
      if (kept.lines.empty()) kept.lines.push_back(LogLine{"", log.lines.back().at});
    }
    TempDir byHand;
    WriteLogs(byHand, cut, false);
    ASSERT_EQ(RunAnalyser(byHand.path, logList), 0);

    std::string window;
    if (c.window.hasSince) window += " --since=" + WhenText(c.window.since);
    if (c.window.hasUntil) window += " --until " + WhenText(c.window.until);
    for (const char* threads : {"", " --threads=4"}) {
      SCOPED_TRACE(threads);
      ASSERT_EQ(RunAnalyser(whole.path, logList + window + threads), 0);
      std::string expected = ReadFile(byHand.File("TLVXRpt.Txt"));
      std::string report = ReadFile(whole.File("TLVXRpt.Txt"));
      // The period is the window's first and last lines.  The cut's first
      // log may hold none of them: its period then starts unknown and its
      // title is not binkd's, so those two lines are left out.
      const std::string period = first + " Hrs -- to -- " + last + " Hrs";
      EXPECT_NE(report.find(period), std::string::npos) << period;
      expected = WithoutHeadLines(expected);
      report = WithoutHeadLines(report);
      EXPECT_EQ(report, expected);
      EXPECT_EQ(ReadFile(whole.File("TLVXRpt.Dat")), ReadFile(byHand.File("TLVXRpt.Dat")));
      EXPECT_NE(ReadFile(whole.File("TLVXRpt.Dat")), "");
    }
  }
}

}  // namespace
}  // namespace tlvx
