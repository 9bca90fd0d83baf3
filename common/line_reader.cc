// The reader keeps one buffer.  Lines are cut out of it in place with
// memchr for LF; when no LF is left, the unfinished tail moves to the front
// and the rest of the buffer is refilled, so the tail is always joined whole
// to what follows and no byte depends on a chunk boundary.  The buffer
// grows only for a line longer than itself.
//
// Whether a line is the last one is known only when nothing follows it, so
// a line whose LF is the last byte read is not handed out until one more
// read has told whether the file goes on.
//
// A line longer than kMaxLineLength (a log damaged by a crash can hold
// gigabytes of NULs without a line end) keeps its first kMaxLineLength
// bytes; the rest is read and dropped up to the line end, so the buffer
// never grows past the limit and a chunk.
#include "common/line_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace tlvx {

namespace {

// The most the buffer needs.  Before a refill the bytes not yet handed out
// are at most a line at the limit with its CR and one chunk (a line is cut
// as soon as it is longer); the refill adds one chunk more.
size_t BufferLimit(const LogReader& r) { return kMaxLineLength + 2 + 2 * r.chunkSize; }

// Reads the next chunk (or what is left of the buffer's room) behind `end`.
void ReadMore(LogReader& r) {
  const size_t room = std::min(r.buffer.size() - r.end, r.chunkSize);
  const size_t got = ReadLogInput(r.input, r.buffer.data() + r.end, room);
  if (got == 0) {
    r.atEndOfFile = true;
  } else {
    r.end += got;
    r.consumed += static_cast<int64_t>(got);
  }
}

// Moves the bytes not yet handed out to the front of the buffer.
void Compact(LogReader& r) {
  if (r.begin == 0) return;
  char* base = r.buffer.data();
  std::memmove(base, base + r.begin, r.end - r.begin);
  r.end -= r.begin;
  r.begin = 0;
}

void Refill(LogReader& r) {
  Compact(r);
  if (r.end == r.buffer.size()) {
    // A new string of the exact size: growing in place could double the
    // allocation past the limit.
    std::string bigger(std::min(std::max(r.chunkSize, r.buffer.size() * 2), BufferLimit(r)), '\0');
    std::memcpy(bigger.data(), r.buffer.data(), r.end);
    r.buffer.swap(bigger);
  }
  ReadMore(r);
}

// The line from `begin` has no LF yet and is longer than the limit: keeps
// its first kMaxLineLength bytes at the front of the buffer and drops the
// rest up to and including its LF; what follows the LF is left right behind
// the kept part.  Returns -1 when the file ended with this line.
int CutLongLine(LogReader& r, std::string_view& line) {
  Compact(r);
  char* base = r.buffer.data();
  const size_t keep = kMaxLineLength;
  for (;;) {
    const void* hit = std::memchr(base + keep, '\n', r.end - keep);
    if (hit != nullptr) {
      const size_t after = static_cast<size_t>(static_cast<const char*>(hit) - base) + 1;
      std::memmove(base + keep, base + after, r.end - after);
      r.end = keep + (r.end - after);
      break;
    }
    r.end = keep;
    if (r.atEndOfFile) break;
    ReadMore(r);
  }
  line = std::string_view(base, keep);
  r.begin = keep;
  r.scanned = 0;
  // Is there a line after this one?  The kept part stays where it is.
  if (r.begin == r.end && !r.atEndOfFile) ReadMore(r);
  if (r.begin == r.end) {
    r.finished = true;
    return -1;
  }
  return 0;
}

}  // namespace

void OpenLogReader(LogReader& reader, const std::string& path, size_t chunkSize, InputKind kind) {
  CloseLogReader(reader);
  OpenLogInput(reader.input, path, kind);
  reader.chunkSize = std::max<size_t>(chunkSize, 1);
  reader.buffer.assign(reader.chunkSize, '\0');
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
      line = std::string_view(base + r.begin, std::min(stop - r.begin, kMaxLineLength));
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
      line = std::string_view(base + r.begin, std::min(r.end - r.begin, kMaxLineLength));
      r.begin = r.end;
      r.finished = true;
      return -1;
    }
    // Even a CR LF after these bytes would leave more than the limit.
    if (r.end - r.begin > kMaxLineLength + 1) return CutLongLine(r, line);
    Refill(r);
  }
}

LogReader::~LogReader() { CloseLogInput(input); }

void CloseLogReader(LogReader& reader) {
  // Readers are neither copied nor moved, so a fresh one is made in place.
  std::destroy_at(&reader);
  std::construct_at(&reader);
}

}  // namespace tlvx
