// End-to-end runs of the analyser in a fresh directory, standard output a
// pipe: exit codes, the driver's messages, and which temporary files are left.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using tlvx::testing::Exists;
using tlvx::testing::TempDir;
using tlvx::testing::WriteFile;

using RunResult = tlvx::testing::CommandResult;

// `args` is put on a shell command line as it stands.
RunResult RunTolvexIn(const std::string& dir, const std::string& args,
                      const std::string& program = TOLVEX_BIN) {
  // The && keeps the program from starting in the wrong directory if cd fails, and exec puts the
  // program in the shell's place, so the exit code is its own. Standard error is folded into the
  // output, so the tests search both streams as one text. `dir` and `program` stand in single
  // quotes and must not contain one, while `args` is split into words by the shell.
  return tlvx::testing::RunCommand("cd '" + dir + "' && exec '" + program + "' " + args +
                                   " </dev/null 2>&1");
}

// The names that must be gone after a run ending before the log pass, after a failure, and after a
// normal run without -KTF. They are used literally through File(); placed in `args` unquoted, the
// shell would replace $$ with its process number.
const std::vector<std::string> kTempFiles = {"TLVXMTmp.$$$", "TLVXFTmp.$$$", "TLVXCTmp.$$$",
                                             "TLVXMDtl.$$$", "TLVXMTmp.$$S", "TLVXFTmp.$$S",
                                             "TLVXRpt.$$$"};
// A subset of kTempFiles: the record files that -KTF is expected to leave behind. TLVXRpt.$$$ is
// not among them, so the -KTF case expects it gone while these three stay.
const std::vector<std::string> kAlwaysMade = {"TLVXMTmp.$$$", "TLVXFTmp.$$$", "TLVXCTmp.$$$"};

// A short log of one mailer start and end.
const std::string kLog =
    "+ 14 Mar 18:46:59 BINK begin, BinkleyTerm Ver. 2.60\r\n"
    ": 14 Mar 18:46:59 BINK BinkleyTerm Ver. 2.60\r\n"
    "+ 14 Mar 19:02:11 BINK end, BinkleyTerm Ver. 2.60\r\n";

// A file or directory to put in place before the run; with `directory` set, `contents` is ignored.
struct FixtureFile {
  std::string name;
  std::string contents;
  bool directory = false;
};

// Creates the entries in list order. A name with a directory in it, such as bin/tolvexe.lng,
// relies on the caller having made that directory first.
void MakeFiles(const TempDir& dir, const std::vector<FixtureFile>& files) {
  for (const FixtureFile& f : files) {
    if (f.directory) {
      mkdir(dir.File(f.name).c_str(), 0755);
    } else {
      WriteFile(dir.File(f.name), f.contents);
    }
  }
}

// Gives each name a file with old contents before the run. A name missing afterwards was therefore
// removed by the program, which a test starting from an empty directory could not tell from a file
// that was never made.
std::vector<FixtureFile> Stale(const std::vector<std::string>& names) {
  std::vector<FixtureFile> files;
  for (const std::string& n : names) files.push_back({n, "stale\r\n"});
  return files;
}

// ---------------------------------------------------------------- endings before the log pass

struct EndingCase {
  const char* what;
  std::vector<FixtureFile> files;
  std::string args;
  int exitCode;
  // Both lists are matched as substrings anywhere in the combined output, so neither the order of
  // the messages nor the text around them is checked.
  std::vector<std::string> shown;     // texts the output must hold
  std::vector<std::string> notShown;  // texts it must not hold
};

