// The program's ways through a run must leave the same bytes: one thread or
// several, the record files kept (-KTF) or not.  Logs of many shapes are made
// with the project's generator, for both mailers and with two logs in one
// run, and every switch that changes an output is tried.  Each case runs the
// program in fresh directories with --threads=1 and with several
// threads, with and without -KTF, and compares every file the runs leave,
// the console output and the exit code.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"

namespace tlvx {
namespace {

using testing::ReadFile;
using testing::RunCommand;
using testing::TempDir;
using testing::WriteFile;

struct LogShape {
  const char* name;
  int seed;
  const char* size;
  int nodes;
  bool milqueToast;    // the tag MILQ instead of BINK, read with -MT
  bool twoLogs;        // the log cut in two, both named with LOG=
  bool binkd = false;  // a binkd log (LF line ends, interleaved pids)
  bool mixed = false;  // a Binkley log, then a binkd log of the same seed
};

const LogShape kShapes[] = {
    {"tiny", 3, "6K", 20, false, false},
    {"medium", 7, "160K", 300, false, false},
    // Few nodes: many records per node and long runs of equal sort keys.
    {"few-nodes", 11, "120K", 4, false, false},
    // Many nodes for a small log: CRC keys shared by different nodes.
    {"many-nodes", 13, "200K", 5000, false, false},
    {"milq", 5, "90K", 60, true, false},
    {"two-logs", 17, "100K", 80, false, true},
    {"binkd", 19, "150K", 200, false, false, true},
    {"binkd-two-logs", 23, "120K", 40, false, true, true},
    {"binkley-then-binkd", 29, "80K", 60, false, false, false, true},
};

const char* const kSwitchSets[] = {
    "",
    "-D -MD",
    "-BBS -D",
    "-NHA -MD -D",
    "-EXN,1:1,2:2 -SUP,.ZIP,README",
    "SP=sort -D",
    // The wide layout measures the sections first; the exports take every row.
    "--layout=wide -D -MD",
    "--json=Out.json --html=Out.html -MD",
};

std::string Generate(const LogShape& shape, const std::string& dir, bool binkd) {
  const std::string path = dir + "/generated.log";
  const std::string command = std::string("'") + LOGGEN_BIN + "' --seed " +
                              std::to_string(shape.seed) + " --size " + shape.size + " --nodes " +
                              std::to_string(shape.nodes) + (binkd ? " --format binkd" : "") +
                              " --out '" + path + "' 2>&1";
  const testing::CommandResult made = RunCommand(command);
  EXPECT_EQ(0, made.exitCode) << made.output;
  std::string bytes = ReadFile(path);
  std::remove(path.c_str());
  if (shape.milqueToast) {
    // The tag stands in columns 19-22 of every mailer line.
    size_t start = 0;
    while (start < bytes.size()) {
      size_t end = bytes.find('\n', start);
      if (end == std::string::npos) end = bytes.size();
      if (end - start > 22 && bytes.compare(start + 18, 4, "BINK") == 0)
        bytes.replace(start + 18, 4, "MILQ");
      start = end + 1;
    }
  }
  return bytes;
}

struct RunResult {
  int exitCode = -1;
  std::string console;
  std::map<std::string, std::string> files;  // every file left, the logs excepted
};

// The page says when it was made, to the minute, so two runs a minute apart
// differ there whatever their threads; everything else must agree.
std::string WithoutMadeTime(std::string page) {
  static const std::string kMade = "<p id=\"made\">";
  const size_t at = page.find(kMade);
  if (at == std::string::npos) return page;
  const size_t end = page.find("</p>", at);
  if (end != std::string::npos) page.erase(at + kMade.size(), end - at - kMade.size());
  return page;
}

std::map<std::string, std::string> FilesIn(const std::string& dir) {
  std::map<std::string, std::string> files;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == ".." || name.rfind("Log", 0) == 0) continue;
      std::string bytes = ReadFile(dir + "/" + name);
      const bool page = name.size() > 5 && name.compare(name.size() - 5, 5, ".html") == 0;
      files[name] = page ? WithoutMadeTime(std::move(bytes)) : std::move(bytes);
    }
    ::closedir(d);
  }
  return files;
}

// The logs of a shape: one, or two that LOG= names in order.
struct ShapeLogs {
  std::string first;
  std::string second;
  bool two = false;
};

ShapeLogs Logs(const LogShape& shape, const std::string& dir) {
  ShapeLogs logs;
  logs.first = Generate(shape, dir, shape.binkd);
  if (shape.mixed) {
    logs.second = Generate(shape, dir, true);
    logs.two = true;
  } else if (shape.twoLogs) {
    // Cut at a line end in the middle, so a session may run on into the second log.
    const std::string& log = logs.first;
    size_t cut = log.find('\n', log.size() / 2);
    cut = cut == std::string::npos ? log.size() : cut + 1;
    logs.second = log.substr(cut);
    logs.first.resize(cut);
    logs.two = true;
  }
  return logs;
}

RunResult RunIn(const ShapeLogs& logs, const std::string& args, int threads) {
  TempDir dir;
  std::string logArg;
  if (logs.two) {
    WriteFile(dir.File("Log1.Log"), logs.first);
    WriteFile(dir.File("Log2.Log"), logs.second);
    logArg = "LOG=Log1.Log,Log2.Log";
  } else {
    WriteFile(dir.File("Log1.Log"), logs.first);
    logArg = "LOG=Log1.Log";
  }
  const std::string command = "cd '" + dir.path + "' && LC_ALL=C exec '" + TOLVEX_BIN +
                              "' --threads=" + std::to_string(threads) + " " + logArg + " " + args +
                              " </dev/null 2>&1";
  const testing::CommandResult ran = RunCommand(command);
  RunResult result;
  result.exitCode = ran.exitCode;
  result.console = ran.output;
  result.files = FilesIn(dir.path);
  return result;
}

