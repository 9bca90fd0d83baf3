// The file part of the platform layer: raw positioned reading, deletion and
// DOS-style name matching on a case-sensitive file system.  Every error is
// raised as a RunFailure with the matching failure number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tlvx {

/// Resolves a name the user gave: each path component matches exactly if
/// possible, otherwise without regard to case.  Returns `name` unchanged
/// when nothing matches.  "/" and "\" both separate components.
std::string ResolveUserPath(std::string_view name);

/// True when `a` and `b` differ at most in the case of the letters a..z.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);
/// Entry names of directory `dir` ("" = current) equal to `name` without
/// regard to case, in byte order; empty when none or unreadable.
std::vector<std::string> NamesIgnoringCase(const std::string& dir, std::string_view name);

/// Opens a regular file for raw reading; raises on failure (a directory or
/// any other non-regular file is 75 "Access denied").
int OpenRawRead(const std::string& path);
/// Length of an open file in bytes.
int64_t FileLength(int fd);
/// Reads up to `count` bytes at `offset`; returns the number read, which is
/// less than `count` only at the end of the file.
size_t ReadAt(int fd, char* into, size_t count, int64_t offset);
/// Reads up to `count` bytes from the current position (one read; 0 at the
/// end of the file).
size_t ReadSome(int fd, char* into, size_t count);
/// Closes `fd` (nothing for -1); never raises.
void CloseFile(int fd);

/// An open raw file, closed when it goes out of scope.
struct RawFile {
  int fd = -1;

  explicit RawFile(int opened) : fd(opened) {}
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;
  ~RawFile() { CloseFile(fd); }
};

/// True when anything at all stands under `path`, a dangling link too.
bool EntryExists(const std::string& path);

/// True when `path` names an existing directory.  FileExists answers false
/// for a directory; this tells "cannot be read" apart from "not there".
bool IsDirectoryPath(const std::string& path);

/// Deletes `path`; raises when that fails.
void DeleteFile(const std::string& path);
/// Deletes `path` if it exists; never raises.
void DeleteIfPresent(const std::string& path);

}  // namespace tlvx
