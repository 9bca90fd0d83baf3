// The patch copies the program file front to back into a hidden file in
// the same directory, putting the new bytes in on the way and checking that
// the old ones were what the search found.  The copy gets the original's
// mode (and owner, where the user may set it), is synced, and is renamed
// over the original: rename is atomic within a directory, and a program
// that is running keeps its old image.  Interrupts are held back while the
// copy exists, so Ctrl-C cannot leave it behind; every failure removes it.
// A file without write permission is refused first, so a program installed
// read-only stays as it is even where its directory would allow the rename.
#include "analyser/sysname/program_patch.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "common/failure.h"
#include "common/files.h"

namespace tlvx {

namespace {

constexpr size_t kCopyChunk = 64 * 1024;

// Holds back the signals that would end the program while the copy exists.
struct InterruptsHeld {
  sigset_t previous;
  InterruptsHeld() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGHUP);
    sigaddset(&held, SIGQUIT);
    sigprocmask(SIG_BLOCK, &held, &previous);
  }
  ~InterruptsHeld() { sigprocmask(SIG_SETMASK, &previous, nullptr); }
};

// The open files of one patch; whatever is not finished is undone.
struct PatchFiles {
  int original = -1;
  int copy = -1;
  std::string copyPath;
  bool renamed = false;
  ~PatchFiles() {
    CloseFile(original);
    if (copy >= 0) close(copy);
    if (!renamed && !copyPath.empty()) unlink(copyPath.c_str());
  }
};

void WriteAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t put = write(fd, bytes, count);
    if (put < 0) {
      if (errno == EINTR) continue;
      RaiseErrno(errno);
    }
    bytes += put;
    count -= static_cast<size_t>(put);
  }
}

// The part of [from, from + length) that lies in the chunk [chunkStart,
// chunkStart + chunkLength), as offsets into the range; empty when none.
struct Overlap {
  size_t first = 0;
  size_t count = 0;
};

Overlap OverlapOf(int64_t from, size_t length, int64_t chunkStart, size_t chunkLength) {
  const int64_t begin = std::max(from, chunkStart);
  const int64_t end =
      std::min(from + static_cast<int64_t>(length), chunkStart + static_cast<int64_t>(chunkLength));
  Overlap o;
  if (end > begin) {
    o.first = static_cast<size_t>(begin - from);
    o.count = static_cast<size_t>(end - begin);
  }
  return o;
}

void SyncDirectory(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

int64_t FindMarker(int fd, std::string_view marker) {
  std::vector<char> block(kMarkerSearchBlock);
  int64_t start = 0;
  for (;;) {
    const size_t got = ReadAt(fd, block.data(), block.size(), start);
    const size_t at = std::string_view(block.data(), got).find(marker);
    if (at != std::string_view::npos) return start + static_cast<int64_t>(at);
    if (got < block.size()) return -1;
    start += static_cast<int64_t>(got - marker.size());
  }
}

int ReplaceabilityProblem(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return errno;
  const std::string target = resolved;
  if (access(target.c_str(), W_OK) != 0) return errno;
  // The copy goes beside the file, so the directory must take a new file.
  const size_t slash = target.rfind('/');
  std::string probe = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".XXXXXX";
  const int fd = mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  close(fd);
  unlink(probe.c_str());
  return 0;
}

bool PatchFileBytes(const std::string& path, int64_t offset, std::string_view expected,
                    std::string_view bytes) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) RaiseErrno(errno, path);
  const std::string target = resolved;
  if (access(target.c_str(), W_OK) != 0) RaiseErrno(errno, target);

  InterruptsHeld held;
  PatchFiles files;
  files.original = OpenRawRead(target);
  struct stat status;
  if (fstat(files.original, &status) != 0) RaiseErrno(errno, target);
  const int64_t size = static_cast<int64_t>(status.st_size);
  if (offset < 0 || offset + static_cast<int64_t>(std::max(expected.size(), bytes.size())) > size) {
    return false;
  }

  const size_t slash = target.rfind('/');
  const std::string dir = slash == 0 ? std::string("/") : target.substr(0, slash);
  files.copyPath = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".XXXXXX";
  files.copy = mkostemp(files.copyPath.data(), O_CLOEXEC);
  if (files.copy < 0) {
    const int err = errno;
    files.copyPath.clear();
    RaiseErrno(err, dir);
  }

  std::vector<char> chunk(kCopyChunk);
  int64_t at = 0;
  for (;;) {
    const size_t got = ReadAt(files.original, chunk.data(), chunk.size(), at);
    if (got == 0) break;
    // Both ranges start at `offset`, so in this chunk they start together.
    const size_t inChunk = static_cast<size_t>(offset > at ? offset - at : 0);
    const Overlap old = OverlapOf(offset, expected.size(), at, got);
    if (old.count > 0 && std::string_view(chunk.data() + inChunk, old.count) !=
                             expected.substr(old.first, old.count)) {
      return false;
    }
    const Overlap put = OverlapOf(offset, bytes.size(), at, got);
    if (put.count > 0) std::copy_n(bytes.data() + put.first, put.count, chunk.data() + inChunk);
    WriteAll(files.copy, chunk.data(), got);
    at += static_cast<int64_t>(got);
  }
  // The file shrank under us: the bytes checked and written may be cut.
  if (at != size) return false;

  // Only root may give the copy another owner; for everybody else it is
  // theirs already, or the group simply stays theirs.
  if (fchown(files.copy, status.st_uid, status.st_gid) != 0) {
  }
  if (fchmod(files.copy, status.st_mode & 07777) != 0) RaiseErrno(errno, files.copyPath);
  if (fsync(files.copy) != 0) RaiseErrno(errno, files.copyPath);
  const int copy = files.copy;
  files.copy = -1;
  if (close(copy) != 0) RaiseErrno(errno, files.copyPath);
  if (rename(files.copyPath.c_str(), target.c_str()) != 0) RaiseErrno(errno, target);
  files.renamed = true;
  SyncDirectory(dir);
  return true;
}

}  // namespace tlvx
