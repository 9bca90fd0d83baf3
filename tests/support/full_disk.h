// Test support: a disk that is full, without touching /dev/full's own
// name (the programs replace whatever stands under a name they write, so a
// link to /dev/full no longer stands in for a full disk).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tlvx::testing {

/// Makes the open descriptor `fd` write to /dev/full; false when there is
/// no /dev/full.
inline bool WriteToFullDisk(int fd) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) return false;
  const bool done = dup2(full, fd) == fd;
  close(full);
  return done;
}

/// While it lives, no file of this process may grow past `bytes`: a write
/// beyond fails with EFBIG ("Disk is full") instead of raising SIGXFSZ.
struct FileSizeLimit {
  rlimit saved{};
  struct sigaction savedAction {};
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &savedAction);
    const rlimit limit{bytes, saved.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &savedAction, nullptr);
  }
};

}  // namespace tlvx::testing
