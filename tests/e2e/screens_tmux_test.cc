// The operator's screens of the real program on a real terminal: each test
// runs the analyser inside a detached tmux session of 80 x 25 (on a private
// server socket), sends keys and reads the pane back row by row.  Skipped
// where tmux is not installed.  The last tests run the program with its
// output in a pipe, where no escape byte may appear.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using tlvx::testing::CommandResult;
using tlvx::testing::Exists;
using tlvx::testing::ReadFile;
using tlvx::testing::RunCommand;
using tlvx::testing::TempDir;
using tlvx::testing::WriteFile;

const std::string kTitle = "Binkley/MilqueToast Quorvantiles - Tolvex Version 2.00";
const std::string kStatusTail =
    "\u2502QUIT: ESC or X  MOVE: \u2191\u2193\u2190\u2192 PgUp PgDn Home End";

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// How long a wait for the screen may take.  Far more than an idle machine
// needs: the tests wait for what they check, never for a fixed time, so a
// long limit costs nothing until something is really wrong.
constexpr std::chrono::seconds kPatience{60};

// One tmux server of its own, with one window running `command` in `dir`
// with TERM=`term`; "[rc=N]" follows at the cursor when the program ends.
class Pane {
 public:
  Pane(const std::string& dir, const std::string& command, int columns = 80, int rows = 25,
       const std::string& term = "screen") {
    static int serial = 0;
    socket_ = "tlvx-screens-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    const std::string shell = "cd " + Quote(dir) + " && export LANG=C.UTF-8 TERM=" + term + " && " +
                              command + "; printf \"[rc=%d]\" $?; sleep 600";
    Tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
         Quote(shell));
  }
  ~Pane() { Tmux("kill-server"); }

  std::string Tmux(const std::string& args) const {
    return RunCommand("LANG=C.UTF-8 tmux -u -f /dev/null -L " + socket_ + " " + args +
                      " 2>/dev/null")
        .output;
  }
  void Keys(const std::string& keys) const { Tmux("send-keys " + keys); }

  // The pane's rows, without trailing blanks.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    const std::string text = Tmux("capture-pane -p");
    size_t from = 0;
    while (from < text.size()) {
      size_t nl = text.find('\n', from);
      if (nl == std::string::npos) nl = text.size();
      std::string row = text.substr(from, nl - from);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      rows.push_back(row);
      from = nl + 1;
    }
    return rows;
  }
  // Row `n` (from 1), without trailing blanks.
  std::string Row(int n) const {
    const std::vector<std::string> rows = Rows();
    if (n < 1 || n > static_cast<int>(rows.size())) return {};
    return rows[static_cast<size_t>(n - 1)];
  }
  // Waits until `holds(rows)` is true; false after kPatience.
  template <typename Check>
  bool WaitUntil(Check holds) const {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      if (holds(Rows())) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // Waits until some row, or row `n`, holds `text`.
  bool WaitFor(const std::string& text, int n = 0) const {
    return WaitUntil([&](const std::vector<std::string>& rows) {
      for (size_t i = 0; i < rows.size(); ++i) {
        if ((n == 0 || static_cast<int>(i) + 1 == n) && rows[i].find(text) != std::string::npos) {
          return true;
        }
      }
      return false;
    });
  }
  int RowOf(const std::string& text) const {
    const std::vector<std::string> rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].find(text) != std::string::npos) return static_cast<int>(i) + 1;
    }
    return 0;
  }
  // The process running in the pane's shell (the program), or 0.
  pid_t ProgramPid() const {
    const std::string shell = Tmux("display-message -p '#{pane_pid}'");
    const std::string child =
        RunCommand("pgrep -P " + std::to_string(std::atoi(shell.c_str())) + " 2>/dev/null").output;
    return static_cast<pid_t>(std::atoi(child.c_str()));
  }

 private:
  std::string socket_;
};

std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

std::string Repeat(const std::string& glyph, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += glyph;
  return s;
}

std::string NumberedReport(int lines) {
  std::string text;
  char line[40];
  for (int i = 1; i <= lines; ++i) {
    std::snprintf(line, sizeof line, "Row %03d \xB3 report line\r\n", i);
    text += line;
  }
  return text;
}

std::string ExampleLog() {
  return ReadFile(std::string(TOLVEX_SOURCE_DIR) + "/examples/Binkley.Log");
}

