// The reader keeps one buffer.  Lines are cut out of it in place with
// memchr for LF; when no LF is left, the unfinished tail moves to the front
// and the rest of the buffer is refilled, so the tail is always joined whole
// to what follows and no byte depends on a chunk boundary.  The buffer
// grows only for a line longer than itself.
//
// Whether a line is the last one is known only when nothing follows it, so
// a line whose LF is the last byte read is not handed out until one more
// read has told whether the file goes on.
#include "common/line_reader.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>

#include "common/files.h"

namespace tlvx {

namespace {

void Refill(LogReader& r) {
  char* base = r.buffer.data();
  if (r.begin > 0) {
    std::memmove(base, base + r.begin, r.end - r.begin);
    r.end -= r.begin;
    r.begin = 0;
  }
  if (r.end == r.buffer.size()) {
    r.buffer.resize(std::max(r.chunkSize, r.buffer.size() * 2));
    base = r.buffer.data();
  }
  const size_t room = std::min(r.buffer.size() - r.end, r.chunkSize);
  const size_t got = ReadSome(r.fd, base + r.end, room);
  if (got == 0) {
    r.atEndOfFile = true;
  } else {
    r.end += got;
    r.consumed += static_cast<int64_t>(got);
  }
}

}  // namespace

void OpenLogReader(LogReader& reader, const std::string& path, size_t chunkSize) {
  CloseLogReader(reader);
  reader.fd = OpenRawRead(path);
  reader.chunkSize = std::max<size_t>(chunkSize, 1);
  reader.buffer.assign(reader.chunkSize, '\0');
  posix_fadvise(reader.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

int ReadLogLine(LogReader& r, std::string_view& line) {
  if (r.finished) {
    line = {};
    return -1;
  }
  for (;;) {
    const char* base = r.buffer.data();
    const size_t from = r.begin + r.scanned;
    const void* hit = std::memchr(base + from, '\n', r.end - from);
    if (hit != nullptr) {
      const size_t lf = static_cast<size_t>(static_cast<const char*>(hit) - base);
      const size_t next = lf + 1;
      if (next == r.end && !r.atEndOfFile) {
        r.scanned = lf - r.begin;  // found again at once after the refill
        Refill(r);
        continue;
      }
      const size_t stop = lf > r.begin && base[lf - 1] == '\r' ? lf - 1 : lf;
      line = std::string_view(base + r.begin, stop - r.begin);
      r.begin = next;
      r.scanned = 0;
      if (next == r.end) {
        r.finished = true;
        return -1;
      }
      return 0;
    }
    r.scanned = r.end - r.begin;
    if (r.atEndOfFile) {
      line = std::string_view(base + r.begin, r.end - r.begin);
      r.begin = r.end;
      r.finished = true;
      return -1;
    }
    Refill(r);
  }
}

void CloseLogReader(LogReader& reader) {
  CloseFile(reader.fd);
  reader = LogReader{};
}

}  // namespace tlvx
