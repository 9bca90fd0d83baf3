// The -SN dialogue end to end: a copy of the built analyser runs in a
// private tmux server on an 80 x 25 pane, keys are typed with send-keys and
// the screen is read with capture-pane.  Only the copy is ever patched.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using tlvx::testing::TempDir;
using tlvx::testing::WriteFile;

const std::string kDelivered = "R^Not Defined@^&^&^&^&^&^&^&^&^&^&^&^&^&^&^&";
// How long a wait for the screen or the exit may take: far more than an
// idle machine needs, since every wait ends as soon as what it waits for
// is there.
constexpr std::chrono::seconds kPatience{60};

using tlvx::testing::CommandResult;
using tlvx::testing::ReadFile;

// The command's output and error output together.
CommandResult Shell(const std::string& command) {
  return tlvx::testing::RunCommand(command + " 2>&1");
}

void Pause() {
  const timespec wait = {0, 50 * 1000 * 1000};
  nanosleep(&wait, nullptr);
}

bool PastDeadline(std::chrono::steady_clock::time_point deadline) {
  return std::chrono::steady_clock::now() > deadline;
}

std::vector<std::string> Lines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = text.find(end, from)) != std::string::npos; from = at + end.size()) {
    lines.push_back(text.substr(from, at - from));
  }
  if (from < text.size()) lines.push_back(text.substr(from));
  return lines;
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// A fresh directory with a copy of the analyser, which is what gets patched.
struct ProgramCopy {
  TempDir dir;
  std::string image = ReadFile(TOLVEX_BIN);
  std::string path = dir.File("tolvex");
  size_t field = image.find("R^");

  ProgramCopy() {
    WriteFile(path, image);
    chmod(path.c_str(), 0755);
  }
};

class SystemNameDialogue : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Shell("command -v tmux").exitCode != 0) {
      GTEST_SKIP() << "tmux is not installed: the -SN dialogue cannot be driven end to end";
    }
    ASSERT_NE(std::string::npos, copy.field);
    ASSERT_EQ(kDelivered, copy.image.substr(copy.field, kDelivered.size()));
    socket = "tlvx-sn-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override {
    if (socket.empty()) return;
    Shell(Tmux() + " kill-server");
    // The server may leave its socket file behind.
    const char* base = getenv("TMUX_TMPDIR");
    const std::string socketFile = std::string(base && *base ? base : "/tmp") + "/tmux-" +
                                   std::to_string(getuid()) + "/" + socket;
    unlink(socketFile.c_str());
  }

  std::string Tmux() const { return "tmux -L '" + socket + "' -f /dev/null"; }

  // Runs `command` in the copy's directory on an 80 x 25 pane of a session
  // of its own; its exit code lands in the file "rc".  The pane stays open
  // to be read.  The sessions of earlier starts stay too: killing the last
  // one would end the server, and a start at that moment could reach the
  // server as it exits.
  void Start(const std::string& command) {
    session = "sn" + std::to_string(++sessions);
    const std::string script = copy.dir.File("start.sh");
    WriteFile(script, "cd '" + copy.dir.path + "' || exit\n" + "TERM=screen " + command +
                          "\necho $? > rc\nexec sleep 600\n");
    const CommandResult started =
        Shell(Tmux() + " new-session -d -x 80 -y 25 -s " + session + " \"sh '" + script + "'\"");
    ASSERT_EQ(0, started.exitCode) << started.output;
  }

  std::vector<std::string> Screen() const {
    std::vector<std::string> rows =
        Lines(Shell(Tmux() + " capture-pane -p -t " + session).output, "\n");
    for (std::string& row : rows) {
      while (!row.empty() && row.back() == ' ') row.pop_back();
    }
    rows.resize(25);
    return rows;
  }
  // The screen, rows numbered from 1, for failure messages.
  std::string ScreenText() const {
    std::string text;
    const std::vector<std::string> rows = Screen();
    for (size_t i = 0; i < rows.size(); ++i) text += std::to_string(i + 1) + ": " + rows[i] + "\n";
    return text;
  }

  bool WaitForText(const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      for (const std::string& row : Screen()) {
        if (row.find(text) != std::string::npos) return true;
      }
      if (PastDeadline(deadline)) return false;
      Pause();
    }
  }

  void Type(const std::string& text) {
    Shell(Tmux() + " send-keys -t " + session + " -l '" + text + "'");
  }
  void Press(const std::string& key) { Shell(Tmux() + " send-keys -t " + session + " " + key); }

  // The exit code of the program, or -1 when it did not end in time.
  int WaitForExit() const {
    const std::string rc = copy.dir.File("rc");
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      const std::string text = ReadFile(rc);
      if (text.find('\n') != std::string::npos) return std::stoi(text);
      if (PastDeadline(deadline)) return -1;
      Pause();
    }
  }

  ProgramCopy copy;
  std::string socket;
  std::string session;
  int sessions = 0;
};

// A short log of one mailer start and end.
const std::string kLog =
    "+ 14 Mar 18:46:59 BINK begin, BinkleyTerm Ver. 2.60\r\n"
    "+ 14 Mar 19:02:11 BINK end, BinkleyTerm Ver. 2.60\r\n";

// The head of the report that the program at `program` writes in `dir`.
std::vector<std::string> ReportHead(const std::string& dir, const std::string& program) {
  WriteFile(dir + "/Binkley.Log", kLog);
  const CommandResult run = Shell("cd '" + dir + "' && exec '" + program + "' </dev/null");
  EXPECT_EQ(0, run.exitCode) << run.output;
  std::vector<std::string> lines = Lines(ReadFile(dir + "/TLVXRpt.Txt"), "\r\n");
  lines.resize(6);
  return lines;
}