// Each case ends the program before it reads a log, either with a message or through -H or -LL.
// The texts in notShown matter as much as those in shown, because several endings share exit code
// 1 and differ just in which message appears.
TEST(DriverEndings, MessagesAndExitCodes) {
  // Begins with a space so that it can follow a log name directly: "other.log" + terminated is
  // "other.log not found - Tolvex terminated." Used alone, it matches this ending whatever the
  // name.
  const std::string terminated = " not found - Tolvex terminated.";
  // Some cases prove a point by the ending they do not reach. For "log=binkley.log @resp.rsp -h",
  // a surviving -h would end with 0 as in the "-H" case; exit code 1 with other.log named shows
  // that the response line replaced the words on both sides of it.
  const EndingCase cases[] = {
      {"no log", {}, "", 1, {"File not found", "Binkley.Log" + terminated}, {}},
      {"named log missing",
       {},
       "log=missing.log",
       1,
       {"missing.log" + terminated},
       {"Binkley.Log"}},
      {"empty log name",
       {},
       "LOG= -d",
       1,
       {"File not found", terminated},
       {"Binkley.Log" + terminated}},
      {"response file missing",
       {},
       "@missing.rsp",
       1,
       {"File not found", "Unable to locate response file missing.rsp"},
       {terminated}},
      {"bare @",
       {},
       "@",
       1,
       {"Unable to locate response file"},
       {terminated, "Unable to locate response file -"}},
      {"@ inside a log name",
       {},
       "log=my@log.txt",
       1,
       {"my@log.txt" + terminated},
       {"response file"}},
      {"@ elsewhere in a word of the option line",
       {},
       "-d -md@log.txt",
       1,
       {"Unable to locate response file log.txt"},
       {terminated}},
      {"a bare word with @ is a log name",
       {},
       "-d my@log.txt",
       1,
       {"my@log.txt" + terminated},
       {"Unable to"}},
      {"response file empty",
       {{"resp.rsp", ""}},
       "@resp.rsp",
       1,
       {"Unable to read response file resp.rsp"},
       {terminated}},
      {"response file is a directory",
       {{"resp.rsp", "", true}},
       "@resp.rsp",
       1,
       {"Unable to read response file resp.rsp"},
       {terminated}},
      {"response line replaces the command line",
       {{"resp.rsp", "log=other.log -d\r\nlog=third.log\r\n"}},
       "log=binkley.log @resp.rsp -h",
       1,
       {"other.log" + terminated},
       {"third.log", "Binkley.Log"}},
      {"response name matched without regard to case",
       {{"Resp.Rsp", "log=other.log\n"}},
       "@RESP.rsp",
       1,
       {"other.log" + terminated},
       {"Unable to"}},
      {"response file with an empty first line",
       {{"resp.rsp", "\r\nlog=other.log\r\n"}},
       "@resp.rsp",
       1,
       {"Binkley.Log" + terminated},
       {"other.log"}},
      {"-LL without a report",
       {},
       "-ll",
       1,
       {"File not found", "TLVXRpt.Txt not found."},
       {terminated}},
      {"-LL lists the plain report only",
       {{"TLVXRpt.Bbs", "bbs\r\n"}},
       "-ll -bbs",
       1,
       {"TLVXRpt.Txt not found."},
       {}},
      {"-LL with a report", {{"TLVXRpt.Txt", "report\r\n"}}, "-LL", 0, {}, {"not found"}},
      {"-H", {}, "-h", 0, {}, {"not found"}},
      {"-H inside a log path is no switch",
       {},
       "log=/logs-h/bink.log",
       1,
       {"/logs-h/bink.log" + terminated},
       {}},
      {"-LL inside a language file name is no switch",
       {},
       "lng=x-ll.lng",
       1,
       {"Binkley.Log" + terminated},
       {}},
  };
  // A new directory for each case keeps files left by one ending from changing the next.
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MakeFiles(dir, c.files);
    const RunResult run = RunTolvexIn(dir.path, c.args);
    EXPECT_EQ(c.exitCode, run.exitCode) << run.output;
    for (const std::string& text : c.shown)
      EXPECT_NE(std::string::npos, run.output.find(text)) << text << "\n" << run.output;
    for (const std::string& text : c.notShown)
      EXPECT_EQ(std::string::npos, run.output.find(text)) << text << "\n" << run.output;
    // None of these endings gets as far as the log pass.
    for (const std::string& name : kTempFiles) EXPECT_FALSE(Exists(dir.File(name))) << name;
  }
}

// ---------------------------------------------------------------- normal runs

struct RunCase {
  const char* what;
  std::vector<FixtureFile> files;
  std::string args;
  // A name in neither list is not checked.
  std::vector<std::string> gone;  // temporary files that must not remain
  std::vector<std::string> kept;  // temporary files that must remain
};

