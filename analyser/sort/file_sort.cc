// The file records are read in one piece and cut into lines in place, and
// the lines are sorted as small entries: eight bytes of the line as a
// big-endian number, and the line's place in the buffer.  The entries are
// sorted by the first eight bytes; each run that ties there is sorted again
// by the next eight, and so on, so every line is looked at once per eight
// bytes of common prefix instead of once per comparison.  Within a tie a
// line that ends in those eight bytes is a prefix of the others (the
// number pads with zeros) and comes first, the shorter before the longer:
// the result is the byte order of the texts.  A million records cost the
// file's size plus 32 bytes a line while sorting.  The line count of
// CountLines bounds the lines taken, as it bounds the reading.
#include "analyser/sort/file_sort.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "analyser/run/file_store.h"
#include "analyser/run/run_records.h"
#include "analyser/screens/console_screens.h"
#include "analyser/sort/text_sort.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/number_format.h"
#include "common/output_files.h"
#include "common/text_sink.h"

namespace tlvx {

namespace {

constexpr char kCtrlZ = 26;

std::string ReadWholeFile(const std::string& path) {
  const RawFile file(OpenOwnRead(path));
  std::string bytes(static_cast<size_t>(FileLength(file.fd)), '\0');
  bytes.resize(ReadAt(file.fd, bytes.data(), bytes.size(), 0));
  return bytes;
}

// One line to sort: eight of its bytes as a number that orders like them,
// and where it lies in the buffer.
struct SortEntry {
  uint64_t word = 0;
  uint32_t start = 0;
  uint32_t length = 0;
};

// Bytes depth .. depth+7 of the line, zero-padded past its end.
uint64_t WordAt(const char* base, const SortEntry& entry, size_t depth) {
  uint64_t word = 0;
  if (entry.length >= depth + 8) {
    std::memcpy(&word, base + entry.start + depth, 8);
    return std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
  }
  for (size_t i = depth; i < depth + 8; ++i) {
    word <<= 8;
    if (i < entry.length) word |= static_cast<unsigned char>(base[entry.start + i]);
  }
  return word;
}

// Sorts `lines` (views into `bytes`) by their bytes, eight at a time.
void SortLines(const std::string& bytes, std::vector<std::string_view>& lines) {
  if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
    SortTexts(lines, static_cast<int64_t>(lines.size()));
    return;
  }
  const char* base = bytes.data();
  std::vector<SortEntry> entries;
  entries.reserve(lines.size());
  for (std::string_view line : lines) {
    SortEntry entry{0, static_cast<uint32_t>(line.data() - base),
                    static_cast<uint32_t>(line.size())};
    entry.word = WordAt(base, entry, 0);
    entries.push_back(entry);
  }
  struct Range {
    size_t begin;
    size_t end;
    size_t depth;
  };
  std::vector<Range> pending{{0, entries.size(), 0}};
  while (!pending.empty()) {
    const Range range = pending.back();
    pending.pop_back();
    const size_t reach = range.depth + 8;  // lines up to this length end in the word
    std::sort(entries.begin() + static_cast<std::ptrdiff_t>(range.begin),
              entries.begin() + static_cast<std::ptrdiff_t>(range.end),
              [reach](const SortEntry& a, const SortEntry& b) {
                if (a.word != b.word) return a.word < b.word;
                const bool aGoesOn = a.length > reach;
                const bool bGoesOn = b.length > reach;
                if (aGoesOn != bGoesOn) return bGoesOn;
                return !aGoesOn && a.length < b.length;
              });
    for (size_t i = range.begin; i < range.end;) {
      size_t j = i + 1;
      while (j < range.end && entries[j].word == entries[i].word) ++j;
      size_t goesOn = i;  // the lines longer than `reach` follow the others
      while (goesOn < j && entries[goesOn].length <= reach) ++goesOn;
      if (j - goesOn > 1) {
        for (size_t k = goesOn; k < j; ++k) entries[k].word = WordAt(base, entries[k], reach);
        pending.push_back({goesOn, j, reach});
      }
      i = j;
    }
  }
  for (size_t i = 0; i < entries.size(); ++i)
    lines[i] = std::string_view(base + entries[i].start, entries[i].length);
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
  SortFileRecordsSilently();
}

namespace {

// A number in the default form (sign position, digits, a blank) at the
// start of `text`, which moves past it.
bool TakeNumber(std::string_view& text, int64_t& value) {
  if (text.empty() || (text[0] != ' ' && text[0] != '-')) return false;
  const bool negative = text[0] == '-';
  size_t at = 1;
  int64_t v = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    if (at > 18) return false;
    v = v * 10 + (text[at++] - '0');
  }
  if (at == 1 || at >= text.size() || text[at] != ' ') return false;
  value = negative ? -v : v;
  text.remove_prefix(at + 1);
  return true;
}

// A record line exactly as the log pass writes it, taken apart; false for
// any other line.
bool ParseFileLine(std::string_view line, std::string_view& node, std::string_view& name,
                   int64_t (&numbers)[3]) {
  size_t comma = line.find(',');
  if (comma == std::string_view::npos) return false;
  node = line.substr(0, comma);
  line.remove_prefix(comma + 1);
  comma = line.find(',');
  if (comma == std::string_view::npos) return false;
  name = line.substr(0, comma);
  line.remove_prefix(comma);
  for (int64_t& number : numbers) {
    if (line.empty() || line[0] != ',') return false;
    line.remove_prefix(1);
    if (!TakeNumber(line, number)) return false;
  }
  return line.empty();
}

constexpr size_t kReadBlock = size_t{1} << 20;

// The record file through the held store, which sorts it in bounded
// memory (sorted runs past its budget), written back as lines.  Only a
// file of the pass's own lines (CR LF after each, nothing the line reader
// would drop or cut otherwise) goes this way: false, with nothing
// written, for any other.
bool SortThroughStore() {
  const RawFile file(OpenOwnRead(kFileTemp));
  StartHoldingFiles();
  std::string pending;
  std::vector<char> block(kReadBlock);
  int64_t at = 0;
  for (;;) {
    const size_t got = ReadAt(file.fd, block.data(), block.size(), at);
    at += static_cast<int64_t>(got);
    pending.append(block.data(), got);
    size_t start = 0;
    for (;;) {
      const size_t end = pending.find("\r\n", start);
      if (end == std::string::npos) break;
      const std::string_view line(pending.data() + start, end - start);
      std::string_view node;
      std::string_view name;
      int64_t numbers[3] = {};
      for (const char c : line) {
        if (c == 0 || c == kCtrlZ || c == '\r' || c == '\n') {
          ReleaseHeldFiles();
          return false;
        }
      }
      if (!ParseFileLine(line, node, name, numbers)) {
        ReleaseHeldFiles();
        return false;
      }
      HoldFile(node, name, numbers[0], numbers[1], numbers[2]);
      start = end + 2;
    }
    pending.erase(0, start);
    if (got < block.size()) break;
  }
  if (!pending.empty()) {  // a last line without its line end
    ReleaseHeldFiles();
    return false;
  }
  SortHeldFiles();
  TextSink out;
  OpenForWriting(out, kFileSorted);
  std::vector<HeldFileRow> rows;
  while (NextHeldFiles(rows, 4096)) {
    for (const HeldFileRow& row : rows) {
      std::string& text = out.buffer;
      text.append(row.node);
      text += ',';
      text.append(row.fileName);
      for (const int64_t v : {row.bytesOut, row.bytesIn, row.cps}) {
        text += ',';
        AppendNumber(text, v);
      }
      EndLine(out);
    }
  }
  CloseSink(out);
  ReleaseHeldFiles();
  return true;
}

}  // namespace

void SortFileRecordsSilently() {
  if (FilesHeld()) {
    SortHeldFiles();
    return;
  }
  try {
    if (SortThroughStore()) return;
    const int64_t count = CountLines(kFileTemp, 4096);
    std::string bytes = ReadWholeFile(kFileTemp);
    std::vector<std::string_view> lines = CutIntoLines(bytes);
    if (count >= 0 && static_cast<size_t>(count) < lines.size())
      lines.resize(static_cast<size_t>(count));
    SortLines(bytes, lines);
    TextSink out;
    OpenForWriting(out, kFileSorted);
    for (std::string_view line : lines) {
      // The lines go to the buffer as they are; EndLine resets the
      // column, which nothing else in this file needs.
      out.buffer.append(line);
      EndLine(out);
    }
    CloseSink(out);
  } catch (const std::bad_alloc&) {
    RaiseFailure(kOutOfMemory);
  }
}

}  // namespace tlvx
