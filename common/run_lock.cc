// The lock file stays in the directory: removing it after a run would let
// a third run lock a new file while a second one still holds the old.  Only
// those who could write the run's outputs may hold it, or anyone who can
// read the directory could keep every run out: it is opened for writing
// (flock itself needs no more than reading), by a user who may write the
// directory, and made with write for the owner and for the group and for
// others as far as they may write the directory.  Something other than a
// regular file of one name under the name (a planted link, pipe or second
// name) is removed and the file made again; a directory is a failure.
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

// Write for the owner, and for the group and others when they may write
// the directory: exactly those who could write the run's outputs.
mode_t LockModeFor(const struct stat& dir) {
  mode_t mode = 0600;
  if ((dir.st_mode & S_IWGRP) != 0) mode |= 0060;
  if ((dir.st_mode & S_IWOTH) != 0) mode |= 0006;
  return mode;
}

int OpenRetrying(int flags, mode_t mode) {
  int fd;
  do {
    fd = open(kLockFile, flags | O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Removes what stood under the lock file's name; -1 for the caller.
int RemovePlanted() {
  if (unlink(kLockFile) != 0 && errno != ENOENT) RaiseErrno(errno, kLockFile);
  return -1;
}

// Opens the lock file as a regular file; -1 when something else stood
// there and was removed.
int OpenLockFile() {
  struct stat dir;
  if (stat(".", &dir) != 0) RaiseErrno(errno, CurrentDirectoryName());
  if (faccessat(AT_FDCWD, ".", W_OK, AT_EACCESS) != 0) RaiseErrno(errno, CurrentDirectoryName());
  const mode_t mode = LockModeFor(dir);
  bool made = true;
  int fd = OpenRetrying(O_CREAT | O_EXCL, mode);
  if (fd < 0 && errno == EEXIST) {
    made = false;
    fd = OpenRetrying(0, 0);
  }
  if (fd < 0) {
    // A link, or a pipe nobody reads.
    if (errno == ELOOP || errno == ENXIO) return RemovePlanted();
    if (errno == EISDIR) RaiseFailure(kAccessDenied, kLockFile);
    if (errno == EACCES) {
      RaiseFailure(kAccessDenied, kLockFile,
                   "cannot be opened for writing by this user; its owner, or anyone who may "
                   "write the directory, may remove it");
    }
    RaiseErrno(errno, kLockFile);
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    RaiseErrno(err, kLockFile);
  }
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1) {
    close(fd);
    if (S_ISDIR(st.st_mode)) RaiseFailure(kAccessDenied, kLockFile);
    return RemovePlanted();
  }
  // A lock file of an earlier version (0644) is brought to the modes above
  // by its owner's next run.
  if (st.st_uid == geteuid() && (st.st_mode & 07777) != mode) fchmod(fd, mode);
  if (made && (dir.st_mode & S_IWGRP) != 0 && st.st_gid != dir.st_gid) {
    if (fchown(fd, static_cast<uid_t>(-1), dir.st_gid) != 0) {
      // Not a member of the directory's group: its members then cannot
      // take the lock, but cannot keep this run out either.
    }
  }
  return fd;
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