const std::string kProgram = Quote(TOLVEX_BIN);

#define REQUIRE_TMUX() \
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed: the terminal screens cannot be checked"

TEST(ScreensOnATerminal, BannerAndProgressRowsOfARun) {
  REQUIRE_TMUX();
  TempDir dir;
  WriteFile(dir.File("Binkley.Log"), ExampleLog());
  Pane pane(dir.path, kProgram);
  ASSERT_TRUE(pane.WaitFor("[rc=0]")) << pane.Tmux("capture-pane -p");
  EXPECT_EQ(Blanks(12) + kTitle, pane.Row(1));
  EXPECT_EQ(Repeat("\u2584", 79), pane.Row(2));
  for (int r = 3; r <= 11; ++r) EXPECT_EQ("", pane.Row(r)) << r;
  EXPECT_EQ(Blanks(19) + "Reading Binkley.Log: 131", pane.Row(12));
  EXPECT_EQ(Blanks(19) + "Sorting II...", pane.Row(13));
  EXPECT_EQ(Blanks(19) + "Working    ", pane.Row(14).substr(0, 30));
  EXPECT_EQ(Blanks(19) + "Finished Output: TLVXRpt.Txt", pane.Row(16));
  EXPECT_EQ("[rc=0]", pane.Row(17));
  const std::string coloured = pane.Tmux("capture-pane -p -e");
  EXPECT_NE(std::string::npos,
            coloured.find("\x1b[93m" + std::string("Binkley/")));  // yellow title
}

// A run that would have ended in the lister ends on the same error screen,
// which stays when the program has ended.
TEST(ScreensOnATerminal, ErrorBoxOfAMissingLog) {
  REQUIRE_TMUX();
  for (const char* switches : {"", " -L"}) {
    SCOPED_TRACE(switches);
    TempDir dir;
    Pane pane(dir.path, kProgram + switches);
    ASSERT_TRUE(pane.WaitFor("[rc=1]")) << pane.Tmux("capture-pane -p");
    EXPECT_EQ(Blanks(12) + kTitle, pane.Row(1));
    EXPECT_EQ(Blanks(9) + "Darn.  I think we just blew it!", pane.Row(8));
    EXPECT_EQ(Blanks(30) + "\u2554" + Repeat("\u2550", 17) + "\u2557", pane.Row(12));
    EXPECT_EQ(Blanks(30) + "\u2551    * ERROR *    \u2551", pane.Row(13));
    EXPECT_EQ(Blanks(30) + "\u2551 File not found  \u2551", pane.Row(14));
    EXPECT_EQ(Blanks(30) + "\u255A" + Repeat("\u2550", 17) + "\u255D", pane.Row(15));
    EXPECT_EQ(Blanks(9) + "Binkley.Log not found - Tolvex terminated.", pane.Row(18));
    EXPECT_EQ("[rc=1]", pane.Row(19));
    // Light red lines on a red box.
    const std::string coloured = pane.Tmux("capture-pane -p -e");
    EXPECT_NE(std::string::npos, coloured.find("41m")) << coloured;
  }
}

// The line on standard error keeps off the screen's own terminal and goes
// wherever else standard error leads.
TEST(ScreensOnATerminal, ErrorLinesKeepOffTheScreen) {
  REQUIRE_TMUX();
  TempDir dir;
  {
    Pane pane(dir.path, kProgram);
    ASSERT_TRUE(pane.WaitFor("[rc=1]")) << pane.Tmux("capture-pane -p");
    EXPECT_EQ(0, pane.RowOf("tolvex:")) << pane.Tmux("capture-pane -p");
  }
  TempDir side;
  Pane pane(dir.path, kProgram + " 2>" + Quote(side.File("errors")));
  ASSERT_TRUE(pane.WaitFor("[rc=1]")) << pane.Tmux("capture-pane -p");
  EXPECT_EQ(Blanks(9) + "Binkley.Log not found - Tolvex terminated.", pane.Row(18));
  EXPECT_EQ("tolvex: Binkley.Log: not found\n", ReadFile(side.File("errors")));
}

