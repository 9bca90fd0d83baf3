// Faults a batch run must survive, each made for the real program in a
// fresh directory: a disk that fills while the record files or the report
// are written, inputs that cannot be read, a read-only report, interrupts,
// links, pipes and directories planted under the names the programs write,
// two runs at once, a failing sort program, a console that goes away.
// Whatever happens, the run ends (no crash, no hang), names the failure,
// ends with exit code 1 and leaves no temporary or partial file behind; the
// report and data file of an earlier run stay exactly as they were.
//
// A full disk for one file, and a run held at a known place, come from a
// small library preloaded into the program (tests/support/write_faults_shim.cc).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using tlvx::testing::ReadFile;
using tlvx::testing::TempDir;
using tlvx::testing::WriteFile;

// The temporary files, and the staging names the outputs are written under.
const std::vector<std::string> kTempFiles = {
    "TLVXMTmp.$$$",     "TLVXFTmp.$$$",     "TLVXCTmp.$$$",     "TLVXMDtl.$$$",
    "TLVXMTmp.$$S",     "TLVXFTmp.$$S",     "TLVXRpt.$$$",      "TLVXRpt.Txt.$$$",
    "TLVXRpt.Bbs.$$$",  "TLVXRpt.Dat.$$$",  "TLVXConn.Txt.$$$", "TLVXRpt1.Txt.$$$",
    "TLVXRpt2.Txt.$$$", "TLVXRpt3.Txt.$$$", "TLVXRpt4.Txt.$$$"};

// What an earlier run left, planted before a run that is to fail.
const std::string kEarlierReport = "the report of an earlier run\r\n";
const std::string kEarlierData =
    "1:1/1          , 1 , 1 , 0 , 10 , 20 , 5 , 0 , 0 , 0 , 0 , 1.5 \r\n";

constexpr uid_t kNobody = 65534;

// One call with a packet, a file and a cost; `node` makes each call another node.
std::string Session(int node) {
  const std::string address = "1:" + std::to_string(100 + node % 50) + "/" + std::to_string(node);
  return "* 14 Mar 10:00:05 BINK Processing node " + address +
         " -- Alpha BBS\r\n"
         "# 14 Mar 10:00:20 BINK Connect 14400/ARQ/V42BIS\r\n"
         "* 14 Mar 10:00:22 BINK Alpha BBS (" +
         address +
         ")\r\n"
         "+ 14 Mar 10:00:30 BINK CPS: 300 (12000 bytes)  Efficiency: 90%\r\n"
         "+ 14 Mar 10:01:10 BINK Sent-Z C:\\BINK\\OUTBOUND\\00640001.OUT\r\n"
         "+ 14 Mar 10:02:30 BINK CPS: 2000 (120000 bytes)  Efficiency: 95%\r\n"
         "+ 14 Mar 10:02:31 BINK Received-Z C:\\FILES\\NODELIST.ZIP\r\n"
         "* 14 Mar 10:02:40 BINK End of EMSI Session\r\n"
         "* 14 Mar 10:02:41 BINK Session with " +
         address + " Time: 00:02:36 Cost: $1.50\r\n";
}

std::string Log(int sessions) {
  std::string log = "+ 14 Mar 10:00:00 BINK begin, BinkleyTerm Ver. 2.60\r\n";
  for (int i = 1; i <= sessions; ++i) log += Session(i);
  return log + "+ 14 Mar 23:59:00 BINK end, BinkleyTerm Ver. 2.60\r\n";
}

// A log of three calls, and one of 6000 whose record files pass 64 KB
// many times over.
const std::string& SmallLog() {
  static const std::string log = Log(3);
  return log;
}
const std::string& LargeLog() {
  static const std::string log = Log(6000);
  return log;
}

bool PathPresent(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;  // a dangling link counts too
}

// The test's own directory holds the console output; the program runs in
// its "work" subdirectory, so that everything there is the program's doing.
struct Workplace {
  TempDir root;
  std::string work = root.File("work");
  std::string console = root.File("console.txt");

  Workplace() { mkdir(work.c_str(), 0755); }
  std::string File(const std::string& name) const { return work + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    WriteFile(File(name), bytes);
  }
  void Link(const std::string& name, const std::string& target) const {
    EXPECT_EQ(0, symlink(target.c_str(), File(name).c_str())) << name;
  }
  std::string Output() const { return ReadFile(console); }
  std::vector<std::string> TempFilesLeft() const {
    std::vector<std::string> left;
    for (const std::string& name : kTempFiles) {
      if (PathPresent(File(name))) left.push_back(name);
    }
    return left;
  }
};

struct Launch {
  rlim_t fileSizeLimit = RLIM_INFINITY;
  uid_t user = static_cast<uid_t>(-1);  // run under this user (needs root)
  int stdoutFd = -1;                    // instead of the console file
  std::vector<int> closedFds;           // standard descriptors closed at the start
  std::string program = TOLVEX_BIN;
  std::string fullFile;  // writes to files of this name fail (preloaded library)
  std::string holdFile;  // the first write to this file waits ...
  std::string holdMark;  // ... after making this file
};

// Starts the program in `w.work` with its own process group, standard
// input from /dev/null and every signal at its default action.
pid_t Start(const Workplace& w, const std::vector<std::string>& args, const Launch& how = {}) {
  std::vector<std::string> argvText = {how.program};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid != 0) return pid;
  setpgid(0, 0);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const int in = open("/dev/null", O_RDONLY);
  const int out = how.stdoutFd >= 0 ? how.stdoutFd
                                    : open(w.console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(120);
  for (const int fd : how.closedFds) close(fd);
  if (how.fileSizeLimit != RLIM_INFINITY) {
    const rlimit limit{how.fileSizeLimit, how.fileSizeLimit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(121);
  }
  if (how.user != static_cast<uid_t>(-1) && (setgid(how.user) != 0 || setuid(how.user) != 0))
    _exit(122);
  if (!how.fullFile.empty() || !how.holdFile.empty()) {
    setenv("LD_PRELOAD", WRITE_FAULTS_LIB, 1);
    // A sanitizer runtime wants to come first; the preloaded library is
    // built without one and harmless before it.
    const char* asan = getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS",
           (std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
    setenv("TLVX_TEST_FULL", how.fullFile.c_str(), 1);
    setenv("TLVX_TEST_HOLD", how.holdFile.c_str(), 1);
    setenv("TLVX_TEST_HOLD_MARK", how.holdMark.c_str(), 1);
  }
  if (chdir(w.work.c_str()) != 0) _exit(123);
  execv(argv[0], argv.data());
  _exit(124);
}

struct Ending {
  int exitCode = -1;  // -1: ended by a signal or did not end
  int signal = 0;
  bool hung = false;
};

// Waits up to two minutes; a program still running then has hung and is
// killed with its whole process group.
Ending Wait(pid_t pid) {
  Ending e;
  int status = 0;
  for (int i = 0; i < 1200; ++i) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status)) e.exitCode = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
      kill(-pid, SIGKILL);  // anything it started and left running
      return e;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  e.hung = true;
  kill(-pid, SIGKILL);
  waitpid(pid, &status, 0);
  return e;
}

