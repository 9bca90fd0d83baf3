// The file records are read in one piece and cut into lines in place.  The
// lines are sorted as small entries: the first eight bytes of the line as a
// big-endian number, and the line's place in the buffer.  Most comparisons
// end at that number without touching the lines, and entries that tie on
// it fall back to the byte comparison of the texts, so the order is the
// texts' byte order.  A million records cost the file's size plus 16 bytes
// a line.  The line count of CountLines bounds the lines taken, as it
// bounds the reading.
#include "analyser/sort/file_sort.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

#include "analyser/config/console_screens.h"
#include "analyser/config/run_records.h"
#include "analyser/sort/text_sort.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/text_sink.h"

namespace tlvx {

namespace {

constexpr int kOutOfMemory = 7;
constexpr char kCtrlZ = 26;

std::string ReadWholeFile(const std::string& path) {
  const int fd = OpenRawRead(path);
  std::string bytes;
  try {
    const int64_t length = FileLength(fd);
    bytes.resize(static_cast<size_t>(length));
    bytes.resize(ReadAt(fd, bytes.data(), bytes.size(), 0));
  } catch (...) {
    CloseFile(fd);
    throw;
  }
  CloseFile(fd);
  return bytes;
}

// One line to sort: its first bytes as a number that orders like them,
// and where it lies in the buffer.
struct SortEntry {
  uint64_t prefix = 0;
  uint32_t start = 0;
  uint32_t length = 0;
};

uint64_t PrefixOf(std::string_view line) {
  uint64_t prefix = 0;
  const size_t n = std::min<size_t>(line.size(), 8);
  for (size_t i = 0; i < 8; ++i) {
    prefix <<= 8;
    if (i < n) prefix |= static_cast<unsigned char>(line[i]);
  }
  return prefix;
}

// Sorts `lines` (views into `bytes`) by their bytes; equal prefixes (which
// also stand for lines shorter than eight bytes padded with zeros) are
// settled by the texts.
void SortLines(const std::string& bytes, std::vector<std::string_view>& lines) {
  if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
    SortTexts(lines, static_cast<int64_t>(lines.size()));
    return;
  }
  std::vector<SortEntry> entries;
  entries.reserve(lines.size());
  for (std::string_view line : lines) {
    entries.push_back({PrefixOf(line), static_cast<uint32_t>(line.data() - bytes.data()),
                       static_cast<uint32_t>(line.size())});
  }
  const char* base = bytes.data();
  std::sort(entries.begin(), entries.end(), [base](const SortEntry& a, const SortEntry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return TextBefore(std::string_view(base + a.start, a.length), std::string_view(base + b.start, b.length));
  });
  for (size_t i = 0; i < entries.size(); ++i) lines[i] = std::string_view(base + entries[i].start, entries[i].length);
}

}  // namespace

std::vector<std::string_view> CutIntoLines(std::string& bytes) {
  const size_t stop = bytes.find(kCtrlZ);
  if (stop != std::string::npos) bytes.resize(stop);
  std::vector<std::string_view> lines;
  const size_t n = bytes.size();
  size_t write = 0;
  size_t start = 0;
  bool afterLineFeed = false;
  for (size_t read = 0; read < n; ++read) {
    const char c = bytes[read];
    if (c == '\r' && !afterLineFeed) {
      lines.emplace_back(bytes.data() + start, write - start);
      if (read + 1 < n && bytes[read + 1] == '\n') ++read;
      start = write;
      continue;
    }
    if (c == 0) continue;
    afterLineFeed = c == '\n';
    bytes[write++] = c;
  }
  if (write > start) lines.emplace_back(bytes.data() + start, write - start);
  return lines;
}

void SortFileRecords() {
  ProgressSortLine("Sorting II...");
  try {
    const int64_t count = CountLines(kFileTemp, 4096);
    std::string bytes = ReadWholeFile(kFileTemp);
    std::vector<std::string_view> lines = CutIntoLines(bytes);
    if (count >= 0 && static_cast<size_t>(count) < lines.size()) lines.resize(static_cast<size_t>(count));
    SortLines(bytes, lines);
    TextSink out;
    try {
      OpenForWriting(out, kFileSorted);
      for (std::string_view line : lines) {
        // The lines go to the buffer as they are; EndLine resets the
        // column, which nothing else in this file needs.
        out.buffer.append(line);
        EndLine(out);
      }
      CloseSink(out);
    } catch (...) {
      AbandonSink(out);
      throw;
    }
  } catch (const std::bad_alloc&) {
    RaiseFailure(kOutOfMemory);
  }
}

}  // namespace tlvx