TEST(ScreensOnATerminal, HelpWaitsForAKeyAndOverwritesThePrompt) {
  REQUIRE_TMUX();
  TempDir dir;
  Pane pane(dir.path, kProgram + " -H");
  ASSERT_TRUE(pane.WaitFor("-- More --", 23)) << pane.Tmux("capture-pane -p");
  EXPECT_EQ(Blanks(12) + kTitle, pane.Row(1));
  EXPECT_EQ(Repeat("\u2500", 79), pane.Row(2));
  EXPECT_EQ("Use:   TOLVEX [<-switches>] [LNG=langfilename] [LOG=logfilename]", pane.Row(3));
  EXPECT_EQ(" -NHA  = Don't use high ascii characters in TLVXARpt.*.", pane.Row(21));
  EXPECT_EQ("", pane.Row(22));
  EXPECT_EQ(" -- More --", pane.Row(23));
  EXPECT_EQ(std::string::npos, pane.Tmux("capture-pane -p").find("[rc="));  // still waiting

  pane.Keys("a");
  ASSERT_TRUE(pane.WaitFor("[rc=0]")) << pane.Tmux("capture-pane -p");
  EXPECT_EQ(0, pane.RowOf("-- More --"));
  const int sup = pane.RowOf(" -SUP  = Suppress filenames");
  ASSERT_GT(sup, 1);
  EXPECT_EQ(" -SN   = Configure TOLVEX.EXE to display your System Name on the output report.",
            pane.Row(sup - 1));
  EXPECT_EQ(" -NHA  = Don't use high ascii characters in TLVXARpt.*.", pane.Row(sup - 2));
  EXPECT_EQ(" @     = ResponseFile<.ext>.  A text file containing command line switches.",
            pane.Row(sup + 4));
  EXPECT_EQ(Repeat("\u2500", 79), pane.Row(sup + 5));
}

TEST(ScreensOnATerminal, ListerMovesAndShowsTheStatusAfterEveryKey) {
  REQUIRE_TMUX();
  TempDir dir;
  WriteFile(dir.File("TLVXRpt.Txt"), NumberedReport(200));
  Pane pane(dir.path, kProgram + " -LL");
  const std::string file = "\u2502File:TLVXRpt.Txt    ";
  ASSERT_TRUE(pane.WaitFor("Line: 1   " + file + kStatusTail, 25)) << pane.Tmux("capture-pane -p");
  EXPECT_EQ(Blanks(11) + kTitle, pane.Row(1));
  EXPECT_EQ("Row 001 \u2502 report line", pane.Row(2));
  EXPECT_EQ("Row 023 \u2502 report line", pane.Row(24));

  struct Step {
    const char* key;
    const char* status;
    const char* topRow;
  };
  const Step steps[] = {
      {"Down", "Line: 2   ", "Row 002 \u2502 report line"},
      {"NPage", "Line: 25   ", "Row 025 \u2502 report line"},
      {"End", "Line: 179   ", "Row 179 \u2502 report line"},
      {"Right", "Line: 179   ", "ow 179 \u2502 report line"},
      {"Home", "Line: 1   ", "Row 001 \u2502 report line"},
  };
  for (const Step& s : steps) {
    pane.Keys(s.key);
    EXPECT_TRUE(pane.WaitFor(s.topRow, 2)) << s.key << "\n" << pane.Tmux("capture-pane -p");
    EXPECT_TRUE(pane.WaitFor(std::string(s.status) + file + kStatusTail, 25)) << s.key;
  }
  pane.Keys("End");
  ASSERT_TRUE(pane.WaitFor("Line: 179", 25));
  EXPECT_EQ("Row 200 \u2502 report line", pane.Row(23));
  EXPECT_EQ("", pane.Row(24));

  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitFor("[rc=0]")) << pane.Tmux("capture-pane -p");
  // The lister had a screen of its own; the one before it is back.
  EXPECT_EQ(0, pane.RowOf("report line"));
}