Ending RunTolvex(const Workplace& w, const std::vector<std::string>& args, const Launch& how = {}) {
  return Wait(Start(w, args, how));
}

// Waits up to a minute for `ready`; false when it never came.
template <typename Ready>
bool WaitFor(Ready ready) {
  for (int i = 0; i < 600; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

std::string Describe(const Ending& e) {
  if (e.hung) return "hung";
  if (e.signal != 0) return std::string("killed by ") + strsignal(e.signal);
  return "exit code " + std::to_string(e.exitCode);
}

void ExpectFailureEnding(const Workplace& w, const Ending& e, const std::string& message) {
  EXPECT_EQ(1, e.exitCode) << Describe(e) << "\n" << w.Output();
  EXPECT_NE(std::string::npos, w.Output().find(message)) << message << "\n" << w.Output();
  for (const std::string& name : w.TempFilesLeft()) ADD_FAILURE() << name << " left behind";
}

// The user a root test runs the program as, so that permissions count;
// false when that user could not run the program from where it lies.
bool NobodyCanRunTheProgram() {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(1);
    _exit(access(TOLVEX_BIN, X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---------------------------------------------------------------- a full disk

struct DiskCase {
  const char* what;
  std::string fullFile;  // writes to it fail (its staging name for an output); empty for none
  std::vector<std::string> args;
  rlim_t fileSizeLimit;  // a disk with this little room left for each file
  bool largeLog;
};

TEST(FaultsDiskFull, EveryTemporaryFileRemovedAndTheEarlierReportKept) {
  const rlim_t none = RLIM_INFINITY;
  const DiskCase cases[] = {
      {"report", "TLVXRpt.Txt", {"-ktf", "-d"}, none, false},
      {"BBS report", "TLVXRpt.Bbs", {"-bbs", "-d"}, none, false},
      // Without -KTF the built-in sort keeps them in memory; an external sort
      // needs the file.
      {"message records, external sort", "TLVXMTmp.$$$", {"sp=sort", "-d"}, none, false},
      {"message records, -KTF", "TLVXMTmp.$$$", {"-ktf", "-d"}, none, false},
      {"file records", "TLVXFTmp.$$$", {"-ktf", "-d"}, none, false},
      {"cost records", "TLVXCTmp.$$$", {"-d"}, none, false},
      {"detail records", "TLVXMDtl.$$$", {"-md", "-ktf", "-d"}, none, false},
      {"sorted message records", "TLVXMTmp.$$S", {"-ktf", "-d"}, none, false},
      {"sorted file records", "TLVXFTmp.$$S", {"-ktf", "-d"}, none, false},
      {"Part I rows", "TLVXRpt.$$$", {"-ktf", "-d"}, none, false},
      {"data file", "TLVXRpt.Dat", {"-d"}, none, false},
      // The JSON and HTML outputs are finished after the report: the report
      // and the data file are put in place only with them.
      {"JSON", "run.json.", {"-d", "--json=run.json", "--html=run.html"}, none, false},
      {"HTML", "run.html.", {"-d", "--json=run.json", "--html=run.html"}, none, false},
      {"little room: the report stops part way", "", {"-d"}, 2048, false},
      {"little room: the report stops part way, -KTF", "", {"-ktf", "-md", "-d"}, 2048, false},
      {"little room: the record files fill during the log pass", "", {"-d"}, 64 * 1024, true},
  };
  for (const DiskCase& c : cases) {
    SCOPED_TRACE(c.what);
    Workplace w;
    w.Write("Binkley.Log", c.largeLog ? LargeLog() : SmallLog());
    const std::string report = c.fullFile == "TLVXRpt.Bbs" ? "TLVXRpt.Bbs" : "TLVXRpt.Txt";
    w.Write(report, kEarlierReport);
    w.Write("TLVXRpt.Dat", kEarlierData);
    Launch how;
    how.fileSizeLimit = c.fileSizeLimit;
    how.fullFile = c.fullFile;

    const Ending e = RunTolvex(w, c.args, how);
    ExpectFailureEnding(w, e, "Disk is full");
    // Whenever the disk fills, the earlier report and data file stay.
    EXPECT_EQ(kEarlierReport, ReadFile(w.File(report)));
    EXPECT_EQ(kEarlierData, ReadFile(w.File("TLVXRpt.Dat")));
    for (const auto& entry : std::filesystem::directory_iterator(w.work)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name.rfind("run.", 0) != 0) << name << " left behind";
    }
  }
}

// A real file system that fills up: a small tmpfs mounted over the work
// directory in a mount namespace of its own, so that it goes away with the
// run whatever happens.  The namespace's shell reports what the run left.
TEST(FaultsDiskFull, SmallFileSystemFillsDuringTheLogPass) {
  Workplace w;
  const std::string log = w.root.File("big.log");
  WriteFile(log, LargeLog());
  // Room for the log and 64 KB more, in whole pages.
  const size_t room = (LargeLog().size() + 4095) / 4096 * 4096 + 64 * 1024;
  const std::string script =
      "mount -t tmpfs -o size=" + std::to_string(room) +
      " tmpfs \"$1\" 2>/dev/null || exit 99\n"
      "cp \"$2\" \"$1/Binkley.Log\" && printf \"old report\\r\\n\" > \"$1/TLVXRpt.Txt\" || exit "
      "98\n"
      "cd \"$1\" && \"$3\" </dev/null >\"$4\" 2>&1\n"
      "echo $? > \"$5/status\"; ls -A > \"$5/left\"; cp TLVXRpt.Txt \"$5/report\"; exit 0\n";
  const std::string command = "unshare -m sh -c '" + script + "' sh '" + w.work + "' '" + log +
                              "' '" + TOLVEX_BIN + "' '" + w.console + "' '" + w.root.path +
                              "' 2>/dev/null";
  const int status = std::system(command.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 99 || WEXITSTATUS(status) == 1) {
    GTEST_SKIP() << "no private mount namespace with a tmpfs here (needs unshare and mount rights)";
  }
  ASSERT_EQ(0, WEXITSTATUS(status)) << "setting up the small file system failed";
  EXPECT_EQ("1\n", ReadFile(w.root.File("status"))) << w.Output();
  EXPECT_NE(std::string::npos, w.Output().find("Disk is full")) << w.Output();
  EXPECT_EQ("Binkley.Log\nTLVXRpt.Lck\nTLVXRpt.Txt\n", ReadFile(w.root.File("left")));
  EXPECT_EQ("old report\r\n", ReadFile(w.root.File("report")));
}

// ---------------------------------------------------------------- inputs that cannot be read

struct InputCase {
  const char* what;
  std::vector<std::string> args;
  std::string makeDirectory;  // a directory under this name
  std::string makeFifo;       // a named pipe under this name
  int exitCode;
  std::string message;  // shown when the run fails
};

TEST(FaultsUnreadableInput, EndWithoutHangingAndLeaveNothing) {
  const InputCase cases[] = {
      {"language file is a directory", {"lng=lang.lng"}, "lang.lng", "", 1, "Access denied"},
      {"second log is a directory",
       {"log=binkley.log,second.log"},
       "second.log",
       "",
       1,
       "Access denied"},
      // A named pipe is no file: refused, never waited on.  (A log that is
      // a pipe is read as a stream: tests/e2e/log_streams_test.cc.)
      {"response file is a pipe", {"@resp.rsp"}, "", "resp.rsp", 1, "Unable to read response file"},
      {"language file is a pipe", {"lng=lang.lng"}, "", "lang.lng", 1, "not a regular file"},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.what);
    Workplace w;
    w.Write("Binkley.Log", SmallLog());
    if (!c.makeDirectory.empty()) mkdir(w.File(c.makeDirectory).c_str(), 0755);
    if (!c.makeFifo.empty()) {
      ASSERT_EQ(0, mkfifo(w.File(c.makeFifo).c_str(), 0644));
    }
    const Ending e = RunTolvex(w, c.args);
    if (c.exitCode == 0) {
      EXPECT_EQ(0, e.exitCode) << Describe(e) << "\n" << w.Output();
      for (const std::string& name : w.TempFilesLeft()) ADD_FAILURE() << name << " left behind";
    } else {
      ExpectFailureEnding(w, e, c.message);
      // The run failed before the report phase.
      EXPECT_FALSE(PathPresent(w.File("TLVXRpt.Txt")));
    }
  }
}

TEST(FaultsUnreadableInput, NoPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file; no permission failure to see";
  const InputCase cases[] = {
      {"second log", {"log=binkley.log,second.log"}, "", "", 1, "Access denied"},
      {"language file", {"lng=lang.lng"}, "", "", 1, "Access denied"},
      {"response file", {"@resp.rsp"}, "", "", 1, "Unable to read response file"},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.what);
    Workplace w;
    w.Write("Binkley.Log", SmallLog());
    for (const char* name : {"second.log", "lang.lng", "resp.rsp"}) {
      w.Write(name, "-d\r\n");
      chmod(w.File(name).c_str(), 0);
    }
    ExpectFailureEnding(w, RunTolvex(w, c.args), c.message);
  }
}

// ---------------------------------------------------------------- a read-only report

TEST(FaultsReadOnlyReport, AccessDeniedAndTheOldFileKept) {
  Launch how;
  if (geteuid() == 0) {
    // Root writes to read-only files; the program runs as nobody instead.
    if (!NobodyCanRunTheProgram())
      GTEST_SKIP() << "running as root and user nobody cannot run " TOLVEX_BIN;
    how.user = kNobody;
  }
  struct ReadOnlyCase {
    const char* what;
    std::string file;
    std::vector<std::string> args;
  };
  const ReadOnlyCase cases[] = {
      {"report", "TLVXRpt.Txt", {}},
      {"report, -KTF", "TLVXRpt.Txt", {"-ktf"}},
      {"BBS report", "TLVXRpt.Bbs", {"-bbs"}},
      {"data file", "TLVXRpt.Dat", {"-d"}},
  };
  for (const ReadOnlyCase& c : cases) {
    SCOPED_TRACE(c.what);
    Workplace w;
    w.Write("Binkley.Log", SmallLog());
    w.Write(c.file, "kept as it was\r\n");
    chmod(w.File(c.file).c_str(), 0444);
    if (how.user != static_cast<uid_t>(-1)) {
      chmod(w.root.path.c_str(), 0755);
      chmod(w.work.c_str(), 0777);  // nobody makes the temporary files there
    }
    ExpectFailureEnding(w, RunTolvex(w, c.args, how), "Access denied");
    EXPECT_EQ("kept as it was\r\n", ReadFile(w.File(c.file)));
  }
}

// ---------------------------------------------------------------- interrupts

// A sort program that says where it is and then waits for the test: its
// process id (the leader of its own process group) goes into sort.pid.
const char* const kHeldSort = "#!/bin/sh\necho $$ > ../sort.pid\nexec sleep 60\n";
// One that ignores SIGTERM, as its sleep does after it.
const char* const kDeafSort = "#!/bin/sh\ntrap '' TERM\necho $$ > ../sort.pid\nexec sleep 600\n";

bool ProcessGone(pid_t pid) {
  if (kill(pid, 0) != 0) return true;
  // A zombie no parent has reaped yet has ended too.
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

pid_t SortPid(const Workplace& w) { return std::atoi(ReadFile(w.root.File("sort.pid")).c_str()); }

struct InterruptCase {
  const char* what;
  int signal;
  bool duringSort;  // else held in the log pass
  std::vector<std::string> args;
};

TEST(FaultsInterrupt, TemporaryFilesRemovedAndTheEarlierReportKept) {
  const InterruptCase cases[] = {
      {"SIGINT in the log pass", SIGINT, false, {"-d"}},
      {"SIGTERM in the log pass, -KTF", SIGTERM, false, {"-ktf", "-d"}},
      {"SIGHUP in the log pass", SIGHUP, false, {"-md", "-d"}},
      {"SIGINT in the external sort", SIGINT, true, {"sp=./HELD.SH", "-d"}},
      {"SIGTERM in the external sort, -KTF", SIGTERM, true, {"sp=./HELD.SH", "-ktf", "-d"}},
      {"SIGHUP in the external sort, BBS report", SIGHUP, true, {"sp=./HELD.SH", "-bbs"}},
      // Followed by SIGKILL after a short grace: it must not outlive the run.
      {"SIGTERM in a sort program that ignores it", SIGTERM, true, {"sp=./DEAF.SH", "-d"}},
  };
  for (const InterruptCase& c : cases) {
    SCOPED_TRACE(c.what);
    Workplace w;
    const bool bbs = c.args.back() == "-bbs";
    const std::string report = bbs ? "TLVXRpt.Bbs" : "TLVXRpt.Txt";
    w.Write(report, kEarlierReport);
    w.Write("TLVXRpt.Dat", kEarlierData);
    Launch how;
    if (c.duringSort) {
      // The report has been begun when the sorts run.
      w.Write("Binkley.Log", SmallLog());
      w.Write("HELD.SH", kHeldSort);
      chmod(w.File("HELD.SH").c_str(), 0755);
      w.Write("DEAF.SH", kDeafSort);
      chmod(w.File("DEAF.SH").c_str(), 0755);
    } else {
      // Held in the first write of the cost rows, half way through the
      // pass (the message and file records reach a file only with -KTF).
      w.Write("Binkley.Log", LargeLog());
      how.holdFile = "TLVXCTmp.$$$";
      how.holdMark = w.root.File("held");
    }
    const pid_t pid = Start(w, c.args, how);
    const bool ready = WaitFor([&] {
      return PathPresent(w.root.File(c.duringSort ? "sort.pid" : "held")) &&
             (!c.duringSort || SortPid(w) > 0);
    });
    EXPECT_TRUE(ready) << w.Output();
    if (c.duringSort) {
      EXPECT_TRUE(PathPresent(w.File(report + ".$$$")));
    }
    kill(pid, c.signal);
    const Ending e = Wait(pid);
    EXPECT_EQ(1, e.exitCode) << Describe(e) << "\n" << w.Output();
    // Standard error, not a terminal here, says why the run ended.
    const std::string signalName = c.signal == SIGINT    ? "SIGINT"
                                   : c.signal == SIGTERM ? "SIGTERM"
                                                         : "SIGHUP";
    EXPECT_NE(std::string::npos, w.Output().find("tolvex: ended by " + signalName + ";"))
        << w.Output();
    for (const std::string& name : w.TempFilesLeft()) ADD_FAILURE() << name << " left behind";
    EXPECT_EQ(kEarlierReport, ReadFile(w.File(report)));
    EXPECT_EQ(kEarlierData, ReadFile(w.File("TLVXRpt.Dat")));
    if (c.duringSort) {
      // The sort program's process group was ended with the run.
      const pid_t sort = SortPid(w);
      EXPECT_TRUE(WaitFor([&] { return ProcessGone(sort); }))
          << "sort program " << sort << " still runs";
      kill(-sort, SIGKILL);
    }
  }
}

// SIGKILL leaves no chance to clean up: the earlier report and data file
// stay all the same, and the next run clears what the killed one left.
TEST(FaultsInterrupt, KilledRunKeepsTheEarlierReport) {
  Workplace w;
  w.Write("Binkley.Log", SmallLog());
  w.Write("HELD.SH", kHeldSort);
  chmod(w.File("HELD.SH").c_str(), 0755);
  w.Write("TLVXRpt.Txt", kEarlierReport);
  w.Write("TLVXRpt.Dat", kEarlierData);
  const pid_t pid = Start(w, {"sp=./HELD.SH", "-d"});
  EXPECT_TRUE(WaitFor([&] { return SortPid(w) > 0; })) << w.Output();
  kill(pid, SIGKILL);
  const Ending e = Wait(pid);
  EXPECT_EQ(SIGKILL, e.signal) << Describe(e);
  kill(-SortPid(w), SIGKILL);
  EXPECT_EQ(kEarlierReport, ReadFile(w.File("TLVXRpt.Txt")));
  EXPECT_EQ(kEarlierData, ReadFile(w.File("TLVXRpt.Dat")));

  const Ending next = RunTolvex(w, {"-d"});
  EXPECT_EQ(0, next.exitCode) << Describe(next) << "\n" << w.Output();
  for (const std::string& name : w.TempFilesLeft()) ADD_FAILURE() << name << " left behind";
  EXPECT_NE(std::string::npos, ReadFile(w.File("TLVXRpt.Txt")).find("PART  IV - SUMMARY"));
  EXPECT_NE(kEarlierData, ReadFile(w.File("TLVXRpt.Dat")));
}

// ---------------------------------------------------------------- planted names

enum class Program { kAnalyser, kConnect, kSplit };
enum class Plant { kLink, kFifo, kDirectory };

struct PlantedName {
  std::string name;
  Program program;
  std::vector<std::string> args;
};

const char* PlantText(Plant p) {
  return p == Plant::kLink   ? "a link to another file"
         : p == Plant::kFifo ? "a named pipe"
                             : "a directory";
}

// Another user who may write the directory plants a link to a file of the
// user who runs the programs, a pipe, or a directory under a name the run
// writes.  The link is replaced, never written through; the pipe is
// replaced, never waited on; a directory is not removed and fails the run
// with "Access denied", leaving the earlier outputs as they were.
TEST(FaultsPlanted, LinkPipeOrDirectoryUnderEveryNameWritten) {
  const std::vector<std::string> analyserArgs = {"-d", "-md"};
  const std::vector<PlantedName> names = {
      // Without -KTF only an external sort makes the message files and the
      // sorted file records: the built-in one keeps the records in memory.
      {"TLVXMTmp.$$$", Program::kAnalyser, {"-d", "-md", "sp=sort"}},
      {"TLVXFTmp.$$$", Program::kAnalyser, analyserArgs},
      {"TLVXCTmp.$$$", Program::kAnalyser, analyserArgs},
      {"TLVXMDtl.$$$", Program::kAnalyser, analyserArgs},
      {"TLVXMTmp.$$S", Program::kAnalyser, {"-d", "-md", "sp=sort"}},
      {"TLVXFTmp.$$S", Program::kAnalyser, {"-d", "-md", "sp=sort"}},
      {"TLVXRpt.$$$", Program::kAnalyser, analyserArgs},
      {"TLVXMTmp.$$S", Program::kAnalyser, {"-d", "sp=sort"}},
      {"TLVXFTmp.$$S", Program::kAnalyser, {"-d", "sp=sort"}},
      {"TLVXRpt.Txt", Program::kAnalyser, analyserArgs},
      {"TLVXRpt.Txt.$$$", Program::kAnalyser, analyserArgs},
      {"TLVXRpt.Dat", Program::kAnalyser, analyserArgs},
      {"TLVXRpt.Dat.$$$", Program::kAnalyser, analyserArgs},
      {"TLVXRpt.Bbs", Program::kAnalyser, {"-bbs"}},
      {"TLVXRpt.Bbs.$$$", Program::kAnalyser, {"-bbs"}},
      {"TLVXRpt.Lck", Program::kAnalyser, analyserArgs},
      {"TLVXConn.Txt", Program::kConnect, {}},
      {"TLVXConn.Txt.$$$", Program::kConnect, {}},
      {"TLVXRpt.Lck", Program::kConnect, {}},
      {"TLVXRpt1.Txt", Program::kSplit, {}},
      {"TLVXRpt4.Txt", Program::kSplit, {}},
      {"TLVXRpt2.Txt.$$$", Program::kSplit, {}},
      {"TLVXRpt.Lck", Program::kSplit, {}},
  };
  const std::string victimBytes = "a file of the user who runs the programs\n";
  for (const PlantedName& n : names) {
    for (const Plant plant : {Plant::kLink, Plant::kFifo, Plant::kDirectory}) {
      SCOPED_TRACE(n.name + " is " + PlantText(plant) + ", args " + std::to_string(n.args.size()));
      Workplace w;
      w.Write("Binkley.Log", SmallLog());
      Launch how;
      std::vector<std::string>
          earlier;  // outputs of an earlier run that must stay when the run fails
      if (n.program == Program::kAnalyser) {
        earlier = {n.args[0] == "-bbs" ? "TLVXRpt.Bbs" : "TLVXRpt.Txt", "TLVXRpt.Dat"};
      } else {
        // The companions read what a run of the analyser left.
        ASSERT_EQ(0, RunTolvex(w, {"-d"}).exitCode) << w.Output();
        if (n.program == Program::kConnect) {
          how.program = TLVXCONN_BIN;
          earlier = {"TLVXConn.Txt"};
        } else {
          how.program = TLVXRPTS_BIN;
          earlier = {"TLVXRpt1.Txt", "TLVXRpt2.Txt", "TLVXRpt3.Txt", "TLVXRpt4.Txt"};
        }
      }
      for (const std::string& name : earlier) {
        if (name != n.name) w.Write(name, "earlier " + name + "\r\n");
      }
      const std::string victim = w.root.File("victim.txt");
      WriteFile(victim, victimBytes);
      const std::string planted = w.File(n.name);
      unlink(planted.c_str());
      if (plant == Plant::kLink) {
        w.Link(n.name, victim);
      } else if (plant == Plant::kFifo) {
        ASSERT_EQ(0, mkfifo(planted.c_str(), 0666));
      } else {
        ASSERT_EQ(0, mkdir(planted.c_str(), 0755));
      }

      const Ending e = RunTolvex(w, n.args, how);
      EXPECT_FALSE(e.hung);
      EXPECT_EQ(victimBytes, ReadFile(victim));
      struct stat st {};
      const bool present = lstat(planted.c_str(), &st) == 0;
      if (plant == Plant::kDirectory) {
        EXPECT_EQ(1, e.exitCode) << Describe(e) << "\n" << w.Output();
        EXPECT_TRUE(present && S_ISDIR(st.st_mode)) << "the directory was removed";
        const std::string message = n.program == Program::kAnalyser  ? "Access denied"
                                    : n.program == Program::kConnect ? "Program Failed!"
                                                                     : "Program bombed!";
        EXPECT_NE(std::string::npos, w.Output().find(message)) << w.Output();
        for (const std::string& name : earlier) {
          if (name != n.name) {
            EXPECT_EQ("earlier " + name + "\r\n", ReadFile(w.File(name))) << name;
          }
        }
      } else {
        EXPECT_EQ(0, e.exitCode) << Describe(e) << "\n" << w.Output();
        // An output (and the lock file) is a plain file now; a temporary name is gone.
        EXPECT_TRUE(!present || S_ISREG(st.st_mode)) << "still a link or a pipe";
      }
      for (const std::string& name : w.TempFilesLeft()) {
        if (name != n.name) ADD_FAILURE() << name << " left behind";
      }
      if (plant != Plant::kDirectory) {
        for (const std::string& name : kTempFiles) {
          if (name == n.name) {
            EXPECT_FALSE(present) << name << " left behind";
          }
        }
      }
    }
  }
}

// What a program reads from the directory (the companions' inputs, the
// report -LL lists) or is given by name besides the logs (a response file,
// a language file) is read only when it is a regular file with one name,
// of the user who runs the program or of root.  Another user who may write
// the directory plants a link or a second name of a file only the runner
// may read, a pipe, a directory, or a file of their own: each is refused
// with a line saying why and exit code 1, nothing of it reaches an output
// or the console, no run hangs, and the earlier outputs stay.
TEST(FaultsPlanted, EveryKindRefusedUnderEveryNameRead) {
  enum class Kind { kLink, kHardLink, kFifo, kDirectory, kOtherUsers };
  struct ReadName {
    std::string name;
    Program program;
    std::vector<std::string> args;
    std::vector<std::string> earlier;  // outputs that must stay as they were
  };
  const std::vector<ReadName> names = {
      {"TLVXRpt.Txt", Program::kConnect, {}, {"TLVXConn.Txt"}},
      {"TLVXRpt.Dat", Program::kConnect, {}, {"TLVXConn.Txt"}},
      {"TLVXRpt.Txt", Program::kSplit, {}, {"TLVXRpt1.Txt", "TLVXRpt4.Txt"}},
      {"TLVXRpt.Txt", Program::kAnalyser, {"-ll"}, {}},
      {"resp.rsp", Program::kAnalyser, {"@resp.rsp"}, {"TLVXRpt.Txt", "TLVXRpt.Dat"}},
      {"lang.lng", Program::kAnalyser, {"-d", "lng=lang.lng"}, {"TLVXRpt.Txt", "TLVXRpt.Dat"}},
  };
  const Kind kinds[] = {Kind::kLink, Kind::kHardLink, Kind::kFifo, Kind::kDirectory,
                        Kind::kOtherUsers};
  const char* kindText[] = {"a link", "a hard link", "a named pipe", "a directory",
                            "another user's file"};
  for (const ReadName& n : names) {
    for (const Kind kind : kinds) {
      SCOPED_TRACE(n.name + " (" + std::to_string(n.args.size()) + " args) is " +
                   kindText[static_cast<int>(kind)]);
      if (kind == Kind::kOtherUsers && geteuid() != 0) continue;  // chown needs root
      Workplace w;
      w.Write("Binkley.Log", SmallLog());
      ASSERT_EQ(0, RunTolvex(w, {"-d"}).exitCode) << w.Output();
      // What the planted entry would give: valid input with a mark in it.
      const std::string real = ReadFile(w.File(n.name));
      std::string secret;
      if (n.name == "TLVXRpt.Txt") secret = "SECRET\r\n" + real;
      if (n.name == "TLVXRpt.Dat") secret = "SECRET         " + real.substr(real.find(','));
      if (n.name == "resp.rsp") secret = "-d LOG=SECRET.LOG\r\n";
      if (n.name == "lang.lng") secret = "RPTTI SECRET\r\n";
      Launch how;
      if (n.program == Program::kConnect) how.program = TLVXCONN_BIN;
      if (n.program == Program::kSplit) how.program = TLVXRPTS_BIN;
      std::vector<std::string> earlier = n.earlier;
      for (const std::string& name : earlier) w.Write(name, "earlier " + name + "\r\n");
      const std::string hidden = w.root.File("hidden.txt");  // the runner's own
      WriteFile(hidden, secret);
      chmod(hidden.c_str(), 0600);
      const std::string planted = w.File(n.name);
      unlink(planted.c_str());
      switch (kind) {
        case Kind::kLink:
          w.Link(n.name, hidden);
          break;
        case Kind::kHardLink:
          ASSERT_EQ(0, link(hidden.c_str(), planted.c_str()));
          break;
        case Kind::kFifo:
          ASSERT_EQ(0, mkfifo(planted.c_str(), 0666));
          break;
        case Kind::kDirectory:
          ASSERT_EQ(0, mkdir(planted.c_str(), 0755));
          break;
        case Kind::kOtherUsers:
          WriteFile(planted, secret);
          ASSERT_EQ(0, chown(planted.c_str(), kNobody, kNobody));
          break;
      }

      const Ending e = RunTolvex(w, n.args, how);
      EXPECT_EQ(1, e.exitCode) << Describe(e) << "\n" << w.Output();
      const bool said =
          w.Output().find(": not read: ") != std::string::npos ||
          (kind == Kind::kDirectory && w.Output().find("Access denied") != std::string::npos);
      EXPECT_TRUE(said) << w.Output();
      EXPECT_EQ(std::string::npos, w.Output().find("SECRET")) << w.Output();
      for (const auto& entry : std::filesystem::directory_iterator(w.work)) {
        if (entry.path().string() == planted || !entry.is_regular_file()) continue;
        EXPECT_EQ(std::string::npos, ReadFile(entry.path()).find("SECRET")) << entry.path();
      }
      for (const std::string& name : earlier) {
        EXPECT_EQ("earlier " + name + "\r\n", ReadFile(w.File(name))) << name;
      }
      for (const std::string& name : w.TempFilesLeft()) ADD_FAILURE() << name << " left behind";
    }
  }
}

// A file named with --json may be a device or a pipe that is written as it
// is, also through a link of the user's own; a link that another user
// planted there is neither followed nor renamed over: the run fails.
TEST(FaultsPlanted, LinkUnderANamedOutputFollowedOnlyWhenOurs) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user needs root to make";
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full on this system";
  for (const bool ours : {true, false}) {
    SCOPED_TRACE(ours ? "the user's own link" : "another user's link");
    Workplace w;
    w.Write("Binkley.Log", SmallLog());
    w.Link("run.json", "/dev/full");
    if (!ours) {
      ASSERT_EQ(0, lchown(w.File("run.json").c_str(), kNobody, kNobody));
    }
    const Ending e = RunTolvex(w, {"--json=run.json"});
    struct stat st {};
    ASSERT_EQ(0, lstat(w.File("run.json").c_str(), &st));
    if (ours) {
      // Written through the link into the full device: the run says so.
      ExpectFailureEnding(w, e, "Disk is full");
      EXPECT_TRUE(S_ISLNK(st.st_mode));
    } else {
      ExpectFailureEnding(w, e, "not replaced: a link another user made");
      EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
  }
}

// ---------------------------------------------------------------- races

// Another user swaps the name given to --json between a pipe and a link to
// a file of the runner's as fast as they can while root's runs write it.
// No run writes through the link or into that user's pipe, and none hangs.
TEST(FaultsRaced, NamedOutputSwappedBetweenPipeAndLink) {
  if (geteuid() != 0) GTEST_SKIP() << "another user's link and pipe need root to make";
  Workplace w;
  w.Write("Binkley.Log", SmallLog());
  const std::string victim = w.root.File("victim.txt");
  const std::string victimBytes = "root's own file\n";
  WriteFile(victim, victimBytes);
  const std::string name = w.File("run.json");
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    const std::string fifo = w.File(".fifo"), link = w.File(".link");
    for (int i = 0; !stop; ++i) {
      const std::string& made = i % 2 == 0 ? fifo : link;
      unlink(made.c_str());
      const bool ok =
          i % 2 == 0 ? mkfifo(made.c_str(), 0666) == 0 : symlink(victim.c_str(), made.c_str()) == 0;
      if (ok && lchown(made.c_str(), kNobody, kNobody) == 0) rename(made.c_str(), name.c_str());
    }
  });
  for (int i = 0; i < 30; ++i) {
    const Ending e = RunTolvex(w, {"--json=run.json"});
    EXPECT_TRUE(e.exitCode == 0 || e.exitCode == 1) << Describe(e) << "\n" << w.Output();
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(victimBytes, ReadFile(victim));
}

// Whoever may write the directories renames a forged file over every
// staging name they see while runs write the report, the data file and the
// JSON document.  A run that ends well has put only its own files in place.
TEST(FaultsRaced, StagedFilesReplacedBeforeTheirRename) {
  Workplace w;
  w.Write("Binkley.Log", LargeLog());
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    const std::string forged = w.root.File("forged");
    while (!stop) {
      std::error_code err;
      for (const auto& entry : std::filesystem::directory_iterator(w.work, err)) {
        const std::string n = entry.path().filename().string();
        if (n.rfind("run.json.", 0) != 0 && n != "TLVXRpt.Txt.$$$" && n != "TLVXRpt.Dat.$$$") {
          continue;
        }
        WriteFile(forged, "FORGED\r\n");
        rename(forged.c_str(), entry.path().c_str());
      }
    }
  });
  for (int i = 0; i < 20; ++i) {
    const Ending e = RunTolvex(w, {"-d", "--json=run.json"});
    ASSERT_TRUE(e.exitCode == 0 || e.exitCode == 1) << Describe(e) << "\n" << w.Output();
    // A run that failed said so (a staged file replaced, or a name taken
    // while it was made new); what it left in place is no concern here.
    if (e.exitCode == 1) continue;
    for (const char* output : {"TLVXRpt.Txt", "TLVXRpt.Dat", "run.json"}) {
      EXPECT_EQ(std::string::npos, ReadFile(w.File(output)).find("FORGED")) << output;
    }
  }
  stop = true;
  swapper.join();
}

