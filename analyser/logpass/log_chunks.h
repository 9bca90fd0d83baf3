// A log cut into chunks of whole lines for the log pass: about kChunkBytes
// each, cut after a line end, read one after the other from a file or a
// stream, plain or compressed.  The lines of the chunks, one after the
// other, are exactly the lines ReadLogLine gives for the same log: a line
// ends at LF (a CR before it is dropped), a last line without a line end
// counts, an empty log is one empty line, and a line longer than
// kMaxLineLength keeps its first kMaxLineLength bytes.  Each chunk also
// says which format its lines are read in (the log's format is told from
// its first lines, in order, as they are read).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analyser/logpass/log_format.h"
#include "common/line_reader.h"
#include "common/log_input.h"

namespace tlvx {

inline constexpr size_t kChunkBytes = size_t{1} << 20;

struct LogChunk {
  std::string buffer;  // bytes() and room; it only grows, so it is not filled anew each time
  size_t size = 0;
  bool last = false;           // the log's last chunk
  bool finalLine = false;      // the bytes after the last LF are a line (perhaps empty)
  std::exception_ptr failure;  // the reading failed after these lines
  int64_t consumed = 0;        // bytes read from the log up to the end of this chunk
  // Lines before `switchAt` are read in `before`, the others in `after`.
  LogFormat before = LogFormat::kBinkley;
  LogFormat after = LogFormat::kBinkley;
  int64_t switchAt = 0;
  int64_t sequence = 0;  // the chunk's place in the log, from 0

  /// Lines each ended by LF; after the last LF maybe the log's last line.
  std::string_view bytes() const { return {buffer.data(), size}; }
};

struct ChunkReader {
  LogInput input;
  FormatDetector detector;
  std::string carry;      // the start of a line whose end is not read yet
  bool dropping = false;  // the rest of an overlong line is being dropped
  bool ended = false;     // the last chunk was made
  int64_t consumed = 0;
  int64_t sequence = 0;
  size_t chunkBytes = kChunkBytes;

  ChunkReader() = default;
  ChunkReader(const ChunkReader&) = delete;
  ChunkReader& operator=(const ChunkReader&) = delete;
  ~ChunkReader() { CloseLogInput(input); }
};

/// Opens the log at `path` ("-": standard input); raises when that fails.
/// `chunkBytes` exists for tests that cut logs into small chunks.
void OpenChunkReader(ChunkReader& reader, const std::string& path, size_t chunkBytes = kChunkBytes);
/// Fills `chunk` with the next lines and their formats.  A read failure
/// does not raise: the chunk holds the whole lines read before it and
/// `failure`, and is the last.  False once the last chunk was made.
bool ReadChunk(ChunkReader& reader, LogChunk& chunk);

/// Calls `take(line)` for each line of `chunk`, in order.
template <class Take>
void ForEachLine(const LogChunk& chunk, Take&& take) {
  const char* start = chunk.buffer.data();
  const char* const end = start + chunk.size;
  auto line = [&](const char* lf) __attribute__((always_inline)) {
    size_t size = static_cast<size_t>(lf - start);
    if (size > 0 && start[size - 1] == '\r') --size;
    take(std::string_view(start, size < kMaxLineLength ? size : kMaxLineLength));
    start = lf + 1;
  };
  const char* p = start;
#if defined(__SSE2__)
  // The line ends of 64 bytes at a time as one mask: log lines are short,
  // so a call to memchr for each would cost more than the search itself.
  const __m128i newline = _mm_set1_epi8('\n');
  auto ends = [&](const char* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<uint64_t>(
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, newline))));
  };
  for (; end - p >= 64; p += 64) {
    uint64_t lfs = ends(p) | ends(p + 16) << 16 | ends(p + 32) << 32 | ends(p + 48) << 48;
    for (; lfs != 0; lfs &= lfs - 1) line(p + std::countr_zero(lfs));
  }
#endif
  for (;;) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (lf == nullptr) break;
    line(lf);
    p = lf + 1;
  }
  if (chunk.finalLine) {
    const size_t size = static_cast<size_t>(end - start);
    take(std::string_view(start, size < kMaxLineLength ? size : kMaxLineLength));
  }
}

}  // namespace tlvx
