// Line-by-line reading of mailer logs and the language file.  The file is
// pulled in large chunks and lines are cut in place; a returned line is a
// view into the reader's buffer, valid until the next call.  A line ends at
// CR LF or at a LF alone; a CR alone is part of the line.  The lines do not
// depend on where chunk boundaries fall.  A line longer than
// kMaxLineLength is cut there: the rest of it is read and dropped.  A
// reader closes its file when it goes away.  The bytes come from a
// LogInput: a file or a stream, compressed or not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/log_input.h"

namespace tlvx {

/// Bytes asked for by one read of the file.
inline constexpr size_t kLogChunkSize = 256 * 1024;
/// The longest line handed out whole (1 MiB); the buffer never holds more
/// than this and two chunks.
inline constexpr size_t kMaxLineLength = 1024 * 1024;

struct LogReader {
  LogInput input;
  std::string buffer;  // bytes [begin, end) are read and not yet handed out
  size_t begin = 0;
  size_t end = 0;
  size_t scanned = 0;  // bytes from begin already known to hold no LF
  size_t chunkSize = kLogChunkSize;
  int64_t consumed = 0;  // bytes read from the file so far
  bool atEndOfFile = false;
  bool finished = false;  // the last line has been handed out

  LogReader() = default;
  LogReader(const LogReader&) = delete;
  LogReader& operator=(const LogReader&) = delete;
  /// Closes a file still open.
  ~LogReader();
};

/// Opens `path` (spelled as it is on disk; "-" is standard input) for
/// reading; raises a RunFailure when that fails.  `chunkSize` exists for
/// tests of chunk boundaries; `kind` tells what the file must be.
void OpenLogReader(LogReader& reader, const std::string& path, size_t chunkSize = kLogChunkSize,
                   InputKind kind = InputKind::kLog);
/// Next line without its line end.  Returns 0 while more lines follow and -1
/// with the last line (the line is valid in both cases).  An empty file has
/// one empty line; a final line end is not followed by an empty line.  Later
/// calls give an empty line and -1.  A read error raises its failure.
int ReadLogLine(LogReader& reader, std::string_view& line);
void CloseLogReader(LogReader& reader);

}  // namespace tlvx