// ---------------------------------------------------------------- two runs at once

// The first run is held in its external sort; meanwhile a second run of the
// analyser and runs of both companions in the same directory end at once
// with exit code 1 and a message naming the directory, touching nothing.
// Released, the first run completes with the report a run alone makes.
TEST(FaultsConcurrent, SecondRunEndsAtOnceAndTheFirstCompletes) {
  Workplace alone;
  alone.Write("Binkley.Log", SmallLog());
  ASSERT_EQ(0, RunTolvex(alone, {"-d", "sp=sort"}).exitCode) << alone.Output();

  Workplace w;
  w.Write("Binkley.Log", SmallLog());
  w.Write("TLVXRpt.Txt", kEarlierReport);
  w.Write("TLVXRpt.Dat", kEarlierData);
  const std::string gate = w.root.File("gate.fifo");
  ASSERT_EQ(0, mkfifo(gate.c_str(), 0644));
  // The first time (the message records) waits for the test to open its end
  // of the pipe; then sorts.
  w.Write("GATED.SH",
          "#!/bin/sh\nif [ ! -e ../gate.open ]; then\n  echo $$ > ../sort.pid\n  read go < "
          "../gate.fifo\n"
          "  : > ../gate.open\nfi\nexec sort\n");
  chmod(w.File("GATED.SH").c_str(), 0755);
  const pid_t first = Start(w, {"-d", "sp=./GATED.SH"});
  ASSERT_TRUE(WaitFor([&] { return SortPid(w) > 0; })) << w.Output();

  struct Second {
    const char* what;
    std::string program;
    std::vector<std::string> args;
    std::string message;
  };
  const Second seconds[] = {
      {"a second report run", TOLVEX_BIN, {"-d"}, "Locking conflict"},
      {"a second report run with its own sort",
       TOLVEX_BIN,
       {"-bbs", "sp=sort"},
       "Locking conflict"},
      {"tlvxconn", TLVXCONN_BIN, {}, "Program Failed!"},
      {"tlvxrpts", TLVXRPTS_BIN, {}, "Program bombed!"},
  };
  for (const Second& second : seconds) {
    SCOPED_TRACE(second.what);
    const std::string before = ReadFile(w.File("TLVXRpt.Txt.$$$"));
    Launch how;
    how.program = second.program;
    const std::string output = w.root.File("second.txt");
    how.stdoutFd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const Ending e = RunTolvex(w, second.args, how);
    close(how.stdoutFd);
    const std::string shown = ReadFile(output);
    EXPECT_EQ(1, e.exitCode) << Describe(e) << "\n" << shown;
    EXPECT_NE(std::string::npos, shown.find(second.message)) << shown;
    EXPECT_NE(std::string::npos, shown.find("Another run is at work in " + w.work)) << shown;
    // The first run's files are as it left them.
    for (const char* name :
         {"TLVXMTmp.$$$", "TLVXFTmp.$$$", "TLVXCTmp.$$$", "TLVXRpt.Txt.$$$", "TLVXMTmp.$$S"}) {
      EXPECT_TRUE(PathPresent(w.File(name))) << name << " was removed";
    }
    EXPECT_EQ(before, ReadFile(w.File("TLVXRpt.Txt.$$$")));
    EXPECT_FALSE(PathPresent(w.File("TLVXRpt.Bbs.$$$")));
    EXPECT_FALSE(PathPresent(w.File("TLVXConn.Txt.$$$")));
    EXPECT_FALSE(PathPresent(w.File("TLVXRpt1.Txt.$$$")));
    EXPECT_EQ(kEarlierReport, ReadFile(w.File("TLVXRpt.Txt")));
  }

  const int release = open(gate.c_str(), O_WRONLY);
  ASSERT_GE(release, 0);
  ASSERT_EQ(3, write(release, "go\n", 3));
  close(release);
  const Ending e = Wait(first);
  EXPECT_EQ(0, e.exitCode) << Describe(e) << "\n" << w.Output();
  for (const std::string& name : w.TempFilesLeft()) ADD_FAILURE() << name << " left behind";
  EXPECT_TRUE(ReadFile(alone.File("TLVXRpt.Txt")) == ReadFile(w.File("TLVXRpt.Txt")));
  EXPECT_TRUE(ReadFile(alone.File("TLVXRpt.Dat")) == ReadFile(w.File("TLVXRpt.Dat")));
}

