// Child processes.  The external sort is the only one: it runs through
// /bin/sh so that the user's command keeps its redirections, with LC_ALL=C
// so that a sort program orders lines by bytes as the report expects.
// Program names arrive upper-cased from the command line, so a name that is
// not found as written is looked up on PATH without regard to case, the way
// DOS would find it.
#include "common/process.h"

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
    std::string dir = path.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
    dirs.push_back(dir.empty() ? std::string(".") : dir);  // an empty entry is the current directory
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  return dirs;
}

}  // namespace

int RunShellCommand(const std::string& command) {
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

  // Whatever the program has buffered must reach the screen before the
  // child's own output does.
  std::fflush(nullptr);
  pid_t pid;
  const int rc = posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, envp.data());
  if (rc != 0) RaiseErrno(rc, command);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) RaiseErrno(errno, command);
  }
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