TEST_F(SystemNameDialogue, TypedNameConfirmedAppearsInTheNextReport) {
  // Started through a link, the program still patches its real file.
  const std::string link = copy.dir.File("bbsstats");
  ASSERT_EQ(0, symlink("tolvex", link.c_str()));
  Start("./bbsstats -SN");
  ASSERT_TRUE(WaitForText("Your System Name:")) << ScreenText();
  Type("My BBS");
  Press("Enter");
  ASSERT_TRUE(WaitForText("OK?  N")) << ScreenText();
  Press("y");
  ASSERT_EQ(0, WaitForExit()) << ScreenText();
  // tmux may not have drawn the last bytes yet when the exit code is there.
  ASSERT_TRUE(WaitForText("Update completed")) << ScreenText();

  const std::vector<std::string> rows = Screen();
  EXPECT_EQ("Your System Name:My BBS", rows[12]);
  EXPECT_EQ("OK?  Y", rows[14]);
  EXPECT_EQ("Update completed " + RealPath(copy.path) + " modified.", rows[17]);

  // The two files differ exactly in the name and its "@".
  const std::string patched = ReadFile(copy.path);
  ASSERT_EQ(copy.image.size(), patched.size());
  const size_t name = copy.field + 2;
  std::vector<size_t> changed, nameBytes;
  for (size_t i = 0; i < patched.size(); ++i) {
    if (patched[i] != copy.image[i]) changed.push_back(i);
  }
  for (size_t i = name; i < name + 7; ++i) nameBytes.push_back(i);
  EXPECT_EQ(nameBytes, changed);  // "My BBS@" differs from "Not Def" in every byte
  EXPECT_EQ("My BBS@", patched.substr(name, 7));
  EXPECT_TRUE(std::filesystem::is_symlink(link));

  // Centred: column 38 less half the name's length.
  const std::vector<std::string> head = ReportHead(copy.dir.path, copy.path);
  EXPECT_EQ("", head[2]);
  EXPECT_EQ(std::string(34, ' ') + "My BBS", head[3]);
  EXPECT_EQ(std::string(19, ' ') + "Binkley Log Statistics for the period", head[4]);
}

TEST_F(SystemNameDialogue, EscLeavesTheProgramUnchanged) {
  const struct {
    const char* what;
    bool atPrompt;
  } cases[] = {{"Esc in the editor", false}, {"Esc at OK?", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(copy.dir.File("rc").c_str());
    Start("./tolvex -SN");
    ASSERT_TRUE(WaitForText("Your System Name:")) << ScreenText();
    Type("Lost Name");
    if (c.atPrompt) {
      Press("Enter");
      ASSERT_TRUE(WaitForText("OK?  N")) << ScreenText();
    }
    Press("Escape");
    ASSERT_EQ(0, WaitForExit()) << ScreenText();
    ASSERT_TRUE(WaitForText("Aborted - System Name not changed.")) << ScreenText();
    EXPECT_EQ("Aborted - System Name not changed.", Screen()[16]);
    EXPECT_EQ(copy.image, ReadFile(copy.path));
  }
  // The report of the unchanged program has no name line.
  const std::vector<std::string> head = ReportHead(copy.dir.path, copy.path);
  EXPECT_EQ("", head[2]);
  EXPECT_EQ(std::string(19, ' ') + "Binkley Log Statistics for the period", head[3]);
}

// A user who may not replace the program file (an install under /usr, for
// a normal user) is told so before typing anything.
TEST_F(SystemNameDialogue, ProgramFileNotOursIsToldBeforeTheNameIsAsked) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  if (Shell("command -v setpriv").exitCode != 0) GTEST_SKIP() << "setpriv is not installed";
  chmod(copy.dir.path.c_str(), 0755);  // others may run the copy, not write beside it
  Start("setpriv --reuid=65534 --regid=65534 --clear-groups ./tolvex -SN 2>errors");
  ASSERT_EQ(1, WaitForExit()) << ScreenText();
  ASSERT_TRUE(WaitForText("--system-name=TEXT gives a run its name.")) << ScreenText();
  const std::string program = RealPath(copy.path);
  const std::vector<std::string> screen = Screen();
  EXPECT_EQ("Cannot change " + program + ": Access denied.", screen[7]) << ScreenText();
  EXPECT_EQ("System Name not changed.  --system-name=TEXT gives a run its name.", screen[8]);
  for (const std::string& row : screen) EXPECT_EQ(std::string::npos, row.find("Your System Name:"));
  EXPECT_EQ(
      "tolvex: " + program +
          ": cannot be replaced (Permission denied); use --system-name=TEXT for a run's name\n",
      ReadFile(copy.dir.File("errors")));
  EXPECT_EQ(copy.image, ReadFile(copy.path));
}

TEST_F(SystemNameDialogue, InputNotATerminalEndsWithExitCodeOne) {
  Start("./tolvex -SN </dev/null");
  ASSERT_EQ(1, WaitForExit()) << ScreenText();
  EXPECT_TRUE(WaitForText("standard input is not a terminal")) << ScreenText();
  EXPECT_EQ(copy.image, ReadFile(copy.path));
}

TEST(SystemNameWithoutTerminal, OutputNotATerminalEndsWithExitCodeOne) {
  ProgramCopy copy;
  const CommandResult run = Shell("cd '" + copy.dir.path + "' && exec ./tolvex -SN </dev/null");
  EXPECT_EQ(1, run.exitCode);
  EXPECT_NE(std::string::npos, run.output.find("standard output is not a terminal")) << run.output;
  EXPECT_EQ(copy.image, ReadFile(copy.path));
}

}  // namespace
