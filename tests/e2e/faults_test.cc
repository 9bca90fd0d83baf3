// Faults a batch run must survive, each made for the real program in a
// fresh directory: a disk that fills while the record files or the report
// are written, inputs that cannot be read, a read-only report, interrupts,
// a console that goes away.  Whatever happens, the run ends (no crash, no
// hang), names the failure, ends with exit code 1 and leaves no temporary
// file behind; the report written so far stays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using tlvx::testing::ReadFile;
using tlvx::testing::TempDir;
using tlvx::testing::WriteFile;

const std::vector<std::string> kTempFiles = {"TLVXMTmp.$$$", "TLVXFTmp.$$$", "TLVXCTmp.$$$",
                                             "TLVXMDtl.$$$", "TLVXMTmp.$$S", "TLVXFTmp.$$S",
                                             "TLVXRpt.$$$"};

constexpr uid_t kNobody = 65534;

// One call with a packet, a file and a cost; `node` makes each call another node.
std::string Session(int node) {
  const std::string address = "1:" + std::to_string(100 + node % 50) + "/" + std::to_string(node);
  return "* 14 Mar 10:00:05 BINK Processing node " + address +
         " -- Alpha BBS\r\n"
         "# 14 Mar 10:00:20 BINK Connect 14400/ARQ/V42BIS\r\n"
         "* 14 Mar 10:00:22 BINK Alpha BBS (" + address +
         ")\r\n"
         "+ 14 Mar 10:00:30 BINK CPS: 300 (12000 bytes)  Efficiency: 90%\r\n"
         "+ 14 Mar 10:01:10 BINK Sent-Z C:\\BINK\\OUTBOUND\\00640001.OUT\r\n"
         "+ 14 Mar 10:02:30 BINK CPS: 2000 (120000 bytes)  Efficiency: 95%\r\n"
         "+ 14 Mar 10:02:31 BINK Received-Z C:\\FILES\\NODELIST.ZIP\r\n"
         "* 14 Mar 10:02:40 BINK End of EMSI Session\r\n"
         "* 14 Mar 10:02:41 BINK Session with " + address + " Time: 00:02:36 Cost: $1.50\r\n";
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
  void Write(const std::string& name, const std::string& bytes) const { WriteFile(File(name), bytes); }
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
};