TEST(ScreensOnATerminal, ListerIsDrawnAgainAfterAResize) {
  REQUIRE_TMUX();
  TempDir dir;
  WriteFile(dir.File("TLVXRpt.Txt"), NumberedReport(200));
  Pane pane(dir.path, kProgram + " -LL");
  ASSERT_TRUE(pane.WaitFor("Line: 1", 25));
  pane.Tmux("resize-window -x 60 -y 15");
  // The status row moves to the last row, and the window ends above it.
  ASSERT_TRUE(pane.WaitFor("Line: 1   \u2502File:TLVXRpt.Txt", 15)) << pane.Tmux("capture-pane -p");
  EXPECT_EQ("Row 013 \u2502 report line", pane.Row(14));
  EXPECT_EQ("Row 001 \u2502 report line", pane.Row(2));
  // A larger terminal is used whole.
  pane.Tmux("resize-window -x 100 -y 40");
  ASSERT_TRUE(pane.WaitFor("Line: 1   \u2502File:TLVXRpt.Txt", 40)) << pane.Tmux("capture-pane -p");
  EXPECT_EQ("Row 038 \u2502 report line", pane.Row(39));
  pane.Tmux("resize-window -x 80 -y 25");
  EXPECT_TRUE(pane.WaitFor("Line: 1", 25)) << pane.Tmux("capture-pane -p");
  EXPECT_EQ("Row 023 \u2502 report line", pane.Row(24));
  pane.Keys("x");
  EXPECT_TRUE(pane.WaitFor("[rc=0]"));
}

// The keys of a pager, on a terminal of 24 rows, where the status row is the
// 24th; a report of more lines than four digits hold.
TEST(ScreensOnATerminal, ListerKeysOfAPager) {
  REQUIRE_TMUX();
  TempDir dir;
  std::string report = NumberedReport(999);
  for (int i = 1000; i <= 1500; ++i) report += "Row " + std::to_string(i) + " \xB3 report line\r\n";
  report.replace(report.find("Row 1381 \xB3 report line"), 22, "Row 1381 \xB3 Needle here!");
  WriteFile(dir.File("TLVXRpt.Txt"), report);
  Pane pane(dir.path, kProgram + " -LL", 80, 24);
  ASSERT_TRUE(pane.WaitFor("Line: 1   ", 24)) << pane.Tmux("capture-pane -p");
  EXPECT_EQ("Row 022 \u2502 report line", pane.Row(23));

  pane.Keys("/ n e e d l e Enter");
  ASSERT_TRUE(pane.WaitFor("Line: 1381   ", 24)) << pane.Tmux("capture-pane -p");
  EXPECT_EQ("Row 1381 \u2502 Needle here!", pane.Row(2));
  pane.Keys("n");
  EXPECT_TRUE(pane.WaitFor("Not found: needle", 24)) << pane.Tmux("capture-pane -p");
  pane.Keys("Home");
  ASSERT_TRUE(pane.WaitFor("Line: 1   ", 24));
  pane.Keys("n");
  EXPECT_TRUE(pane.WaitFor("Line: 1381   ", 24)) << pane.Tmux("capture-pane -p");
  pane.Keys("End");
  EXPECT_TRUE(pane.WaitFor("Line: 1480   ", 24)) << pane.Tmux("capture-pane -p");

  pane.Keys("?");
  // The last line of the keys is drawn after the others.
  ASSERT_TRUE(pane.WaitFor("Any key goes back to the report.")) << pane.Tmux("capture-pane -p");
  EXPECT_NE(0, pane.RowOf("Keys of the lister"));
  EXPECT_NE(0, pane.RowOf("q  x  Esc          quit"));
  pane.Keys("Space");
  ASSERT_TRUE(pane.WaitFor("Row 1500", 22)) << pane.Tmux("capture-pane -p");
  // Row 22 may stand below the key list already: wait for the redraw to reach the top.
  pane.WaitUntil([](const std::vector<std::string>& rows) {
    for (const std::string& row : rows)
      if (row.find("Keys of the lister") != std::string::npos) return false;
    return true;
  });
  EXPECT_EQ(0, pane.RowOf("Keys of the lister"));

  pane.Keys("q");
  ASSERT_TRUE(pane.WaitFor("[rc=0]")) << pane.Tmux("capture-pane -p");
}

