// dpkg's database is dpkg's own to read: the question goes to dpkg-query,
// started without a shell, its answer "PACKAGE: PATH" read from a pipe.
#include "analyser/sysname/package_owner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace tlvx {

std::string OwningPackage(const std::string& path) {
  if (path.empty() || path[0] != '/') return {};
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::string program = "dpkg-query";
  std::string search = "--search";
  std::string file = path;
  char* argv[] = {program.data(), search.data(), file.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, "dpkg-query", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  std::string answer;
  if (spawned == 0) {
    char chunk[512];
    for (;;) {
      const ssize_t got = read(pipeFds[0], chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      if (answer.size() < 4096) answer.append(chunk, static_cast<size_t>(got));
    }
  }
  close(pipeFds[0]);
  if (spawned != 0) return {};
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  // "tolvex: /usr/bin/tolvex", or "pkg1, pkg2: PATH" for a shared directory;
  // a diversion line ("diversion by ...") is no owner.
  const size_t colon = answer.find(": ");
  if (colon == std::string::npos || answer.compare(0, 10, "diversion ") == 0) return {};
  return answer.substr(0, colon);
}

}  // namespace tlvx
