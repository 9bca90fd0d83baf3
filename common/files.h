// The file part of the platform layer: raw positioned reading, deletion and
// DOS-style name matching on a case-sensitive file system.  Every error is
// raised as a RunFailure with the matching failure number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tlvx {

/// Resolves a name the user gave: each path component matches exactly if
/// possible, otherwise without regard to case.  Returns `name` unchanged
/// when nothing matches.
std::string ResolveUserPath(std::string_view name);

/// Opens a regular file for raw reading; raises on failure (a directory is 75).
int OpenRawRead(const std::string& path);
/// Length of an open file in bytes.
int64_t FileLength(int fd);
/// Reads up to `count` bytes at `offset`; returns the number read.
size_t ReadAt(int fd, char* into, size_t count, int64_t offset);
/// Reads up to `count` bytes from the current position.
size_t ReadSome(int fd, char* into, size_t count);
void CloseFile(int fd);

/// Deletes `path`; raises when that fails.
void DeleteFile(const std::string& path);
/// Deletes `path` if it exists; never raises.
void DeleteIfPresent(const std::string& path);

}  // namespace tlvx