// Closing the lister gives the terminal back as a pager does: after a run
// with -L neither its progress rows nor the report are left.  With an
// alternate screen the shell's own screen comes back as it was; without
// one (vt100) the screen is cleared.
TEST(ScreensOnATerminal, ClosingTheListerGivesTheTerminalBack) {
  REQUIRE_TMUX();
  struct Case {
    const char* switches;
    const char* key;
    const char* term;
    std::vector<std::string> rows;  // from row 1; the others blank
  };
  const Case cases[] = {
      {" -L", "q", "screen", {"before the run", "[rc=0]"}},
      {" -L", "Escape", "screen", {"before the run", "[rc=0]"}},
      {" -LL", "x", "screen", {"before the run", "[rc=0]"}},
      {" -L", "q", "vt100", {"[rc=0]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.switches) + " " + c.key + " TERM=" + c.term);
    TempDir dir;
    WriteFile(dir.File("Binkley.Log"), ExampleLog());
    WriteFile(dir.File("TLVXRpt.Txt"), NumberedReport(200));
    Pane pane(dir.path, "echo 'before the run'; " + kProgram + c.switches, 80, 25, c.term);
    ASSERT_TRUE(pane.WaitFor("\u2502File:TLVXRpt.Txt", 25)) << pane.Tmux("capture-pane -p");
    pane.Keys(c.key);
    ASSERT_TRUE(pane.WaitFor("[rc=0]")) << pane.Tmux("capture-pane -p");
    std::vector<std::string> expected = c.rows;
    expected.resize(25);
    EXPECT_EQ(expected, pane.Rows()) << pane.Tmux("capture-pane -p");
  }
}

TEST(ScreensOnATerminal, ASmallTerminalShowsWhatFits) {
  REQUIRE_TMUX();
  TempDir dir;
  Pane pane(dir.path, kProgram, 40, 12);
  ASSERT_TRUE(pane.WaitFor("[rc=1]")) << pane.Tmux("capture-pane -p");
  EXPECT_EQ(Blanks(12) + kTitle.substr(0, 28), pane.Row(1));
  EXPECT_EQ(Repeat("\u2584", 40), pane.Row(2));
  EXPECT_EQ(Blanks(9) + "Darn.  I think we just blew it!", pane.Row(8));
  // The cursor stays on the last row, after the box's first cells.
  EXPECT_EQ("[rc=1]" + Blanks(24) + "\u2554" + Repeat("\u2550", 9), pane.Row(12));
}

// A big log keeps the run busy long enough to be interrupted while reading.
std::string BigLog() {
  const std::string one = ExampleLog();
  std::string log;
  log.reserve(one.size() * 8000);
  for (int i = 0; i < 8000; ++i) log += one;
  return log;
}

bool TemporaryFilesLeft(const std::string& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("TLVX", 0) == 0 && name.find(".$$") != std::string::npos) return true;
  }
  return false;
}

// The "State:" letter of process `pid` ('X' once it is gone); `pending`
// tells whether SIGINT waits for it.
char ProcessState(pid_t pid, bool* pending) {
  const std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
  *pending = false;
  for (const char* field : {"SigPnd:\t", "ShdPnd:\t"}) {
    const size_t f = status.find(field);
    if (f == std::string::npos) continue;
    const unsigned long long mask = std::strtoull(status.c_str() + f + 8, nullptr, 16);
    if (mask & (1ULL << (SIGINT - 1))) *pending = true;
  }
  const size_t at = status.find("State:\t");
  return at == std::string::npos ? 'X' : status[at + 7];
}

