// Fresh files and staged outputs.
//
// The staged outputs are kept in a small fixed table of plain character
// arrays, because the interrupt handler removes them too and may touch
// nothing that allocates.  An entry is filled before the count that makes
// it visible is raised.  The report and the data file are put in place
// together when the report is closed, the JSON and HTML outputs each when
// it is finished, and the companions' files all at their end.
#include "common/output_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "common/failure.h"

namespace tlvx {

namespace {

struct StagedOutput {
  char staging[256];
  char final[256];
};

constexpr int kMostOutputs = 8;
StagedOutput staged[kMostOutputs];
volatile sig_atomic_t stagedCount = 0;

void CopyName(char (&to)[256], const std::string& name) {
  if (name.size() >= sizeof to) RaiseFailure(kBadFilename, name);
  std::memcpy(to, name.data(), name.size());
  to[name.size()] = '\0';
}

bool IsDirectory(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::mutex tableLock;  // the threads of the report phase open outputs too

bool Named(const StagedOutput& entry, const std::vector<std::string>& finalNames) {
  if (finalNames.empty()) return true;
  for (const std::string& name : finalNames) {
    if (name == entry.final) return true;
  }
  return false;
}

// Drops the entries named from the table (the caller holds the lock).  The
// count is hidden from the interrupt handler while entries move.
void Forget(const std::vector<std::string>& finalNames) {
  const int count = stagedCount;
  stagedCount = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (Named(staged[i], finalNames)) continue;
    if (kept != i) staged[kept] = staged[i];
    ++kept;
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
  stagedCount = kept;
}

// The owner the file system gives the run's new files: the effective user,
// or another one where the file system maps it (root on a squashing
// network file system).
std::atomic<uid_t> freshOwner{geteuid()};

}  // namespace

int CreateFreshFile(const std::string& path, mode_t mode) {
  for (int attempt = 0;; ++attempt) {
    // A directory or a device is not ours to remove (only root can make a
    // device node, so none is planted): refused, not written to.
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 &&
        (S_ISDIR(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))) {
      RaiseFailure(kAccessDenied, path);
    }
    if (unlink(path.c_str()) != 0 && errno != ENOENT) RaiseErrno(errno, path);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      if (fstat(fd, &st) == 0) freshOwner = st.st_uid;
      return fd;
    }
    // Something new stood there between the two steps: try again, briefly.
    if (errno == EINTR || (errno == EEXIST && attempt < 3)) continue;
    RaiseErrno(errno, path);
  }
}

int OpenOwnRead(const std::string& path) {
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ELOOP) RaiseFailure(kAccessDenied, path);  // a link stands there now
    RaiseErrno(errno, path);
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
      st.st_uid != freshOwner.load()) {
    close(fd);
    RaiseFailure(kAccessDenied, path);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int OpenCheckedRead(const std::string& path) {
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ELOOP) RaiseFailure(kAccessDenied, path, "not read: a symbolic link");
    RaiseErrno(errno, path);
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    RaiseErrno(err, path);
  }
  const char* refusal = nullptr;
  if (S_ISDIR(st.st_mode)) {
    refusal = "not read: a directory";
  } else if (!S_ISREG(st.st_mode)) {
    refusal = "not read: not a regular file (a pipe, socket or device)";
  } else if (st.st_nlink != 1) {
    refusal = "not read: the file has a second name (a hard link)";
  } else if (st.st_uid != freshOwner.load() && st.st_uid != 0) {
    refusal = "not read: the file belongs to another user";
  }
  if (refusal != nullptr) {
    close(fd);
    RaiseFailure(kAccessDenied, path, refusal);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::string StagingName(std::string_view finalName) { return std::string(finalName) + ".$$$"; }

std::string StageOutput(const std::string& finalName) {
  // A read-only earlier output is refused as DOS refuses it, although the
  // rename could replace it; a link or a pipe is simply replaced.
  struct stat st;
  if (lstat(finalName.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
      RaiseFailure(kAccessDenied, finalName);
    }
    if (S_ISREG(st.st_mode) && access(finalName.c_str(), W_OK) != 0) RaiseErrno(errno, finalName);
  }
  const std::string staging = StagingName(finalName);
  const std::lock_guard<std::mutex> hold(tableLock);
  for (int i = 0; i < stagedCount; ++i) {
    if (finalName == staged[i].final) return staging;
  }
  if (stagedCount == kMostOutputs) RaiseFailure(kTooManyHandles, finalName);
  StagedOutput& entry = staged[stagedCount];
  CopyName(entry.final, finalName);
  CopyName(entry.staging, staging);
  std::atomic_signal_fence(std::memory_order_release);
  stagedCount = stagedCount + 1;
  return staging;
}

void CommitOutputs(const std::vector<std::string>& finalNames) {
  std::unique_lock<std::mutex> hold(tableLock);
  // A directory under any final name fails the whole set before any output
  // is replaced.
  for (int i = 0; i < stagedCount; ++i) {
    if (Named(staged[i], finalNames) && IsDirectory(staged[i].final)) {
      const std::string name = staged[i].final;
      hold.unlock();
      DiscardOutputs(finalNames);
      RaiseFailure(kAccessDenied, name);
    }
  }
  // An interrupt between two renames removes only the staged files left:
  // those already renamed are gone from under their staging names.
  for (int i = 0; i < stagedCount; ++i) {
    if (Named(staged[i], finalNames) && rename(staged[i].staging, staged[i].final) != 0) {
      const int err = errno;
      const std::string name = staged[i].final;
      hold.unlock();
      DiscardOutputs(finalNames);
      RaiseErrno(err, name);
    }
  }
  Forget(finalNames);
}

void DiscardOutputs(const std::vector<std::string>& finalNames) {
  const std::lock_guard<std::mutex> hold(tableLock);
  for (int i = 0; i < stagedCount; ++i) {
    if (Named(staged[i], finalNames)) unlink(staged[i].staging);
  }
  Forget(finalNames);
}

void DiscardOutputsInSignalHandler() {
  const int count = stagedCount;
  for (int i = 0; i < count; ++i) unlink(staged[i].staging);
  stagedCount = 0;
}

}  // namespace tlvx
