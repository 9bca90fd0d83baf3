// Child processes.  The external sort is the only one: it runs through
// /bin/sh with LC_ALL=C, so that a sort program orders lines by bytes as
// the report expects.  The child gets a process group of its own, which an
// interrupt of this program ends; the interrupts are held back while it
// starts, so that no interrupt falls between its start and its
// registration.
// Program names arrive upper-cased from the command line, so a name that is
// not found as written is looked up on PATH without regard to case, the way
// DOS would find it.
#include "common/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/files.h"
#include "common/terminal.h"

extern char** environ;

namespace tlvx {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> SearchDirectories() {
  const char* value = std::getenv("PATH");
  std::string path;
  if (value != nullptr) {
    path = value;
  } else {
    // The shell's own default when PATH is unset.
    const size_t n = confstr(_CS_PATH, nullptr, 0);
    if (n > 0) {
      path.resize(n);
      confstr(_CS_PATH, path.data(), n);
      path.resize(n - 1);
    }
  }
  std::vector<std::string> dirs;
  size_t from = 0;
  for (;;) {
    const size_t colon = path.find(':', from);
    std::string dir =
        path.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
    dirs.push_back(dir.empty() ? std::string(".")
                               : dir);  // an empty entry is the current directory
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  return dirs;
}

}  // namespace

void OpenClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is taken, and the ones below are open.
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

int RunShellCommand(const std::string& command, int inputFd, int outputFd) {
  std::vector<std::string> settings;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    if (std::strncmp(*e, "LC_ALL=", 7) != 0) settings.emplace_back(*e);
  }
  settings.emplace_back("LC_ALL=C");
  std::vector<char*> envp;
  for (std::string& s : settings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::string shell = "sh", dashC = "-c", text = command;
  char* argv[] = {shell.data(), dashC.data(), text.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (inputFd >= 0) posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
  if (outputFd >= 0) posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
  sigset_t interrupts, before, none;
  sigemptyset(&interrupts);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interrupts, sig);
  sigemptyset(&none);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setsigmask(&attributes, &none);

  // Whatever the program has buffered must reach the screen before the
  // child's own output does.
  std::fflush(nullptr);
  pid_t pid;
  sigprocmask(SIG_BLOCK, &interrupts, &before);
  const int rc = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, envp.data());
  if (rc == 0) SetInterruptChildGroup(pid);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) RaiseErrno(rc, command);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      const int err = errno;
      SetInterruptChildGroup(0);
      RaiseErrno(err, command);
    }
  }
  SetInterruptChildGroup(0);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return status;
}

std::string FindProgramOnPath(const std::string& program) {
  if (program.empty()) return program;
  if (program.find_first_of("/\\") != std::string::npos) return ResolveUserPath(program);
  const std::vector<std::string> dirs = SearchDirectories();
  for (const std::string& dir : dirs) {
    if (IsExecutableFile(dir + "/" + program)) return program;
  }
  for (const std::string& dir : dirs) {
    for (const std::string& name : NamesIgnoringCase(dir, program)) {
      if (IsExecutableFile(dir + "/" + name)) return name;
    }
  }
  return program;
}

}  // namespace tlvx