// ---------------------------------------------------------------- a failing sort program

// A sort program that fails part way has left a sorted file that cannot be
// trusted: the run fails, names the program and how it ended, and the
// earlier report stays.  Only the shell's "not found" (127) falls back to
// SORT.
TEST(FaultsExternalSort, FailingSortProgramFailsTheRun) {
  struct SortCase {
    const char* what;
    std::string script;
    int exitCode;
    std::string message;
  };
  const SortCase cases[] = {
      {"exits 3 after part of its output", "head -c 100; exit 3", 1,
       "Sort program ./FAILING.SH ended with exit status 3."},
      {"killed by a signal after part of its output", "head -c 100; kill -KILL $$", 1,
       "Sort program ./FAILING.SH was ended by signal 9"},
      {"cannot be executed", "exit 126", 1,
       "Sort program ./FAILING.SH ended with exit status 126."},
      {"not found: sorted again with SORT", "exit 127", 0, ""},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.what);
    Workplace w;
    w.Write("Binkley.Log", LargeLog());
    w.Write("TLVXRpt.Txt", kEarlierReport);
    w.Write("TLVXRpt.Dat", kEarlierData);
    w.Write("FAILING.SH", "#!/bin/sh\n" + c.script + "\n");
    chmod(w.File("FAILING.SH").c_str(), 0755);
    const Ending e = RunTolvex(w, {"-d", "sp=./FAILING.SH"});
    if (c.exitCode == 0) {
      EXPECT_EQ(0, e.exitCode) << Describe(e) << "\n" << w.Output();
      EXPECT_NE(std::string::npos, ReadFile(w.File("TLVXRpt.Txt")).find("PART  IV - SUMMARY"));
      for (const std::string& name : w.TempFilesLeft()) ADD_FAILURE() << name << " left behind";
      continue;
    }
    ExpectFailureEnding(w, e, c.message);
    EXPECT_EQ(kEarlierReport, ReadFile(w.File("TLVXRpt.Txt")));
    EXPECT_EQ(kEarlierData, ReadFile(w.File("TLVXRpt.Dat")));
  }
}

