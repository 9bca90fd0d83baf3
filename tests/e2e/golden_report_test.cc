// Whole reports compared byte for byte with reports worked out by hand.
//
// Each case lives in tests/e2e/golden/<case>/: the file "args" holds the
// command line, the files "expected.<name>" the exact bytes the run must
// leave in <name> (CR LF and escape bytes included), an optional "absent"
// lists files the run must not leave, an optional "exitcode" the exit code
// when it is not 0, "notes" how the expected bytes were worked out, and
// every other file is an input copied into a fresh directory (the logs, or
// a data file left over from an earlier run).  The real program runs there
// with standard output no terminal.
//
// The expected reports were worked out line by line from the layout rules
// and the log lines (which event sets which counter, which mask writes which
// figure), not taken from a run of the program.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

const std::string kGoldenDir = std::string(TOLVEX_SOURCE_DIR) + "/tests/e2e/golden/";

using tlvx::testing::Exists;
using tlvx::testing::ReadFile;
using tlvx::testing::TempDir;
using tlvx::testing::WriteFile;

std::vector<std::string> DirectoryEntries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  return names;
}

// Runs the program in `dir` with `args`; returns its exit code (-1 when it
// did not end normally).
int RunProgram(const std::string& dir, const std::string& args) {
  // The C locale makes an external "sort" order by bytes, as the report's
  // row order expects.
  std::string command = "cd '" + dir + "' && LC_ALL=C exec '" + TOLVEX_BIN + "' " + args +
                        " </dev/null >/dev/null 2>&1";
  int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Shows a line with its control and high bytes as \xNN.
std::string Visible(const std::string& line) {
  std::string out;
  char hex[8];
  for (unsigned char c : line) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

std::vector<std::string> SplitAtLineFeeds(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t lf = bytes.find('\n', start);
    size_t end = lf == std::string::npos ? bytes.size() : lf + 1;
    lines.push_back(bytes.substr(start, end - start));
    start = end;
  }
  return lines;
}

// Empty when equal; otherwise where and how the two first differ.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return {};
  std::vector<std::string> want = SplitAtLineFeeds(expected);
  std::vector<std::string> got = SplitAtLineFeeds(actual);
  for (size_t i = 0; i < want.size() || i < got.size(); ++i) {
    std::string w = i < want.size() ? want[i] : "<end of file>";
    std::string g = i < got.size() ? got[i] : "<end of file>";
    if (w != g) {
      return "first difference in line " + std::to_string(i + 1) + "\n  expected: " + Visible(w) +
             "\n  actual:   " + Visible(g);
    }
  }
  return "files differ";
}

struct GoldenCase {
  const char* name;
  const char* covers;
};

const GoldenCase kCases[] = {
    {"plain", "no switch: all four sections from one log"},
    {"bbs", "-BBS: form feed, byte 5, colour lines; no plain report"},
    {"nha", "-NHA: plain characters in every box line and row edge"},
    {"datafile", "-D: TLVXRpt.Dat in address order and the note at the end"},
    {"maildetail", "-MD: the detail section between Part I and Part II"},
    {"detail_empty", "-MD with message records but no mail packet"},
    {"multilog", "three logs, the second missing"},
    {"exclude", "-EXN: an excluded node leaves Parts I to III"},
    {"suppress", "-SUP: a suppressed file name leaves Part II"},
    {"norecords", "no message record, -D -MD, a data file of an earlier run"},
    {"allzero", "nodes whose counters are all zero give no row"},
    {"overflow", "sums too wide for their masks"},
    {"tabulation",
     "file-transfer edges after overflowing minutes; text fields after leading blanks"},
    {"milquetoast", "-MT: only lines of the MILQ tag count; the MilqueToast title"},
    {"language", "LNG=: texts and labels of a language file, -D's note with its CREDF"},
    {"external", "SP=: rows and data lines straight from the external sort"},
    {"emptysort",
     "an external sort that leaves nothing: the earlier report and data file stay, exit code 1"},
    {"binkd", "a binkd log: interleaved sessions, busy, refused and nuisance callers, -MD and -D"},
    {"binkd_mixed", "a binkd log and a Binkley log in one run, one node in both"},
    {"binkd_rotated",
     "the binkd night cut by logrotate: gzip-compressed older log, sessions across the cut"},
    {"binkd_vanished",
     "binkd sessions that vanish (killed, pid reused), binkp names, our refusals, busy AKAs"},
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name << " (" << c.covers << ")"; }

class GoldenReport : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenReport, MatchesHandWorkedReport) {
  const std::string caseDir = kGoldenDir + GetParam().name;
  ASSERT_TRUE(Exists(caseDir + "/args")) << caseDir;
  const TempDir dir;
  const std::string& work = dir.path;
  ASSERT_FALSE(work.empty());

  std::vector<std::string> expectedNames;
  for (const std::string& name : DirectoryEntries(caseDir)) {
    if (name.rfind("expected.", 0) == 0) {
      expectedNames.push_back(name.substr(9));
    } else if (name != "args" && name != "absent" && name != "exitcode" && name != "notes") {
      WriteFile(work + "/" + name, ReadFile(caseDir + "/" + name));
      // Logs carry no year: their modification time gives it, the same on
      // every day the test runs (2 January 2026, local noon).
      std::tm noon{};
      noon.tm_year = 126;
      noon.tm_mon = 0;
      noon.tm_mday = 2;
      noon.tm_hour = 12;
      noon.tm_isdst = -1;
      const timeval times[2] = {{std::mktime(&noon), 0}, {std::mktime(&noon), 0}};
      ASSERT_EQ(utimes((work + "/" + name).c_str(), times), 0);
    }
  }
  std::string args = ReadFile(caseDir + "/args");
  while (!args.empty() && (args.back() == '\n' || args.back() == '\r')) args.pop_back();

  const std::string exitCode = ReadFile(caseDir + "/exitcode");
  EXPECT_EQ(RunProgram(work, args), exitCode.empty() ? 0 : std::atoi(exitCode.c_str()))
      << GetParam().covers;
  for (const std::string& name : expectedNames) {
    const bool found = Exists(work + "/" + name);
    EXPECT_TRUE(found) << name << " was not written";
    if (!found) continue;
    std::string actual = ReadFile(work + "/" + name);
    std::string difference = FirstDifference(ReadFile(caseDir + "/expected." + name), actual);
    EXPECT_TRUE(difference.empty()) << GetParam().name << "/" << name << ": " << difference;
  }
  std::istringstream absent(ReadFile(caseDir + "/absent"));
  for (std::string name; std::getline(absent, name);) {
    if (!name.empty()) {
      EXPECT_FALSE(Exists(work + "/" + name)) << name << " should not exist";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenReport, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<GoldenCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
