// The lock file stays in the directory: removing it after a run would let
// a third run lock a new file while a second one still holds the old.  It
// is opened for reading only (flock needs no more), so a run of another
// user can take the lock of a file that root's run made.  Something other
// than a regular file under the name (a planted link or pipe) is removed
// and the file made again; a directory is a failure.
#include "common/run_lock.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/diagnostics.h"
#include "common/failure.h"

namespace tlvx {

namespace {

int lockFd = -1;  // open for the life of the process

// Opens the lock file as a regular file; -1 when something else stood
// there and was removed.
int OpenLockFile() {
  int fd;
  do {
    fd = open(kLockFile, O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno != ELOOP) RaiseErrno(errno, kLockFile);
    if (unlink(kLockFile) != 0 && errno != ENOENT) RaiseErrno(errno, kLockFile);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    RaiseErrno(err, kLockFile);
  }
  if (S_ISREG(st.st_mode)) return fd;
  close(fd);
  if (S_ISDIR(st.st_mode)) RaiseFailure(kAccessDenied, kLockFile);
  if (unlink(kLockFile) != 0 && errno != ENOENT) RaiseErrno(errno, kLockFile);
  return -1;
}

}  // namespace

bool LockCurrentDirectory() {
  if (lockFd >= 0) return true;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    if (attempt == 3) RaiseFailure(kLockingConflict, kLockFile);
    fd = OpenLockFile();
  }
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    close(fd);
    if (err == EWOULDBLOCK) return false;
    RaiseErrno(err, kLockFile);
  }
  lockFd = fd;
  return true;
}

std::string CurrentDirectoryName() {
  char here[PATH_MAX];
  return getcwd(here, sizeof here) != nullptr ? here : ".";
}

std::string LockHeldMessage() {
  return "Another run is at work in " + CurrentDirectoryName() + " (" + kLockFile + " is locked).";
}

void DiagnoseLockHeld() {
  Diagnose(CurrentDirectoryName(),
           std::string("another run is at work here (") + kLockFile + " is locked)");
}

}  // namespace tlvx