// ---------------------------------------------------------------- the console goes away

// Lines that never reach standard output make the exit code 1, but the run
// goes on: the report, its product, is still made.
TEST(FaultsConsole, ClosedOutputPipeDoesNotStopTheRun) {
  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  close(ends[0]);  // nobody will read what the program shows
  Workplace w;
  w.Write("Binkley.Log", SmallLog());
  Launch how;
  how.stdoutFd = ends[1];
  const Ending e = RunTolvex(w, {"-d"}, how);
  close(ends[1]);
  EXPECT_EQ(1, e.exitCode) << Describe(e);
  for (const std::string& name : w.TempFilesLeft()) ADD_FAILURE() << name << " left behind";
  EXPECT_NE(std::string::npos, ReadFile(w.File("TLVXRpt.Txt")).find("PART  IV - SUMMARY"));
  EXPECT_TRUE(PathPresent(w.File("TLVXRpt.Dat")));
}

// Standard output that cannot be written is named on standard error, the
// one place cron still reads.
TEST(FaultsConsole, StandardOutputThatCannotBeWrittenIsToldOnStandardError) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full on this system";
  Workplace w;
  w.Write("Binkley.Log", SmallLog());
  const std::string command =
      "cd '" + w.work + "' && '" + TOLVEX_BIN + "' -d >/dev/full 2>'" + w.console + "' </dev/null";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(std::string::npos, w.Output().find("tolvex: standard output: ")) << w.Output();
}

