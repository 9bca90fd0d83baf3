// Fresh files and staged outputs.
//
// The staged outputs are kept in a small fixed table of plain character
// arrays, because the interrupt handler removes them too and may touch
// nothing that allocates.  An entry is filled before the count that makes
// it visible is raised.  All outputs of a run are put in place together
// when every one is complete: the report, the data file and the JSON and
// HTML outputs at the end of the analyser's report phase, the companions'
// files at their end.
#include "common/output_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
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
  dev_t device;  // of the file the run made under the staging name
  ino_t inode;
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

// True while `path` is still the file the run made there.
bool StillOurs(const char* path, const StagedOutput& entry) {
  struct stat st;
  return lstat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == entry.device &&
         st.st_ino == entry.inode;
}

// `finalName`, a dot and six characters no other run is likely to pick.
std::string UniqueStagingName(const std::string& finalName) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6] = {};
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // No entropy to be had: the process and a counter still differ per run.
    static unsigned counter = 0;
    const unsigned mix = static_cast<unsigned>(getpid()) * 2654435761u + ++counter;
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(mix >> (i * 5));
  }
  std::string name = finalName + ".";
  for (const unsigned char b : bytes) name += kDigits[b % (sizeof kDigits - 1)];
  return name;
}

[[noreturn]] void RaiseReplaced(const std::string& finalName) {
  RaiseFailure(kAccessDenied, finalName,
               "its staged file was replaced by another while the run wrote it");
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

int CreateStagedOutput(const std::string& finalName, Staging how, std::string& staging) {
  // A read-only earlier output is refused as DOS refuses it, although the
  // rename could replace it; a link or a pipe is simply replaced, except
  // that an output named anywhere never replaces a link another user made
  // (/dev/stdout of root is one when a user's run names it).
  struct stat st;
  if (lstat(finalName.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
      RaiseFailure(kAccessDenied, finalName);
    }
    if (S_ISREG(st.st_mode) && access(finalName.c_str(), W_OK) != 0) RaiseErrno(errno, finalName);
    if (how == Staging::kUnique && S_ISLNK(st.st_mode) && st.st_uid != geteuid()) {
      RaiseFailure(kAccessDenied, finalName, "not replaced: a link another user made");
    }
  }
  const std::lock_guard<std::mutex> hold(tableLock);
  int slot = 0;
  while (slot < stagedCount && finalName != staged[slot].final) ++slot;
  if (slot == kMostOutputs) RaiseFailure(kTooManyHandles, finalName);
  StagedOutput& entry = staged[slot];
  if (slot < stagedCount && how == Staging::kUnique) unlink(entry.staging);  // made again
  // The entry is visible to the interrupt handler before the file exists,
  // so that no file of the run outlives an interrupt.
  for (int attempt = 0;; ++attempt) {
    staging = how == Staging::kUnique ? UniqueStagingName(finalName) : StagingName(finalName);
    if (slot == stagedCount) {
      CopyName(entry.final, finalName);
      CopyName(entry.staging, staging);
      std::atomic_signal_fence(std::memory_order_release);
      stagedCount = stagedCount + 1;
    } else {
      CopyName(entry.staging, staging);
    }
    if (how == Staging::kBeside) break;
    const int fd =
        open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (fstat(fd, &st) == 0) {
        entry.device = st.st_dev;
        entry.inode = st.st_ino;
        freshOwner = st.st_uid;
      }
      return fd;
    }
    if (errno != EEXIST || attempt == 100) RaiseErrno(errno, staging);
  }
  const int fd = CreateFreshFile(staging, 0666);
  if (fstat(fd, &st) == 0) {
    entry.device = st.st_dev;
    entry.inode = st.st_ino;
  }
  return fd;
}

int StandardDescriptorNamed(std::string_view name) {
  if (name == "-" || name == "/dev/stdout" || name == "/dev/fd/1" || name == "/proc/self/fd/1") {
    return STDOUT_FILENO;
  }
  if (name == "/dev/stderr" || name == "/dev/fd/2" || name == "/proc/self/fd/2") {
    return STDERR_FILENO;
  }
  return -1;
}

int OpenOutputStraight(const std::string& name) {
  const int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = open(name.c_str(), O_WRONLY | O_NOFOLLOW | flags);
  if (fd < 0 && errno == ELOOP) {
    // A link: followed only when this user or root made it.
    struct stat link;
    if (lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
        (link.st_uid == geteuid() || link.st_uid == 0)) {
      fd = open(name.c_str(), O_WRONLY | flags);
    }
  }
  // A pipe without a reader yet: opened for reading too, which never waits;
  // the writes then wait for the reader as they would have.
  if (fd < 0 && errno == ENXIO) fd = open(name.c_str(), O_RDWR | flags);
  if (fd < 0) return -1;
  struct stat st;
  const bool straight = fstat(fd, &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) &&
                        (st.st_uid == geteuid() || st.st_uid == 0);
  if (!straight) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (S_ISFIFO(st.st_mode) && (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR) {
    // Opened for reading too, the pipe would drop what was written if the
    // reader came only after the run: the very pipe checked is opened again
    // for writing alone, which waits for its reader as any writer does.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    int writer;
    do {
      writer = open(self.c_str(), O_WRONLY | O_CLOEXEC);
    } while (writer < 0 && errno == EINTR);
    if (writer >= 0) {
      close(fd);
      fd = writer;
    }
  }
  return fd;
}

void CommitOutputs(const std::vector<std::string>& finalNames) {
  std::unique_lock<std::mutex> hold(tableLock);
  // A directory under any final name, or a staged file that is no longer
  // the one the run wrote, fails the whole set before any output is
  // replaced.
  for (int i = 0; i < stagedCount; ++i) {
    if (!Named(staged[i], finalNames)) continue;
    const bool replaced = !StillOurs(staged[i].staging, staged[i]);
    if (replaced || IsDirectory(staged[i].final)) {
      const std::string name = staged[i].final;
      hold.unlock();
      DiscardOutputs(finalNames);
      if (replaced) RaiseReplaced(name);
      RaiseFailure(kAccessDenied, name);
    }
  }
  // An interrupt between two renames removes only the staged files left:
  // those already renamed are gone from under their staging names.
  for (int i = 0; i < stagedCount; ++i) {
    if (!Named(staged[i], finalNames)) continue;
    const bool renamed = rename(staged[i].staging, staged[i].final) == 0;
    const int err = errno;
    if (!renamed || !StillOurs(staged[i].final, staged[i])) {
      const std::string name = staged[i].final;
      if (renamed) staged[i].staging[0] = '\0';  // nothing of ours is left under it
      hold.unlock();
      DiscardOutputs(finalNames);
      if (renamed) RaiseReplaced(name);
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
