// Test support, preloaded into a program under test (LD_PRELOAD): makes the
// writes to one file fail as on a full disk, or holds the program in its
// first write to one file, so that a test can interrupt it at a known place.
// The programs replace whatever stands under a name before they write it,
// so neither a link to /dev/full nor one to a pipe serves for that any more.
//
//   TLVX_TEST_FULL=NAME   writes to a file whose name begins with NAME fail
//                         with ENOSPC
//   TLVX_TEST_HOLD=NAME   the first write to such a file creates the file
//                         TLVX_TEST_HOLD_MARK and then waits until a signal
//                         ends the program
//
// Names are matched against the last part of the path given to open.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

constexpr int kMostDescriptors = 4096;
char marks[kMostDescriptors];  // 0, or 'F' (full) or 'H' (hold)

bool NameMatches(const char* path, const char* variable) {
  const char* wanted = getenv(variable);
  if (wanted == nullptr || *wanted == '\0' || path == nullptr) return false;
  const char* slash = strrchr(path, '/');
  const char* name = slash != nullptr ? slash + 1 : path;
  return strncmp(name, wanted, strlen(wanted)) == 0;
}

int Remember(int fd, const char* path) {
  if (fd >= 0 && fd < kMostDescriptors) {
    marks[fd] = NameMatches(path, "TLVX_TEST_FULL")   ? 'F'
                : NameMatches(path, "TLVX_TEST_HOLD") ? 'H'
                                                      : 0;
  }
  return fd;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

mode_t ModeArgument(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  static auto next = Next<int (*)(const char*, int, ...)>("open");
  return Remember(next(path, flags, mode), path);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  static auto next = Next<int (*)(const char*, int, ...)>("open64");
  return Remember(next(path, flags, mode), path);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  static auto next = Next<int (*)(int, const char*, int, ...)>("openat");
  return Remember(next(dir, path, flags, mode), path);
}

ssize_t write(int fd, const void* data, size_t size) {
  static auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (fd >= 0 && fd < kMostDescriptors && marks[fd] == 'F') {
    errno = ENOSPC;
    return -1;
  }
  if (fd >= 0 && fd < kMostDescriptors && marks[fd] == 'H') {
    marks[fd] = 0;
    const char* mark = getenv("TLVX_TEST_HOLD_MARK");
    if (mark != nullptr) {
      static auto nextOpen = Next<int (*)(const char*, int, ...)>("open");
      const int made = nextOpen(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (made >= 0) close(made);
    }
    for (;;) pause();
  }
  return next(fd, data, size);
}

int close(int fd) {
  static auto next = Next<int (*)(int)>("close");
  if (fd >= 0 && fd < kMostDescriptors) marks[fd] = 0;
  return next(fd);
}

}  // extern "C"
