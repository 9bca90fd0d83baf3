// The message-record sort reads TLVXMTmp.$$$ twice.  The first pass scans
// it in large blocks, with the line rules of ReadLine (Ctrl-Z ends the
// file, a line ends at a CR not preceded by an LF, an LF after the CR
// belongs to the line end, NULs are dropped), and keeps for each record
// only its offset, its raw length and its key.  The second pass fetches
// each line by offset in key order.  Offsets are the true byte positions,
// so a dropped NUL cannot shift the lines that follow it.
#include "analyser/sort/message_sort.h"

#include <new>
#include <utility>
#include <string>
#include <vector>

#include "analyser/config/console_screens.h"
#include "analyser/config/run_records.h"
#include "analyser/sort/crc16.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/text_sink.h"

namespace tlvx {

namespace {

constexpr int kOutOfMemory = 7;
constexpr int kInputPastEnd = 62;
constexpr char kCtrlZ = 26;

// Sequential reader of raw blocks that also knows the file offset of the
// next byte it hands out.
struct BlockReader {
  int fd = -1;
  std::vector<char> block = std::vector<char>(1 << 16);
  size_t pos = 0;
  size_t end = 0;
  int64_t blockOffset = 0;  // file offset of block[0]
  bool done = false;        // end of file or Ctrl-Z seen

  // Next byte, or -1 at the end.
  int Next() {
    if (pos == end) {
      if (done) return -1;
      blockOffset += static_cast<int64_t>(end);
      end = ReadSome(fd, block.data(), block.size());
      pos = 0;
      if (end == 0) {
        done = true;
        return -1;
      }
    }
    const char c = block[pos];
    if (c == kCtrlZ) {
      done = true;
      end = pos;
      return -1;
    }
    ++pos;
    return static_cast<unsigned char>(c);
  }
  // Puts back the byte just taken by Next().
  void Unread() { --pos; }
  int64_t Offset() const { return blockOffset + static_cast<int64_t>(pos); }
};

// Reads one line into `text` (NULs dropped) and fills in its offset and raw
// length.  Returns false when nothing is left, as ReadLine would fail.
bool ScanLine(BlockReader& in, std::string& text, KeyedLine& line) {
  text.clear();
  line.offset = in.Offset();
  int c = in.Next();
  if (c < 0) return false;
  bool afterLineFeed = false;
  for (; c >= 0; c = in.Next()) {
    if (c == '\r' && !afterLineFeed) {
      line.length = static_cast<uint32_t>(in.Offset() - 1 - line.offset);
      const int next = in.Next();
      if (next >= 0 && next != '\n') in.Unread();
      return true;
    }
    if (c == 0) continue;
    afterLineFeed = c == '\n';
    text.push_back(static_cast<char>(c));
  }
  line.length = static_cast<uint32_t>(in.Offset() - line.offset);
  return true;
}

std::vector<KeyedLine> KeyRecords(const std::string& path, int64_t count) {
  std::vector<KeyedLine> lines;
  if (count < 0) count = 0;
  lines.reserve(static_cast<size_t>(count));
  BlockReader in;
  in.fd = OpenRawRead(path);
  std::string text;
  try {
    for (int64_t i = 0; i < count; ++i) {
      KeyedLine line;
      if (!ScanLine(in, text, line)) RaiseFailure(kInputPastEnd, path);
      line.key = AddressKey(text);
      lines.push_back(line);
    }
  } catch (...) {
    CloseFile(in.fd);
    throw;
  }
  CloseFile(in.fd);
  return lines;
}

void WriteSorted(const std::string& from, const std::string& to, const std::vector<KeyedLine>& lines) {
  const int fd = OpenRawRead(from);
  TextSink out;
  try {
    OpenForWriting(out, to);
    std::string raw;
    std::string text;
    for (const KeyedLine& line : lines) {
      raw.resize(line.length);
      if (ReadAt(fd, raw.data(), line.length, line.offset) != line.length) {
        RaiseFailure(kInputPastEnd, from);
      }
      text.clear();
      for (char c : raw) {
        if (c != 0) text.push_back(c);
      }
      WriteText(out, text);
      EndLine(out);
    }
    WriteText(out, kSortedEndMarker);
    EndLine(out);
    CloseSink(out);
  } catch (...) {
    AbandonSink(out);
    CloseFile(fd);
    throw;
  }
  CloseFile(fd);
}

}  // namespace

void SortByKey(std::span<KeyedLine> lines) {
  // Written with the 1-based indices of the method it follows, so that the
  // exchanges (and with them the order of equal keys) are exactly its own.
  auto at = [&lines](int64_t index) -> KeyedLine& { return lines[static_cast<size_t>(index - 1)]; };
  const int64_t count = static_cast<int64_t>(lines.size());
  int64_t gap = count;
  while (gap > 1) {
    gap /= 2;
    for (int64_t i = 1; i <= count - gap; ++i) {
      for (int64_t j = i; j >= 1; j -= gap) {
        if (at(j).key <= at(j + gap).key) break;
        std::swap(at(j), at(j + gap));
      }
    }
  }
}

void SortMessageRecords() {
  ProgressSortLine("Sorting I...");
  try {
    std::vector<KeyedLine> lines = KeyRecords(kMessageTemp, logPassTotals.messageRecordCount);
    SortByKey(lines);
    WriteSorted(kMessageTemp, kMessageSorted, lines);
  } catch (const std::bad_alloc&) {
    RaiseFailure(kOutOfMemory);
  }
  TextSink rows;
  OpenForWriting(rows, kRowTemp);
  CloseSink(rows);
}

}  // namespace tlvx
