// Raw file access and DOS-style name matching.
//
// The user's file names arrive upper-cased from the command line, while the
// files on a case-sensitive system keep whatever spelling they were given.
// ResolveUserPath therefore walks a name one component at a time: a
// component that exists as spelled is taken as it is, otherwise the
// directory is searched for an entry that differs only in the case of the
// letters a..z.  When several entries qualify the first in byte order is
// taken, so the answer never depends on the order the system lists them in.
#include "common/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/failure.h"

namespace tlvx {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::vector<std::string> NamesIgnoringCase(const std::string& dir, std::string_view name) {
  std::vector<std::string> found;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return found;
  while (const dirent* entry = readdir(d)) {
    if (SameNameIgnoringCase(entry->d_name, name)) found.emplace_back(entry->d_name);
  }
  closedir(d);
  std::sort(found.begin(), found.end());
  return found;
}

std::string ResolveUserPath(std::string_view name) {
  std::string given(name);
  if (given.empty() || Exists(given)) return given;

  std::string path;  // the part resolved so far, ending with "/" unless empty
  size_t i = 0;
  const size_t n = name.size();
  if (IsSeparator(name[0])) {
    path = "/";
    while (i < n && IsSeparator(name[i])) ++i;
  }
  while (i < n) {
    size_t j = i;
    while (j < n && !IsSeparator(name[j])) ++j;
    const std::string_view part = name.substr(i, j - i);
    std::string candidate = path + std::string(part);
    if (part != "." && part != ".." && !Exists(candidate)) {
      const std::vector<std::string> matches = NamesIgnoringCase(path, part);
      if (matches.empty()) return given;
      candidate = path + matches.front();
    }
    path = std::move(candidate);
    i = j;
    if (i < n) {
      path += '/';
      while (i < n && IsSeparator(name[i])) ++i;
    }
  }
  return path;
}

int OpenRawRead(const std::string& path) {
  // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) RaiseErrno(errno, path);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    RaiseErrno(err, path);
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    RaiseFailure(kAccessDenied, path);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int64_t FileLength(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) RaiseErrno(errno);
  return static_cast<int64_t>(st.st_size);
}

size_t ReadAt(int fd, char* into, size_t count, int64_t offset) {
  size_t done = 0;
  while (done < count) {
    const ssize_t got = pread(fd, into + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      RaiseErrno(errno);
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

size_t ReadSome(int fd, char* into, size_t count) {
  for (;;) {
    const ssize_t got = read(fd, into, count);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) RaiseErrno(errno);
  }
}

void CloseFile(int fd) {
  // Not retried on EINTR: the descriptor is released even then.
  if (fd >= 0) close(fd);
}

void DeleteFile(const std::string& path) {
  if (unlink(path.c_str()) != 0) RaiseErrno(errno, path);
}

void DeleteIfPresent(const std::string& path) { unlink(path.c_str()); }

bool EntryExists(const std::string& path) { return !path.empty() && Exists(path); }

bool IsDirectoryPath(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace tlvx
