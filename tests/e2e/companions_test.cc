// The three programs one after the other, as a sysop runs them: tolvex on a
// golden case's log, then tlvxconn and tlvxrpts on what it left.  The
// expected companion files were cut and tabulated by hand from the golden
// reports and data files (tests/e2e/companions/<case>/expected.<file>).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace tlvx {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

const std::string kSource = TOLVEX_SOURCE_DIR;

using ProgramRun = testing::CommandResult;

ProgramRun RunIn(const std::string& dir, const std::string& command) {
  return testing::RunCommand("cd '" + dir + "' && LC_ALL=C " + command + " </dev/null 2>&1");
}

// Stores `name` in a copy of the analyser, where the report head reads it.
std::string AnalyserWithSystemName(const std::string& dir, const std::string& name) {
  std::string copy = dir + "/tolvex";
  std::string program = ReadFile(TOLVEX_BIN);
  std::string marker = "R";
  marker += '^';
  size_t at = program.find(marker);
  if (at == std::string::npos) return {};
  std::string field = marker + name + "@";
  program.replace(at, field.size(), field);
  WriteFile(copy, program);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
  return copy;
}

struct CompanionCase {
  const char* name;
  const char* golden;      // the golden case whose log is analysed
  const char* args;        // tolvex's arguments
  const char* systemName;  // stored in a copy of tolvex, or null
  int connectExit;
  std::vector<std::string> expected;  // files compared with expected.<file>
  std::vector<std::string> absent;
};

class CompanionsTest : public ::testing::TestWithParam<CompanionCase> {};

TEST_P(CompanionsTest, ProgramsRunOneAfterTheOther) {
  const CompanionCase& c = GetParam();
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  std::filesystem::copy_file(kSource + "/tests/e2e/golden/" + c.golden + "/Binkley.Log",
                             dir.File("Binkley.Log"));
  std::string analyser = TOLVEX_BIN;
  if (c.systemName) analyser = AnalyserWithSystemName(dir.path, c.systemName);
  ASSERT_FALSE(analyser.empty());

  ASSERT_EQ(0, RunIn(dir.path, "'" + analyser + "' " + c.args).exitCode);
  ProgramRun connect = RunIn(dir.path, TLVXCONN_BIN);
  EXPECT_EQ(c.connectExit, connect.exitCode);
  // Without a data file the failure names it on standard error first.
  EXPECT_EQ(c.connectExit == 0
                ? "TLVXConn.Txt - Done\n"
                : "tlvxconn: TLVXRpt.Dat: No such file or directory\nProgram Failed!\n",
            connect.output);
  ProgramRun split = RunIn(dir.path, TLVXRPTS_BIN);
  EXPECT_EQ(0, split.exitCode) << split.output;

  std::string caseDir = kSource + "/tests/e2e/companions/" + c.name + "/";
  for (const std::string& file : c.expected) {
    SCOPED_TRACE(file);
    EXPECT_EQ(ReadFile(caseDir + "expected." + file), ReadFile(dir.File(file)));
  }
  for (const std::string& file : c.absent) EXPECT_FALSE(Exists(dir.File(file))) << file;
}

const std::vector<std::string> kParts = {"TLVXRpt1.Txt", "TLVXRpt2.Txt", "TLVXRpt3.Txt",
                                         "TLVXRpt4.Txt"};

std::vector<std::string> With(std::vector<std::string> files, const std::string& more) {
  files.push_back(more);
  return files;
}

// A failure reaches standard error too, naming the file, for a cron job
// that mails only what comes there.
TEST(Companions, FailuresNameTheirFileOnStandardError) {
  const struct {
    const char* program;
    const char* line;
  } cases[] = {
      {TLVXCONN_BIN, "tlvxconn: TLVXRpt.Txt: No such file or directory\n"},
      {TLVXRPTS_BIN, "tlvxrpts: TLVXRpt.Txt: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    TempDir dir;
    const ProgramRun ran = testing::RunCommand("cd '" + dir.path + "' && LC_ALL=C '" + c.program +
                                               "' </dev/null >out 2>err");
    EXPECT_EQ(1, ran.exitCode);
    EXPECT_EQ(c.line, ReadFile(dir.File("err")));
    EXPECT_NE(std::string::npos, ReadFile(dir.File("out")).find("Program "));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompanionsTest,
    ::testing::Values(
        CompanionCase{"datafile", "datafile", "-D", nullptr, 0, With(kParts, "TLVXConn.Txt"), {}},
        // Without -D there is no data file: tlvxconn fails and writes nothing;
        // the detail section is the second part and the summary is in none.
        CompanionCase{"maildetail", "maildetail", "-MD", nullptr, 1, kParts, {"TLVXConn.Txt"}},
        // Plain characters have no closing corner: one part takes it all.
        CompanionCase{
            "nha", "nha", "-NHA", nullptr, 1, {"TLVXRpt1.Txt"}, {"TLVXRpt2.Txt", "TLVXConn.Txt"}},
        // A stored name makes the head six lines: the period line is the
        // sixth, copied by tlvxconn and left out of the part files.
        CompanionCase{"sysname",
                      "datafile",
                      "-D",
                      "My BBS",
                      0,
                      With(With(kParts, "TLVXConn.Txt"), "TLVXRpt.Txt"),
                      {}},
        // A percentage too wide for its mask: the edge keeps column 68.
        CompanionCase{"tabulation", "tabulation", "-D", nullptr, 0, {"TLVXConn.Txt"}, {}}),
    [](const ::testing::TestParamInfo<CompanionCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tlvx

namespace tlvx {
namespace {

// --help and --version end the companion before any file is looked at; an
// unknown long option is a usage error.  None of them makes the lock file.
TEST(Companions, LongOptionsTouchNoFile) {
  struct Case {
    const char* what;
    std::string args;
    int exitCode;
    std::string outStart;
    std::string err;
  };
  for (const std::string program : {"tlvxconn", "tlvxrpts"}) {
    const std::string bin = program == "tlvxconn" ? TLVXCONN_BIN : TLVXRPTS_BIN;
    const std::string hint = "Try '" + program + " --help' for more information.\n";
    const Case cases[] = {
        {"--help", "--help", 0, "Usage: " + program + " [--help] [--version]\n", ""},
        {"abbreviated", "--he", 0, "Usage: " + program, ""},
        {"--version", "--version", 0, program + " 2.00\n", ""},
        {"unknown", "--frobnicate", 2, "", program + ": --frobnicate: unknown option\n" + hint},
        {"a value on --help", "--help=1", 2, "", program + ": --help: takes no value\n" + hint},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(program + " " + c.what);
      TempDir dir;
      TempDir side;
      WriteFile(dir.File("TLVXRpt.Txt"), "old report\r\n");
      const ProgramRun r = testing::RunCommand("cd '" + dir.path + "' && '" + bin + "' " + c.args +
                                               " </dev/null 2>'" + side.File("err") + "'");
      EXPECT_EQ(c.exitCode, r.exitCode);
      EXPECT_EQ(c.outStart, r.output.substr(0, c.outStart.size()));
      if (c.outStart.empty()) {
        EXPECT_EQ("", r.output);
      }
      EXPECT_EQ(c.err, ReadFile(side.File("err")));
      std::vector<std::string> names;
      for (const auto& e : std::filesystem::directory_iterator(dir.path))
        names.push_back(e.path().filename().string());
      EXPECT_EQ(std::vector<std::string>{"TLVXRpt.Txt"}, names);
      EXPECT_EQ("old report\r\n", ReadFile(dir.File("TLVXRpt.Txt")));
    }
  }
}

}  // namespace
}  // namespace tlvx
