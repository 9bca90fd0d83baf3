// Where the bytes of a log come from: a file, or a stream (standard input
// named "-", a FIFO, /dev/stdin), either of them plain or compressed with
// gzip, bzip2, xz or zstd.  The compression is recognised by the first
// bytes, never by the name, and undone on the way, so the line reader sees
// the log's own bytes whatever it was stored as.  One rule holds for every
// format: streams may follow each other (as cat of two files makes them),
// zero bytes may stand between and after them (padding), anything else
// after a stream, a damaged stream and a cut-off one fail the run, and an
// empty log compressed is an empty log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tlvx {

/// What a file must be to be read.  A log is named by the user on purpose
/// and may be a stream; any other file read this way (the language file)
/// must pass OpenCheckedRead.
enum class InputKind { kLog, kCheckedFile };

/// The name that stands for standard input.
inline constexpr std::string_view kStandardInputName = "-";

/// At most this much memory goes to the decoder of an xz or zstd log (the
/// dictionary or window its compressor chose: 65 MiB for xz -9, 128 MiB for
/// zstd's own default limit); a log that needs more is refused with a line
/// that says how to decompress it outside.
inline constexpr uint64_t kDecoderMemoryLimit = uint64_t{128} << 20;

struct LogDecoder;  // the decompressor of a compressed log

struct LogInput {
  int fd = -1;
  bool ownsFd = false;  // false for standard input, which stays open
  std::string name;     // for messages: the path, or "standard input"
  std::string head;     // bytes read to recognise the format, not yet handed on
  size_t headUsed = 0;
  const char* format = "";        // "gzip", "bzip2", "xz", "zstd"; "" when plain
  LogDecoder* decoder = nullptr;  // for a compressed log
  bool stream = false;            // no file to read again from its start
  bool truncationTold = false;    // the warning of a log cut while read is out
};

/// True when the log's bytes are decompressed on the way.
inline bool IsCompressed(const LogInput& input) { return input.format[0] != '\0'; }

/// The compression `firstBytes` (the start of a log) call for: "gzip",
/// "bzip2", "xz" or "zstd"; "" for a plain log.
const char* CompressionOf(std::string_view firstBytes);
/// True when `path` names standard input or a file that is read as a
/// stream (a FIFO, a character device such as /dev/stdin on a pipe).
bool IsStreamLog(std::string_view path);
/// True when a log can be read under `name`: a regular file as FileExists
/// finds it (wildcards, case), standard input, or a stream.
bool LogExists(std::string_view name);

/// Opens `path` ("-": standard input), reads its first bytes and sets up
/// the decoder they call for.  A failure raises a RunFailure that names it.
void OpenLogInput(LogInput& input, const std::string& path, InputKind kind = InputKind::kLog);
/// Up to `count` bytes of the log, decompressed; 0 at its end.  A read
/// error or damaged compressed data raises a RunFailure that names the log.
size_t ReadLogInput(LogInput& input, char* into, size_t count);
/// Closes the file (not standard input) and frees the decoder; never raises.
void CloseLogInput(LogInput& input);

}  // namespace tlvx
