// Small independent routines used all over the program.  FileExists keeps
// the DOS rules: only regular files count, "?" and "*" may stand in the last
// component, names match without regard to case, and no problem ever
// escapes as a failure.
#include "common/utilities.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "common/cp437.h"
#include "common/failure.h"
#include "common/files.h"

namespace tlvx {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Follows symbolic links, so a link to a regular file counts; a stat error of whatever kind reads
// as "no such file".
bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "*" matches any run of bytes, "?" any one byte; letters match in either
// case.  Iterative with one back-tracking point, so it is linear enough for
// directory names.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // `p` and `s` walk pattern and name together. `starP` and `starS` remember the latest "*" and
  // where its run ends, which is the only point to return to on a mismatch.
  size_t p = 0, s = 0;
  size_t starP = std::string_view::npos, starS = 0;
  while (s < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      // The "*" first stands for an empty run; it is lengthened only when a later byte fails to
      // match.
      starP = p++;
      starS = s;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[s]))) {
      ++p;
      ++s;
    } else if (starP != std::string_view::npos) {
      // Lets the last "*" take one more byte and retries behind it. With "*ab" against "aab", "b"
      // fails on the second "a", the run grows to one byte and the rest then matches.
      p = starP + 1;
      s = ++starS;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Name used up: only trailing "*" may be left over, as they match nothing at all.
  return p == pattern.size();
}