// A log's name is shown on the progress lines with its control bytes as
// "?": an escape byte in a file name never reaches the terminal.
TEST(FaultsConsole, ControlBytesOfALogNameNeverReachTheConsole) {
  Workplace w;
  const std::string name = "odd\x1B]2;title\x07.log";
  w.Write(name, SmallLog());
  const Ending e = RunTolvex(w, {"--log=" + name});
  EXPECT_EQ(0, e.exitCode) << Describe(e);
  EXPECT_EQ(std::string::npos, w.Output().find('\x1B')) << w.Output();
  EXPECT_NE(std::string::npos, w.Output().find("odd?]2;title?.log")) << w.Output();
}

// A copy of the report on standard output (-LL, or -L without a terminal)
// that cannot be written is a failure; so is a run whose console lines
// cannot be.  The report of a run is made all the same.
TEST(FaultsConsole, StandardOutputThatCannotBeWrittenEndsWithExitCodeOne) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full on this system";
  struct ConsoleCase {
    const char* what;
    std::vector<std::string> args;
    bool reportMade;  // else the earlier report is only listed
  };
  const ConsoleCase cases[] = {
      {"-LL", {"-ll"}, false},
      {"-L", {"-l"}, true},
      {"a report run", {"-d"}, true},
  };
  for (const ConsoleCase& c : cases) {
    SCOPED_TRACE(c.what);
    Workplace w;
    w.Write("Binkley.Log", SmallLog());
    w.Write("TLVXRpt.Txt", kEarlierReport);
    Launch how;
    how.stdoutFd = open("/dev/full", O_WRONLY);
    const Ending e = RunTolvex(w, c.args, how);
    close(how.stdoutFd);
    EXPECT_EQ(1, e.exitCode) << Describe(e);
    for (const std::string& name : w.TempFilesLeft()) ADD_FAILURE() << name << " left behind";
    const std::string report = ReadFile(w.File("TLVXRpt.Txt"));
    if (c.reportMade) {
      EXPECT_NE(std::string::npos, report.find("PART  IV - SUMMARY"));
    } else {
      EXPECT_EQ(kEarlierReport, report);
    }
  }
}

