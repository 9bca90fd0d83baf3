// Finding and rewriting bytes of a program file on disk.  The search walks
// the file in fixed blocks, as the name dialogue has always done; the patch
// never writes into the file itself (a running program cannot be opened for
// writing) but replaces it whole by a patched copy, so that an interrupted
// update leaves either the old file or the new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tlvx {

/// Bytes read per step of the marker search.  Consecutive blocks overlap by
/// the marker's length, so a marker split between two blocks is found.
inline constexpr size_t kMarkerSearchBlock = 4096;

/// The byte offset of the first `marker` in the open file `fd`, or -1 when
/// there is none.  A read error raises its failure.
int64_t FindMarker(int fd, std::string_view marker);

/// 0 when PatchFileBytes could replace the file at `path` (it may be
/// written, and a file can be made beside it); otherwise the errno that
/// stands in the way.  Changes nothing.
int ReplaceabilityProblem(const std::string& path);

/// Replaces the bytes at `offset` of the file at `path` by `bytes`; no other
/// byte changes.  The patched copy is written beside the file, given the
/// file's permissions (and owner, where allowed), flushed to disk and
/// renamed over the file.  Returns false, changing nothing, when `expected`
/// does not stand at `offset` (the file changed since it was searched).  A
/// file that may not be written, or any failure on the way, raises its
/// failure; the file is then unchanged and the copy removed.
bool PatchFileBytes(const std::string& path, int64_t offset, std::string_view expected,
                    std::string_view bytes);

}  // namespace tlvx
