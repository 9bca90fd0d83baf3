// peakrss: runs a command and prints its wall time and peak resident memory
// to standard error, for machines without /usr/bin/time.
//
//   peakrss COMMAND [ARGS...]
//
// Prints "elapsed_seconds=S max_rss_kib=K" on the last line of standard
// error and exits with the command's exit code.
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: peakrss COMMAND [ARGS...]\n");
    return 2;
  }
  timespec start{}, stop{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = fork();
  if (pid < 0) {
    perror("peakrss: fork");
    return 2;
  }
  if (pid == 0) {
    execvp(argv[1], argv + 1);
    perror(argv[1]);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      perror("peakrss: wait4");
      return 2;
    }
  }
  clock_gettime(CLOCK_MONOTONIC, &stop);
  double elapsed = static_cast<double>(stop.tv_sec - start.tv_sec) +
                   static_cast<double>(stop.tv_nsec - start.tv_nsec) / 1e9;
  fprintf(stderr, "elapsed_seconds=%.6f max_rss_kib=%ld\n", elapsed, usage.ru_maxrss);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