TEST(DriverRuns, CleanUpAfterANormalEnd) {
  // TLVXRpt.$$$ is added to the three record files so that its removal is tested too, with or
  // without -KTF.
  std::vector<FixtureFile> withStale =
      Stale({"TLVXMTmp.$$$", "TLVXFTmp.$$$", "TLVXCTmp.$$$", "TLVXRpt.$$$"});
  withStale.push_back({"Binkley.Log", kLog});
  // The file on disk is binkley.log while the argument says Binkley.log, so an exact match would
  // fail on a file system that distinguishes case.
  std::vector<FixtureFile> lowerCaseLog = Stale(kAlwaysMade);
  lowerCaseLog.push_back({"binkley.log", kLog});

  const RunCase cases[] = {
      {"default log", withStale, "", kTempFiles, {}},
      {"-KTF keeps the record files", withStale, "-ktf", {"TLVXRpt.$$$"}, kAlwaysMade},
      {"log name matched without regard to case", lowerCaseLog, "log=Binkley.log", kTempFiles, {}},
      {"-NHA and -D", withStale, "-nha -d", kTempFiles, {}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MakeFiles(dir, c.files);
    const RunResult run = RunTolvexIn(dir.path, c.args);
    EXPECT_EQ(0, run.exitCode) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("not found")) << run.output;
    for (const std::string& name : c.gone) EXPECT_FALSE(Exists(dir.File(name))) << name;
    for (const std::string& name : c.kept) EXPECT_TRUE(Exists(dir.File(name))) << name;
  }
}

// ---------------------------------------------------------------- language file and period start

struct TitleCase {
  const char* what;
  std::vector<FixtureFile> files;  // "bin/..." lies beside the program's copy
  std::string args;
  std::string titleLine;   // the report's fourth line, trimmed
  std::string periodLine;  // its fifth line, trimmed
};