// ---------------------------------------------------------------- closed descriptors

// Started with standard input, output or error closed (cron, a careless
// batch file), a run must not let its own files take those numbers: a
// warning would land in a record file as a bogus row, and LOG=- would read
// the lock file.  The closed ones read and write nothing instead.
TEST(FaultsClosedDescriptors, ReportAsWithEveryDescriptorOpen) {
  struct ClosedCase {
    const char* what;
    std::vector<int> closed;
    std::vector<std::string> args;
  };
  const ClosedCase cases[] = {
      {"standard error, a warning due", {2}, {"-d", "LOG=Binkley.Log,missing.log"}},
      {"standard output and error", {1, 2}, {"-d", "-md", "LOG=Binkley.Log,missing.log"}},
      {"all three, a log from standard input", {0, 1, 2}, {"-d", "LOG=-"}},
      {"standard input, a log from it", {0}, {"-d", "LOG=-,Binkley.Log"}},
  };
  for (const ClosedCase& c : cases) {
    SCOPED_TRACE(c.what);
    Workplace open;
    open.Write("Binkley.Log", SmallLog());
    ASSERT_EQ(0, RunTolvex(open, c.args).exitCode) << open.Output();
    Workplace w;
    w.Write("Binkley.Log", SmallLog());
    Launch how;
    how.closedFds = c.closed;
    const Ending e = RunTolvex(w, c.args, how);
    EXPECT_EQ(0, e.exitCode) << Describe(e) << "\n" << w.Output();
    for (const char* name : {"TLVXRpt.Txt", "TLVXRpt.Dat"}) {
      EXPECT_TRUE(ReadFile(open.File(name)) == ReadFile(w.File(name))) << name << " differs";
    }
    EXPECT_EQ("", ReadFile(w.File("TLVXRpt.Lck")));
    for (const std::string& name : w.TempFilesLeft()) ADD_FAILURE() << name << " left behind";
  }
}

}  // namespace
