/*
 * Runs real shell commands and program lookups and checks what comes back. Command tests collect
 * results in temporary files, partly through descriptors handed to the shell. Most lookup tests
 * run against a PATH replaced by two small directories whose programs differ in letter case and
 * mode.
 */
#include "common/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/test_support.h"

namespace tlvx {
namespace {

// A shell killed by a signal counts as 128 plus the signal's number, so SIGTERM gives 143; 127 is
// the shell's own status for a command it cannot find.
TEST(RunShellCommand, ExitStatus) {
  const std::pair<std::string, int> cases[] = {
      {"true", 0},
      {"exit 3", 3},
      {"tlvx_no_such_program_here", 127},
      {"kill -TERM $$", 128 + 15},
  };
  for (const auto& [command, status] : cases)
    EXPECT_EQ(status, RunShellCommand(command)) << command;
}

TEST(RunShellCommand, RedirectionAndByteOrderSort) {
  testing::TempDir dir;
  // Byte order puts capitals (0x41) before the underscore (0x5F) and small letters (0x61) last;
  // another locale could sort these lines differently.
  dir.Write("in", "b\nB\na\n_\nA\n");
  ASSERT_EQ(0, RunShellCommand("sort < '" + dir.File("in") + "' > '" + dir.File("out") + "'"));
  EXPECT_EQ("A\nB\n_\na\nb\n", testing::ReadFile(dir.File("out")));
  ASSERT_EQ(0, RunShellCommand("echo \"$LC_ALL\" > '" + dir.File("locale") + "'"));
  EXPECT_EQ("C\n", testing::ReadFile(dir.File("locale")));
}

TEST(RunShellCommand, GivenInputAndOutputInAGroupOfItsOwn) {
  testing::TempDir dir;
  const int in = open(dir.Write("in", "b\na\n").c_str(), O_RDONLY);
  const int out = open(dir.File("out").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(in, 0);
  ASSERT_GE(out, 0);
  // Only sort writes to the given output; the later commands go to files. tr strips the padding ps
  // may put before the number, which would spoil the comparison with $$.
  EXPECT_EQ(0, RunShellCommand("sort; ps -o pgid= -p $$ | tr -d ' ' > '" + dir.File("group") +
                                   "'; echo $$ > '" + dir.File("pid") + "'",
                               in, out));
  close(in);
  close(out);
  EXPECT_EQ("a\nb\n", testing::ReadFile(dir.File("out")));
  // The shell leads a process group of its own.
  EXPECT_EQ(testing::ReadFile(dir.File("pid")), testing::ReadFile(dir.File("group")));
  EXPECT_NE(std::to_string(getpgrp()) + "\n", testing::ReadFile(dir.File("group")));
}

class ProgramSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("PATH");
    hadPath = old != nullptr;
    if (hadPath) savedPath = old;
    MakeProgram("first/qsort", 0755);
    MakeProgram("first/Other", 0644);  // not executable: never chosen
    MakeProgram("second/other", 0755);
    MakeProgram("second/ExAct", 0755);
    MakeProgram("first/exact", 0755);
    setenv("PATH", (dir.File("first") + ":" + dir.File("second")).c_str(), 1);
  }
  void TearDown() override {
    if (hadPath)
      setenv("PATH", savedPath.c_str(), 1);
    else
      unsetenv("PATH");
  }
  void MakeProgram(const std::string& name, mode_t mode) {
    const std::string folder = name.substr(0, name.find('/'));
    dir.MakeDir(folder);
    chmod(dir.Write(name, "#!/bin/sh\nexit 0\n").c_str(), mode);
  }
  testing::TempDir dir;
  // PATH belongs to the whole process, so TearDown must put it back; this flag tells an unset PATH
  // from an empty one.
  bool hadPath = false;
  std::string savedPath;
};

// EXACT matches in both directories and yields first/exact, while ExAct passes that one over for
// the same spelling in second.
TEST_F(ProgramSearchTest, CaseInsensitiveLookup) {
  const std::pair<std::string, std::string> cases[] = {
      {"QSORT", "qsort"},     {"qsort", "qsort"},
      {"OTHER", "other"},     {"ExAct", "ExAct"},  // found as written somewhere on PATH
      {"EXACT", "exact"},                          // else the first directory with a match
      {"NOWHERE", "NOWHERE"}, {"", ""},
  };
  for (const auto& [given, expected] : cases)
    EXPECT_EQ(expected, FindProgramOnPath(given)) << given;
}

// A path without a match comes back as given.
TEST_F(ProgramSearchTest, NamesWithDirectoriesResolveAsUserPaths) {
  EXPECT_EQ(dir.File("first/qsort"), FindProgramOnPath(dir.File("FIRST/QSORT")));
  EXPECT_EQ(dir.File("NONE/QSORT"), FindProgramOnPath(dir.File("NONE/QSORT")));
}

TEST(FindProgramOnPath, SystemSort) { EXPECT_EQ("sort", FindProgramOnPath("SORT")); }

}  // namespace
}  // namespace tlvx