// Strips spaces but no other blanks. For "  ab " the first and last kept positions are 2 and 3,
// giving length 2; a line of spaces or an empty one gives an empty string.
std::string Trimmed(const std::string& line) {
  const size_t first = line.find_first_not_of(' ');
  const size_t last = line.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

// The report's lines, without their CR LF.
std::vector<std::string> ReportLines(const std::string& path) {
  // Splits at CR LF pairs alone: "a\r\n\r\nb" gives "a" and "", and the unterminated "b" is
  // dropped. A lone LF stays inside its line, so a report written without CR would yield no lines
  // and fail the size check of the test below.
  std::vector<std::string> lines;
  const std::string text = tlvx::testing::ReadFile(path);
  size_t start = 0;
  for (size_t crlf; (crlf = text.find("\r\n", start)) != std::string::npos; start = crlf + 2) {
    lines.push_back(text.substr(start, crlf - start));
  }
  return lines;
}

TEST(DriverRuns, LanguageFileAndPeriodStart) {
  // The first and last stamps of kLog, shared by the cases that vary just the language file.
  const std::string period = "14 Mar 18:46:59 Hrs -- to -- 14 Mar 19:02:11 Hrs";
  // The BINK line at 08:00:00 comes before the MILQ begin at 09:15:00. With -mt the period must
  // start at 09:15:00, so taking the first begin line of whatever mailer would fail here.
  const std::string milqLog =
      "+ 02 Apr 08:00:00 BINK begin\r\n+ 02 Apr 09:15:00 MILQ begin, MilqueToast\r\n"
      "+ 02 Apr 10:00:00 MILQ end\r\n";
  const TitleCase cases[] = {
      {"built-in texts",
       {{"Binkley.Log", kLog}},
       "",
       "Binkley Log Statistics for the period",
       period},
      {"default language file beside the program, in another case",
       {{"Binkley.Log", kLog}, {"bin/tolvexe.lng", "rptti Statistik\r\n"}},
       "",
       "Binkley Statistik",
       period},
      {"LNG= in another case",
       {{"Binkley.Log", kLog}, {"Mine.Lng", "RPTTI Mine\r\n"}},
       "lng=mine.lng",
       "Binkley Mine",
       period},
      {"LNG= naming no file",
       {{"Binkley.Log", kLog}},
       "lng=none.lng",
       "Binkley Log Statistics for the period",
       period},
      {"MilqueToast log",
       {{"Binkley.Log", milqLog}},
       "-mt",
       "MilqueToast Log Statistics for the period",
       "02 Apr 09:15:00 Hrs -- to -- 02 Apr 10:00:00 Hrs"},
      {"no begin line",
       {{"Binkley.Log", "+ 14 Mar 19:02:11 BINK end\r\n"}},
       "",
       "Binkley Log Statistics for the period",
       "[** Unknown **] Hrs -- to -- 14 Mar 19:02:11 Hrs"},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // Must come before MakeFiles, since a case may put its language file in bin, and before the
    // program is copied there.
    mkdir(dir.File("bin").c_str(), 0755);
    MakeFiles(dir, c.files);
    // A copy of the program, so that its directory is ours to fill.
    const std::string program = dir.File("bin/tolvex");
    WriteFile(program, tlvx::testing::ReadFile(TOLVEX_BIN));
    // WriteFile is handed just the bytes of the program, so the permission to execute is set
    // separately.
    chmod(program.c_str(), 0755);
    const RunResult run = RunTolvexIn(dir.path, c.args, program);
    ASSERT_EQ(0, run.exitCode) << run.output;
    const std::vector<std::string> lines = ReportLines(dir.File("TLVXRpt.Txt"));
    // Guards the indexes 3 and 4 below. Being an ASSERT, it ends the whole test, so the remaining
    // cases are not run after a short report.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(c.titleLine, Trimmed(lines[3]));
    EXPECT_EQ(c.periodLine, Trimmed(lines[4]));
  }
}

// ---------------------------------------------------------------- failures through the handler

struct FailureCase {
  const char* what;
  std::vector<FixtureFile> files;
  std::string args;
};

// All the temporary files exist beforehand, and none may survive a failure. The -KTF cases show
// that the switch protects the record files at a normal end but not here.
TEST(DriverFailures, HandlerRemovesEveryTemporaryFile) {
  // A directory under the log's name is found by a name lookup but cannot be read as a log, so the
  // run fails later than the "not found" ending.
  std::vector<FixtureFile> logDirectory = Stale(kTempFiles);
  logDirectory.push_back({"Binkley.Log", "", true});
  // The report cannot be created where a directory holds its name.
  std::vector<FixtureFile> reportBlocked = Stale(kTempFiles);
  // This log is readable, so the failure comes from the report's name being taken and not from the
  // input.
  reportBlocked.push_back({"Binkley.Log", kLog});
  reportBlocked.push_back({"TLVXRpt.Txt", "", true});

  const FailureCase cases[] = {
      {"first log is a directory", logDirectory, ""},
      {"first log is a directory, -KTF", logDirectory, "-ktf"},
      {"report cannot be written, -KTF", reportBlocked, "-ktf"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MakeFiles(dir, c.files);
    const RunResult run = RunTolvexIn(dir.path, c.args);
    EXPECT_EQ(1, run.exitCode) << run.output;
    // This text belongs to the ending for a missing log. Its absence shows that the run failed by
    // another route, although the exit code is 1 in both.
    EXPECT_EQ(std::string::npos, run.output.find("Tolvex terminated")) << run.output;
    for (const std::string& name : kTempFiles) EXPECT_FALSE(Exists(dir.File(name))) << name;
  }
}

// The log exists but its mode of 0 denies reading, so the message must speak of access and not of
// a missing file. The stale temporary files must be removed here as well.
TEST(DriverFailures, UnreadableLog) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file; no permission failure to see";
  TempDir dir;
  MakeFiles(dir, Stale(kTempFiles));
  WriteFile(dir.File("Binkley.Log"), kLog);
  chmod(dir.File("Binkley.Log").c_str(), 0);
  const RunResult run = RunTolvexIn(dir.path, "");
  EXPECT_EQ(1, run.exitCode) << run.output;
  EXPECT_NE(std::string::npos, run.output.find("Access denied")) << run.output;
  for (const std::string& name : kTempFiles) EXPECT_FALSE(Exists(dir.File(name))) << name;
}

}  // namespace
