// The file records are read in one piece and cut into lines in place; only
// views of the lines are sorted, so a million records cost the file's size
// plus 16 bytes a line.  The line count of CountLines bounds the lines
// taken, as it bounds the reading.
#include "analyser/sort/file_sort.h"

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
    SortTexts(lines, static_cast<int64_t>(lines.size()));
    TextSink out;
    try {
      OpenForWriting(out, kFileSorted);
      for (std::string_view line : lines) {
        WriteText(out, line);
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
