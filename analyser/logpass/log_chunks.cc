// A chunk is filled to its size, then cut after its last LF; the bytes
// after that go to the front of the next chunk.  A line with no LF within
// a whole chunk is kept up to one byte past kMaxLineLength (enough to be
// cut as the line reader cuts it) and the rest of it is dropped as it is
// read, so a chunk never holds more than its size and one such line.
//
// While a log's format is still open the lines of each chunk are shown to
// the format detector in order; once it is settled (usually at the first
// line) a chunk is not looked at here at all.
#include "analyser/logpass/log_chunks.h"

#include <algorithm>

namespace tlvx {

namespace {

// The formats of the chunk's lines, while the detector is still open.
void TellFormats(ChunkReader& r, LogChunk& chunk) {
  FormatDetector& d = r.detector;
  chunk.switchAt = 0;
  if (d.decided != LogFormat::kAuto) {
    chunk.before = chunk.after = d.decided;
    return;
  }
  chunk.before = d.fallback;
  int64_t index = 0;
  bool settled = false;
  ForEachLine(chunk, [&](std::string_view line) {
    if (settled) return;
    FormatForLine(d, line);
    if (d.decided != LogFormat::kAuto) {
      settled = true;
      chunk.after = d.decided;
      chunk.switchAt = index;
      return;
    }
    ++index;
  });
  if (!settled) {
    chunk.after = d.fallback;
    chunk.switchAt = index;
  }
}

// Appends up to `room` bytes read from the log; 0 at its end.
size_t ReadInto(ChunkReader& r, LogChunk& chunk, size_t room) {
  if (chunk.buffer.size() < chunk.size + room)
    chunk.buffer.resize(std::max(chunk.size + room, chunk.buffer.size() * 2));
  const size_t got = ReadLogInput(r.input, chunk.buffer.data() + chunk.size, room);
  chunk.size += got;
  r.consumed += static_cast<int64_t>(got);
  return got;
}

size_t FindLast(const LogChunk& chunk, char c) { return chunk.bytes().rfind(c); }

// Drops the bytes of an overlong line from `from` on, up to its LF; true
// when the LF was among them (it and what follows are kept).
bool DropOverlong(LogChunk& chunk, size_t from) {
  const size_t lf = chunk.bytes().find('\n', from);
  if (lf == std::string_view::npos) {
    chunk.size = from;
    return false;
  }
  char* base = chunk.buffer.data();
  std::memmove(base + from, base + lf, chunk.size - lf);
  chunk.size -= lf - from;
  return true;
}

}  // namespace

void OpenChunkReader(ChunkReader& r, const std::string& path, size_t chunkBytes) {
  CloseLogInput(r.input);
  r.carry.clear();
  r.dropping = false;
  r.ended = false;
  r.consumed = 0;
  r.sequence = 0;
  r.chunkBytes = std::max<size_t>(chunkBytes, 1);
  StartFormatDetection(r.detector);
  OpenLogInput(r.input, path);
}

bool ReadChunk(ChunkReader& r, LogChunk& chunk) {
  if (r.ended) return false;
  chunk.size = 0;
  if (!r.carry.empty()) {
    if (chunk.buffer.size() < r.carry.size()) chunk.buffer.resize(r.carry.size());
    std::memcpy(chunk.buffer.data(), r.carry.data(), r.carry.size());
    chunk.size = r.carry.size();
    r.carry.clear();
  }
  chunk.last = false;
  chunk.finalLine = false;
  chunk.failure = nullptr;
  chunk.sequence = r.sequence++;
  // The start of an overlong line is kept up to here while its rest is dropped.
  const size_t keep = kMaxLineLength + 1;
  bool atEnd = false;
  try {
    for (;;) {
      if (r.dropping) {
        // Only the kept part of the line is in the chunk; read on to its LF.
        const size_t from = chunk.size;
        if (ReadInto(r, chunk, r.chunkBytes) == 0) {
          atEnd = true;
          break;
        }
        if (DropOverlong(chunk, from)) r.dropping = false;
        continue;
      }
      const size_t from = chunk.size;
      if (from >= r.chunkBytes) {
        const size_t lastLf = FindLast(chunk, '\n');
        if (lastLf != std::string_view::npos) {
          r.carry.assign(chunk.buffer.data() + lastLf + 1, chunk.size - lastLf - 1);
          chunk.size = lastLf + 1;
          break;
        }
        // One line fills the chunk: keep its start only.
        if (chunk.size > keep) {
          chunk.size = keep;
          r.dropping = true;
          continue;
        }
      }
      // A line longer than the chunk grows by a chunk's size at a time.
      const size_t room = from < r.chunkBytes ? r.chunkBytes - from : r.chunkBytes;
      if (ReadInto(r, chunk, room) == 0) {
        atEnd = true;
        break;
      }
    }
  } catch (...) {
    // The whole lines read so far are handled, then the failure.
    chunk.failure = std::current_exception();
    const size_t lastLf = FindLast(chunk, '\n');
    chunk.size = lastLf == std::string_view::npos ? 0 : lastLf + 1;
    chunk.last = true;
    r.ended = true;
  }
  if (atEnd) {
    // (A log that ends inside an overlong line has its kept start as its last line.)
    r.dropping = false;
    chunk.last = true;
    r.ended = true;
    // The bytes after the last LF are the last line; an empty log has one
    // empty line; a log that ends with LF has no line after it.
    chunk.finalLine = r.consumed == 0 || (chunk.size > 0 && chunk.buffer[chunk.size - 1] != '\n');
  }
  chunk.consumed = r.consumed;
  TellFormats(r, chunk);
  return true;
}

}  // namespace tlvx