TEST(ScreensOnATerminal, CtrlCRestoresTheTerminalAndRemovesTheTemporaryFiles) {
  REQUIRE_TMUX();
  TempDir dir;
  WriteFile(dir.File("Binkley.Log"), BigLog());
  // The shell ignores the interrupt, so that it reports whenever the key
  // comes; the program gets the default action back.
  Pane pane(dir.path, "trap '' INT; env --default-signal=INT " + kProgram +
                          "; echo \"[run rc=$?]\"; stty -a | tr ' ' '\\n' |"
                          " grep -x -e -icanon -e -echo -e -icrnl; echo '[modes checked]'");
  ASSERT_TRUE(pane.WaitFor("Reading Binkley.Log:", 12)) << pane.Tmux("capture-pane -p");
  // The run is stopped where it is before the key is typed and let go once
  // the key's signal waits for it, so that the key interrupts a run in
  // progress however slow or fast the machine is.
  const pid_t program = pane.ProgramPid();
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  bool pending = false;
  auto waitWhile = [&](auto busy) {
    while (busy() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  const bool held = program > 0 && kill(program, SIGSTOP) == 0;
  if (held) {
    waitWhile([&] {
      const char state = ProcessState(program, &pending);
      return state != 'T' && state != 'Z' && state != 'X';  // neither stopped nor gone yet
    });
  }
  pane.Keys("C-c");
  if (held) {
    waitWhile([&] { return ProcessState(program, &pending) == 'T' && !pending; });
    kill(program, SIGCONT);
  }
  ASSERT_TRUE(pane.WaitFor("[modes checked]")) << pane.Tmux("capture-pane -p");
  const std::string screen = pane.Tmux("capture-pane -p");
  if (screen.find("Finished Output") != std::string::npos) {
    GTEST_SKIP() << "the run ended before the interrupt arrived";
  }
  EXPECT_NE(std::string::npos, screen.find("[run rc=1]")) << screen;
  EXPECT_EQ(std::string::npos, screen.find("-icanon")) << screen;
  EXPECT_EQ(std::string::npos, screen.find("-echo")) << screen;
  EXPECT_FALSE(TemporaryFilesLeft(dir.path));
}

// --- Standard output a pipe. ---

// Standard output only: the lines on standard error are tested elsewhere.
std::string RunPiped(const std::string& dir, const std::string& args, int* exitCode,
                     const std::string& env = "") {
  const CommandResult result = RunCommand("cd " + Quote(dir) + " && exec env " + env + " " +
                                          kProgram + " " + args + " </dev/null 2>/dev/null");
  *exitCode = result.exitCode;
  return result.output;
}

TEST(ScreensInAPipe, PlainLinesWithoutEscapes) {
  TempDir dir;
  WriteFile(dir.File("Binkley.Log"), ExampleLog());
  int exitCode = 0;
  const std::string run = RunPiped(dir.path, "", &exitCode);
  EXPECT_EQ(0, exitCode);
  EXPECT_EQ(kTitle +
                "\nReading Binkley.Log: 131\nSorting I...\nSorting II...\n"
                "Finished Output: TLVXRpt.Txt\n",
            run);

  const std::string help = RunPiped(dir.path, "-H", &exitCode);
  EXPECT_EQ(0, exitCode);
  EXPECT_NE(std::string::npos, help.find(" @     = ResponseFile<.ext>."));

  // In the locale's characters, as iconv makes them; a -NHA report as it is.
  const std::string listed = RunPiped(dir.path, "-LL", &exitCode, "LC_ALL=C.UTF-8");
  EXPECT_EQ(0, exitCode);
  EXPECT_EQ(RunCommand("iconv -f CP437 -t UTF-8 " + Quote(dir.File("TLVXRpt.Txt"))).output, listed);
  EXPECT_NE(ReadFile(dir.File("TLVXRpt.Txt")), listed);
  EXPECT_EQ(0, RunPiped(dir.path, "-NHA", &exitCode).find(kTitle));
  EXPECT_EQ(ReadFile(dir.File("TLVXRpt.Txt")),
            RunPiped(dir.path, "-LL", &exitCode, "LC_ALL=C.UTF-8 TERM=dumb"));

  TempDir empty;
  const std::string failed = RunPiped(empty.path, "", &exitCode);
  EXPECT_EQ(1, exitCode);
  EXPECT_EQ(kTitle +
                "\nDarn.  I think we just blew it!\n* ERROR * File not found\n"
                "Binkley.Log not found - Tolvex terminated.\n",
            failed);
  for (const std::string* out : {&run, &help, &failed}) {
    EXPECT_EQ(std::string::npos, out->find('\x1b'));
  }
}

TEST(ScreensInAPipe, TerminationSignalsRemoveTheTemporaryFiles) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    TempDir dir;
    WriteFile(dir.File("Binkley.Log"), BigLog());
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (chdir(dir.path.c_str()) != 0) _exit(99);
      FILE* sink = freopen("/dev/null", "w", stdout);
      (void)sink;
      execl(TOLVEX_BIN, TOLVEX_BIN, static_cast<char*>(nullptr));
      _exit(98);
    }
    bool started = false;
    for (int i = 0; i < 400 && !started; ++i) {
      started = Exists(dir.File("TLVXCTmp.$$$"));  // made when the log pass begins
      if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(started) << sig;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      GTEST_SKIP() << "the run ended before signal " << sig << " arrived";
    }
    ASSERT_TRUE(WIFEXITED(status)) << sig;
    EXPECT_EQ(1, WEXITSTATUS(status)) << sig;
    EXPECT_FALSE(TemporaryFilesLeft(dir.path)) << sig;
  }
}

}  // namespace