// Starts the program in `w.work` with its own process group, standard
// input from /dev/null and every signal at its default action.
pid_t Start(const Workplace& w, const std::vector<std::string>& args, const Launch& how = {}) {
  std::vector<std::string> argvText = {TOLVEX_BIN};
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
  const int out = how.stdoutFd >= 0 ? how.stdoutFd : open(w.console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(120);
  if (how.fileSizeLimit != RLIM_INFINITY) {
    const rlimit limit{how.fileSizeLimit, how.fileSizeLimit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(121);
  }
  if (how.user != static_cast<uid_t>(-1) && (setgid(how.user) != 0 || setuid(how.user) != 0)) _exit(122);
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
  std::string fullFile;  // made a link to /dev/full; empty for none
  std::vector<std::string> args;
  rlim_t fileSizeLimit;  // a disk with this little room left for each file
  bool largeLog;
  bool reportWritten;    // the failure comes after the report was begun
};

TEST(FaultsDiskFull, EveryTemporaryFileRemovedAndThePartialReportKept) {
  const rlim_t none = RLIM_INFINITY;
  const DiskCase cases[] = {
      {"report", "TLVXRpt.Txt", {"-ktf"}, none, false, true},
      {"BBS report", "TLVXRpt.Bbs", {"-bbs"}, none, false, true},
      {"message records", "TLVXMTmp.$$$", {}, none, false, false},
      {"message records, -KTF", "TLVXMTmp.$$$", {"-ktf"}, none, false, false},
      {"file records", "TLVXFTmp.$$$", {"-ktf"}, none, false, false},
      {"cost records", "TLVXCTmp.$$$", {}, none, false, false},
      {"detail records", "TLVXMDtl.$$$", {"-md", "-ktf"}, none, false, false},
      {"sorted message records", "TLVXMTmp.$$S", {"-ktf"}, none, false, true},
      {"sorted file records", "TLVXFTmp.$$S", {}, none, false, true},
      {"Part I rows", "TLVXRpt.$$$", {"-ktf"}, none, false, true},
      {"data file", "TLVXRpt.Dat", {"-d"}, none, false, true},
      {"little room: the report stops part way", "", {}, 2048, false, true},
      {"little room: the report stops part way, -KTF", "", {"-ktf", "-md", "-d"}, 2048, false, true},
      {"little room: the record files fill during the log pass", "", {}, 64 * 1024, true, false},
  };
  for (const DiskCase& c : cases) {
    SCOPED_TRACE(c.what);
    Workplace w;
    w.Write("Binkley.Log", c.largeLog ? LargeLog() : SmallLog());
    const bool bbs = c.fullFile == "TLVXRpt.Bbs";
    const std::string report = bbs ? "TLVXRpt.Bbs" : "TLVXRpt.Txt";
    const bool reportIsTheFullFile = c.fullFile == report;
    if (!reportIsTheFullFile) w.Write(report, "the report of an earlier run\r\n");
    if (!c.fullFile.empty()) w.Link(c.fullFile, "/dev/full");
    Launch how;
    how.fileSizeLimit = c.fileSizeLimit;

    const Ending e = RunTolvex(w, c.args, how);
    ExpectFailureEnding(w, e, "Disk is full");
    if (reportIsTheFullFile) continue;
    const std::string kept = ReadFile(w.File(report));
    if (c.reportWritten) {
      // The head at least has reached the disk, and nothing of the old one is left.
      EXPECT_EQ(std::string::npos, kept.find("earlier run"));
      EXPECT_NE(std::string::npos, kept.find("Statistics for the period"));
      if (c.fileSizeLimit != none) {
        EXPECT_EQ(c.fileSizeLimit, kept.size());
      }
    } else {
      // Failing before the report phase, the last report is untouched.
      EXPECT_EQ("the report of an earlier run\r\n", kept);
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
      "mount -t tmpfs -o size=" + std::to_string(room) + " tmpfs \"$1\" 2>/dev/null || exit 99\n"
      "cp \"$2\" \"$1/Binkley.Log\" && printf \"old report\\r\\n\" > \"$1/TLVXRpt.Txt\" || exit 98\n"
      "cd \"$1\" && \"$3\" </dev/null >\"$4\" 2>&1\n"
      "echo $? > \"$5/status\"; ls -A > \"$5/left\"; cp TLVXRpt.Txt \"$5/report\"; exit 0\n";
  const std::string command = "unshare -m sh -c '" + script + "' sh '" + w.work + "' '" + log + "' '" +
                              TOLVEX_BIN + "' '" + w.console + "' '" + w.root.path + "' 2>/dev/null";
  const int status = std::system(command.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 99 || WEXITSTATUS(status) == 1) {
    GTEST_SKIP() << "no private mount namespace with a tmpfs here (needs unshare and mount rights)";
  }
  ASSERT_EQ(0, WEXITSTATUS(status)) << "setting up the small file system failed";
  EXPECT_EQ("1\n", ReadFile(w.root.File("status"))) << w.Output();
  EXPECT_NE(std::string::npos, w.Output().find("Disk is full")) << w.Output();
  EXPECT_EQ("Binkley.Log\nTLVXRpt.Txt\n", ReadFile(w.root.File("left")));
  EXPECT_EQ("old report\r\n", ReadFile(w.root.File("report")));
}

// ---------------------------------------------------------------- inputs that cannot be read

struct InputCase {
  const char* what;
  std::vector<std::string> args;
  std::string makeDirectory;  // a directory under this name
  std::string makeFifo;       // a named pipe under this name
  int exitCode;
  std::string message;        // shown when the run fails
};

TEST(FaultsUnreadableInput, EndWithoutHangingAndLeaveNothing) {
  const InputCase cases[] = {
      {"language file is a directory", {"lng=lang.lng"}, "lang.lng", "", 1, "Access denied"},
      {"second log is a directory", {"log=binkley.log,second.log"}, "second.log", "", 1, "Access denied"},
      // A named pipe is no file: passed over as missing, never waited on.
      // (A log that is a pipe is read as a stream: tests/e2e/log_streams_test.cc.)
      {"response file is a pipe", {"@resp.rsp"}, "", "resp.rsp", 1, "Unable to locate response file"},
      {"language file is a pipe", {"lng=lang.lng"}, "", "lang.lng", 0, ""},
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
    if (!NobodyCanRunTheProgram()) GTEST_SKIP() << "running as root and user nobody cannot run " TOLVEX_BIN;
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

struct InterruptCase {
  const char* what;
  int signal;
  bool duringSort;  // else during the log pass
  std::vector<std::string> args;
};

TEST(FaultsInterrupt, TemporaryFilesRemovedAndExitCodeOne) {
  const InterruptCase cases[] = {
      {"SIGINT in the log pass", SIGINT, false, {}},
      {"SIGTERM in the log pass, -KTF", SIGTERM, false, {"-ktf"}},
      {"SIGHUP in the log pass", SIGHUP, false, {"-md"}},
      {"SIGINT in the external sort", SIGINT, true, {"sp=./SLOW.SH"}},
      {"SIGTERM in the external sort, -KTF", SIGTERM, true, {"sp=./SLOW.SH", "-ktf"}},
  };
  for (const InterruptCase& c : cases) {
    SCOPED_TRACE(c.what);
    Workplace w;
    int fifo = -1;
    std::vector<std::string> args = c.args;
    if (c.duringSort) {
      // A sort program that says it has started and then takes its time.
      w.Write("Binkley.Log", SmallLog());
      w.Write("SLOW.SH", "#!/bin/sh\n: > sort.started\nexec sleep 60\n");
      chmod(w.File("SLOW.SH").c_str(), 0755);
    } else {
      // The message records go into a pipe nobody empties: once it is full
      // the pass waits in the middle of its work.
      w.Write("Binkley.Log", LargeLog());
      ASSERT_EQ(0, mkfifo(w.File("records.fifo").c_str(), 0644));
      fifo = open(w.File("records.fifo").c_str(), O_RDONLY | O_NONBLOCK);
      ASSERT_GE(fifo, 0);
      w.Link("TLVXMTmp.$$$", "records.fifo");
    }
    const pid_t pid = Start(w, args);
    bool ready;
    if (c.duringSort) {
      ready = WaitFor([&] { return PathPresent(w.File("sort.started")); });
    } else {
      pollfd p{fifo, POLLIN, 0};
      ready = poll(&p, 1, 60000) == 1 &&
              WaitFor([&] { return PathPresent(w.File("TLVXFTmp.$$$")) && PathPresent(w.File("TLVXCTmp.$$$")); });
    }
    EXPECT_TRUE(ready) << w.Output();
    kill(pid, c.signal);
    const Ending e = Wait(pid);
    if (fifo >= 0) close(fifo);
    EXPECT_EQ(1, e.exitCode) << Describe(e) << "\n" << w.Output();
    for (const std::string& name : w.TempFilesLeft()) ADD_FAILURE() << name << " left behind";
    // The sort comes after the report head: that report stays.
    if (c.duringSort) {
      EXPECT_TRUE(PathPresent(w.File("TLVXRpt.Txt")));
    }
  }
}

// ---------------------------------------------------------------- the console goes away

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
  EXPECT_EQ(0, e.exitCode) << Describe(e);
  for (const std::string& name : w.TempFilesLeft()) ADD_FAILURE() << name << " left behind";
  EXPECT_NE(std::string::npos, ReadFile(w.File("TLVXRpt.Txt")).find("PART  IV - SUMMARY"));
  EXPECT_TRUE(PathPresent(w.File("TLVXRpt.Dat")));
}

}  // namespace