// The first difference between two runs, or an empty text.
std::string Difference(const RunResult& a, const RunResult& b) {
  if (a.exitCode != b.exitCode) {
    return "exit codes " + std::to_string(a.exitCode) + " and " + std::to_string(b.exitCode);
  }
  if (a.console != b.console) return "console output";
  for (const auto& [name, bytes] : a.files) {
    const auto other = b.files.find(name);
    if (other == b.files.end()) return name + " left by one run only";
    if (other->second != bytes) {
      size_t at = 0;
      while (at < bytes.size() && at < other->second.size() && bytes[at] == other->second[at]) ++at;
      return name + " differs from byte " + std::to_string(at);
    }
  }
  for (const auto& entry : b.files) {
    if (a.files.count(entry.first) == 0) return entry.first + " left by one run only";
  }
  return {};
}

TEST(PathsAgree, OneThreadAndSeveralLeaveTheSameBytes) {
  for (const LogShape& shape : kShapes) {
    TempDir scratch;
    const ShapeLogs logs = Logs(shape, scratch.path);
    ASSERT_FALSE(logs.first.empty()) << shape.name;
    for (const char* switches : kSwitchSets) {
      for (const char* keep : {"-KTF", ""}) {
        std::string args = std::string(switches) + " " + keep;
        if (shape.milqueToast) args += " -MT";
        const RunResult single = RunIn(logs, args, 1);
        EXPECT_EQ(0, single.exitCode) << shape.name << " [" << args << "] " << single.console;
        EXPECT_FALSE(single.files.empty()) << shape.name << " [" << args << "]";
        const RunResult several = RunIn(logs, args, 4);
        EXPECT_EQ("", Difference(single, several)) << shape.name << " [" << args << "]";
      }
    }
  }
}

// Without -KTF the record files may never be written; what the user keeps
// (report, data file, console) must not show it.
TEST(PathsAgree, KeptRecordFilesChangeNothingElse) {
  for (const LogShape& shape : kShapes) {
    TempDir scratch;
    const ShapeLogs logs = Logs(shape, scratch.path);
    for (const char* switches : kSwitchSets) {
      std::string args = switches;
      if (shape.milqueToast) args += " -MT";
      const RunResult kept = RunIn(logs, args + " -KTF", 4);
      RunResult plain = RunIn(logs, args, 4);
      RunResult keptResults = kept;
      for (auto it = keptResults.files.begin(); it != keptResults.files.end();) {
        it = it->first.find('$') != std::string::npos ? keptResults.files.erase(it) : std::next(it);
      }
      EXPECT_EQ("", Difference(keptResults, plain)) << shape.name << " [" << args << "]";
    }
  }
}

// Logs of several chunks each, so that the workers parse chunks at once
// and the pass applies them in order across chunk ends and log ends: the
// same bytes on one thread, on two (a two-core machine: one worker) and on
// more, with the outputs whose order matters most.
TEST(PathsAgree, LargeLogsOnEveryThreadCount) {
  const LogShape kLarge[] = {
      {"large-binkley-two-logs", 31, "5M", 3000, false, true},
      {"large-binkd", 37, "5M", 2000, false, false, true},
      {"large-milq", 41, "3M", 500, true, false},
      {"large-binkley-then-binkd", 43, "3M", 800, false, false, false, true},
  };
  const char* const kLargeSwitches[] = {
      "-KTF -MD --json=run.json --html=run.html",
      "-D -KTF SP=sort",
      "-EXN,1:1 -SUP,.ZIP -BBS",
  };
  for (const LogShape& shape : kLarge) {
    TempDir scratch;
    const ShapeLogs logs = Logs(shape, scratch.path);
    ASSERT_GT(logs.first.size(), size_t{2} << 20) << shape.name;
    for (const char* switches : kLargeSwitches) {
      std::string args = switches;
      if (shape.milqueToast) args += " -MT";
      const RunResult single = RunIn(logs, args, 1);
      EXPECT_EQ(0, single.exitCode) << shape.name << " [" << args << "] " << single.console;
      for (int threads : {2, 6}) {
        EXPECT_EQ("", Difference(single, RunIn(logs, args, threads)))
            << shape.name << " [" << args << "] --threads=" << threads;
      }
    }
  }
}

// Part II longer than the sections hold in memory while the mail side is
// still writing (behind a mail detail, a couple of MiB): the rest goes to a
// file of no name and is copied into the report at the hand-over.
TEST(PathsAgree, PartTwoPastWhatTheSectionsHold) {
  const LogShape shape = {"part-two-past-the-hold", 47, "64M", 3000, false, false};
  TempDir scratch;
  const ShapeLogs logs = Logs(shape, scratch.path);
  ASSERT_GT(logs.first.size(), size_t{60} << 20) << shape.name;
  for (const char* args : {"-D -MD", "-D -MD -BBS"}) {
    const RunResult single = RunIn(logs, args, 1);
    EXPECT_EQ(0, single.exitCode) << shape.name << " [" << args << "] " << single.console;
    EXPECT_EQ("", Difference(single, RunIn(logs, args, 4))) << shape.name << " [" << args << "]";
  }
}

}  // namespace
}  // namespace tlvx