// As on DOS, a pattern ending in ".*" also finds names without extension,
// so "*.*" finds every file.
bool DosWildcardMatch(std::string_view pattern, std::string_view name) {
  if (WildcardMatch(pattern, name)) return true;
  // "REPORT.*" against "report" fails above for want of a point, then matches as "REPORT".
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return WildcardMatch(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

bool IsBlankOrNul(char c) { return c == ' ' || c == '\0'; }

}  // namespace

std::string ProgramPath() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t got = readlink("/proc/self/exe", path.data(), path.size());
    if (got < 0) return {};
    // readlink cuts a long path without an error and adds no NUL, so a result that fills the
    // buffer may be incomplete; it is read again with twice the room.
    if (static_cast<size_t>(got) < path.size()) {
      path.resize(static_cast<size_t>(got));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

bool FileExists(std::string_view name) {
  if (name.empty()) return false;
  // Both separators count. A name that ends in one has no last component and is reported as
  // absent.
  const size_t cut = name.find_last_of("/\\");
  const std::string_view last = cut == std::string_view::npos ? name : name.substr(cut + 1);
  if (last.empty()) return false;
  if (last.find_first_of("?*") == std::string_view::npos) {
    return IsRegularFile(ResolveUserPath(name));
  }
  // Wildcards: search the (resolved) directory for any matching file.
  std::string dir;
  if (cut != std::string_view::npos) {
    // With the only separator in front, the part before it is empty, so the root is named
    // outright. Wildcards in the directory part are not expanded here.
    dir = cut == 0 ? std::string("/") : ResolveUserPath(name.substr(0, cut));
  }
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return false;
  // An empty `dir` stays empty although "." was opened: the entries' bare names already resolve
  // against the current directory.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  bool found = false;
  while (const dirent* entry = readdir(d)) {
    // The name is tested first, which spares a stat for entries that do not match; a matching
    // directory is passed over and the search goes on.
    if (DosWildcardMatch(last, entry->d_name) && IsRegularFile(dir + entry->d_name)) {
      found = true;
      break;
    }
  }
  closedir(d);
  return found;
}

std::string ErrorText(int number) {
  switch (number) {
    case kOutOfMemory:
      return "Out of memory";
    case kOutOfStringSpace:
      return "Out of string space";
    case kDeviceFault:
      return "Device fault";
    case kOutOfPaper:
      return "Out of paper";
    case kBadFileNumber:
      return "Bad file number";
    case kFileNotFound:
      return "File not found";
    case kDeviceIoError:
      return "Device I/O error";
    case kFileAlreadyExists:
      return "File already exists";
    case kDiskFull:
      return "Disk is full";
    case kInputPastEnd:
      return "Input past end";
    case kBadFilename:
      return "Bad filename";
    case kDirectoryFull:
      return "Directory is full";
    case kDeviceUnavailable:
      return "Device unavailable";
    case kWriteProtectViolation:
      return "Write protect violation";
    case kDriveNotReady:
      return "Drive not ready";
    case kDiskMediaError:
      return "Disk media error";
    case kNetworkNotInstalled:
      return "Network not installed";
    case kRenameAcrossDisks:
      return "Rename across disks";
    case kAccessDenied:
      return "Access denied";
    case kPathNotFound:
      return "Path not found";
    case 77:
      return "Invalid drive spec";
    case kTooManyHandles:
      return "Too many handles";
    case kBadFatImage:
      return "Bad FAT image";
    case kInvalidTimeData:
      return "Invalid time data";
    case kInvalidDateData:
      return "Invalid date data";
    case kInvalidParameter:
      return "Invalid parameter";
    case kBufferTooSmall:
      return "Buffer too small";
    case kCurrentDirectoryRenamed:
      return "Current directory renamed";
    case kLockingConflict:
      return "Locking conflict";
    case kSharingConflict:
      return "Sharing conflict";
    case kReadOnlyConflict:
      return "Read-only conflict";
    case kTooFewElements:
      return "Insufficient number of elements";
    default:
      return "Undefined error";
  }
}

std::string_view NextToken(int& position, std::string_view text, std::string_view delimiters) {
  const int n = static_cast<int>(text.size());
  // Turns the 1-based position into an index; 0 and negative positions start at the first byte.
  const int q = std::max(position - 1, 0);
  if (q >= n) {
    position = q;
    return {};
  }
  // Leading blanks, tabs and NULs are passed over only to find the delimiter; the token still
  // begins at `q` and keeps them. "  ab cd" split at blanks from position 1 gives "  ab" and
  // position 6, then "cd" and position 8.
  int i = q;
  while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\0')) ++i;
  if (i == n) {
    position = n;
    return text.substr(q);
  }
  // One delimiter (a blank between the words of a log line) is the common case.
  const size_t stop = delimiters.size() == 1
                          ? text.find(delimiters[0], static_cast<size_t>(i))
                          : text.find_first_of(delimiters, static_cast<size_t>(i));
  // No delimiter left: the rest is the token, and the position lands just past the text, so the
  // next call returns an empty view.
  if (stop == std::string_view::npos) {
    position = n + 1;
    return text.substr(q);
  }
  // One step passes the delimiter, the other returns to 1-based counting.
  position = static_cast<int>(stop) + 2;
  return text.substr(q, stop - q);
}

int FindLast(int start, std::string_view text, std::string_view pattern) {
  const int n = static_cast<int>(text.size());
  const int m = static_cast<int>(pattern.size());
  // An empty pattern counts as absent.
  if (m == 0 || m > n) return 0;
  int from = n - m + 1;  // last position where the pattern can begin
  // Lowers the starting point but never raises it, so the comparison below stays inside `text`.
  // "?bc" in "abcabc" is found at 4 with -1, and at 1 with `start` 3. A `start` of 0 finds
  // nothing.
  if (start != -1) from = std::min(from, start);
  for (int p = from; p >= 1; --p) {
    int k = 0;
    while (k < m && (pattern[k] == '?' || pattern[k] == text[p - 1 + k])) ++k;
    if (k == m) return p;
  }
  return 0;
}

int LastFilledIndex(const std::string* slots, int n) {
  // Slots are 1-based: `slots[0]` is never looked at, and the array must reach index `n`.
  for (int i = n; i >= 1; --i) {
    if (!slots[i].empty()) return i;
  }
  return 0;
}

std::string TrimText(std::string_view text) {
  // Tabs are kept. A text of blanks and NULs alone moves `b` up to `e` and gives an empty string.
  size_t b = 0, e = text.size();
  while (b < e && IsBlankOrNul(text[b])) ++b;
  while (e > b && IsBlankOrNul(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

void ToPlainAscii(std::string& text) {
  // The same mapping as the plain terminal's for the codes from 128 up.
  for (char& c : text) {
    // Plain char may be signed, in which case codes from 128 up would be negative and fail the
    // comparison.
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= 128) c = Cp437AsAscii(byte);
  }
}

}  // namespace tlvx
