// The message-record sort holds one 64-bit word per record: the address
// key in the top 16 bits, the byte offset of the line below it.  The
// halving-gap insertion runs on these words comparing only the keys, so its
// moves (and with them the order of equal keys, which decides how the rows
// of colliding nodes come out) are those of the record-pair sort.
//
// Keying reads TLVXMTmp.$$$ in large blocks and finds each line end with
// memchr; the key is computed on the line where it lies.  The line rules
// are those of ReadLine for this file: Ctrl-Z ends the file, a line ends at
// a CR not preceded by an LF, an LF right after that CR belongs to the line
// end, NULs are dropped.  A block with a NUL or Ctrl-Z in it, or a line
// with an LF in it, takes the byte-by-byte scan; offsets are true byte
// positions either way.
//
// The copy runs in windows of consecutive sorted records.  A window's
// records are put in offset order, their lines fetched with large
// sequential reads into a store, and the window is then written in key
// order.  No line is read by a call of its own, and the memory is the words
// plus one window.
#include "analyser/sort/message_sort.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analyser/run/message_store.h"
#include "analyser/run/run_records.h"
#include "analyser/run/run_threads.h"
#include "analyser/screens/console_screens.h"
#include "analyser/sort/crc16.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/output_files.h"
#include "common/text_sink.h"

namespace tlvx {

namespace {

constexpr char kCtrlZ = 26;

constexpr int kKeyShift = 48;
constexpr uint64_t kOffsetMask = (uint64_t{1} << kKeyShift) - 1;

constexpr size_t kBlockSize = size_t{1} << 20;  // reads of both passes
constexpr size_t kWindowBits = 18;
constexpr size_t kMaxWindow = size_t{1} << kWindowBits;  // records per window
constexpr size_t kMinWindow = 4096;
constexpr int64_t kWindowBytes = int64_t{12} << 20;  // aim for the store
constexpr uint64_t kWindowIndexMask = (uint64_t{1} << kWindowBits) - 1;
constexpr uint64_t kMaxWindowOffset = uint64_t{1} << (64 - kWindowBits);

void SortMessageFile(size_t windowRecords);
void SortHeldMessages();

inline int64_t OffsetOf(uint64_t entry) { return static_cast<int64_t>(entry & kOffsetMask); }

// True when `data[0, size)` holds neither NUL nor Ctrl-Z, so that line
// ends can be found with memchr alone.
bool IsPlain(const char* data, size_t size) {
  return std::memchr(data, 0, size) == nullptr && std::memchr(data, kCtrlZ, size) == nullptr;
}

// Index of the byte that ends the line starting at `from`: a CR not
// preceded by an LF (NULs between them do not count), or a Ctrl-Z; `end`
// when the data runs out first.  `plain` is IsPlain of the data.
size_t FindLineEnd(const char* data, size_t from, size_t end, bool plain) {
  size_t i = from;
  if (plain) {
    const void* cr = std::memchr(data + from, '\r', end - from);
    if (cr == nullptr) return end;
    const size_t at = static_cast<size_t>(static_cast<const char*>(cr) - data);
    const void* lf = std::memchr(data + from, '\n', at - from);
    if (lf == nullptr) return at;
    i = static_cast<size_t>(static_cast<const char*>(lf) - data);
  }
  bool afterLineFeed = false;
  for (; i < end; ++i) {
    const char c = data[i];
    if (c == kCtrlZ) return i;
    if (c == '\r' && !afterLineFeed) return i;
    if (c != 0) afterLineFeed = c == '\n';
  }
  return end;
}

// Appends `data[0, size)` to `out` without its NULs.
void AppendWithoutNuls(std::string& out, const char* data, size_t size, bool plain) {
  if (plain) {
    out.append(data, size);
    return;
  }
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != 0) out.push_back(data[i]);
  }
}

// Sequential reader of large blocks for the keying pass.  `data[pos, end)`
// is unread; `base` is the file offset of data[0].
struct BlockReader {
  int fd = -1;
  std::vector<char> data = std::vector<char>(kBlockSize);
  size_t pos = 0;
  size_t end = 0;
  int64_t base = 0;
  bool fileDone = false;  // nothing more to read from the file
  bool plain = true;      // IsPlain of data[0, end)
  bool allPlain = true;   // every block read so far was plain

  // Keeps data[pos, end), reads more behind it (growing the block when the
  // unread part already fills it) and returns false when the file had
  // already ended.
  bool ReadMore() {
    if (fileDone) return false;
    if (pos > 0) {
      std::memmove(data.data(), data.data() + pos, end - pos);
      base += static_cast<int64_t>(pos);
      end -= pos;
      pos = 0;
    }
    if (end == data.size()) data.resize(data.size() * 2);
    while (end < data.size()) {
      const size_t got = ReadSome(fd, data.data() + end, data.size() - end);
      if (got == 0) {
        fileDone = true;
        break;
      }
      end += got;
    }
    plain = IsPlain(data.data(), end);
    allPlain = allPlain && plain;
    return true;
  }
};

// The next line and its file offset, moving past it; false when no line is
// left (the end of the file or a Ctrl-Z where the line would start).  The
// line is a view into the block, or into `scratch` when the block holds
// NULs, valid until the next call.
bool NextRecordLine(BlockReader& in, std::string& scratch, std::string_view& line, int64_t& offset,
                    bool& stopped) {
  for (;;) {
    if (stopped) return false;
    if (in.pos == in.end) in.ReadMore();
    if (in.pos == in.end || in.data[in.pos] == kCtrlZ) return false;
    const size_t lineEnd = FindLineEnd(in.data.data(), in.pos, in.end, in.plain);
    // The byte after a CR must be at hand to tell whether it is an LF.
    const bool needMore = lineEnd == in.end || (in.data[lineEnd] == '\r' && lineEnd + 1 == in.end);
    if (needMore && in.ReadMore()) continue;

    offset = in.base + static_cast<int64_t>(in.pos);
    const char* start = in.data.data() + in.pos;
    const size_t length = lineEnd - in.pos;
    if (in.plain) {
      line = std::string_view(start, length);
    } else {
      scratch.clear();
      AppendWithoutNuls(scratch, start, length, false);
      line = scratch;
    }

    if (lineEnd == in.end || in.data[lineEnd] == kCtrlZ) {
      stopped = true;  // the file ended with this line
      in.pos = lineEnd;
    } else {
      in.pos = lineEnd + 1;
      if (in.pos < in.end && in.data[in.pos] == '\n') ++in.pos;
    }
    return true;
  }
}

// Keys the next line and moves past it; false when no line is left.
bool KeyNextLine(BlockReader& in, std::string& scratch, uint64_t& entry, bool& stopped) {
  std::string_view line;
  int64_t offset = 0;
  if (!NextRecordLine(in, scratch, line, offset, stopped)) return false;
  if (static_cast<uint64_t>(offset) > kOffsetMask) RaiseFailure(kOutOfMemory);
  entry = (uint64_t{AddressKey(line)} << kKeyShift) | static_cast<uint64_t>(offset);
  return true;
}

// What the keying pass found out about the file besides the words.
struct KeyedFile {
  int64_t spanned = 0;    // bytes up to the end of the last record line
  bool allPlain = false;  // no NUL or Ctrl-Z in those bytes
};

// The packed words of the first `count` lines in file order.
std::vector<uint64_t> KeyRecords(const std::string& path, int64_t count, KeyedFile& keyed) {
  std::vector<uint64_t> entries;
  if (count < 0) count = 0;
  entries.reserve(static_cast<size_t>(count));
  const RawFile file(OpenOwnRead(path));
  BlockReader in;
  in.fd = file.fd;
  std::string scratch;
  bool stopped = false;
  for (int64_t i = 0; i < count; ++i) {
    uint64_t entry = 0;
    if (!KeyNextLine(in, scratch, entry, stopped)) RaiseFailure(kInputPastEnd, path);
    entries.push_back(entry);
  }
  keyed.spanned = in.base + static_cast<int64_t>(in.pos);
  keyed.allPlain = in.allPlain;
  return entries;
}

// One window's lines in the order they are fetched, and where each
// record's line lies in that store.
struct WindowStore {
  std::string bytes;
  std::vector<uint64_t> byOffset;  // (offset << kWindowBits) | index in window
  std::vector<uint64_t> spare;     // work area of the offset sort
  std::vector<size_t> fetchedEnd;  // store end of each line, in fetch order
  std::vector<size_t> start;       // by index in window
  std::vector<uint32_t> length;
};

// Puts `items` in ascending order of their bits from kWindowBits up to
// `topBit` (the offsets, which are all different), by radix passes.
void SortByOffset(std::vector<uint64_t>& items, std::vector<uint64_t>& spare, int topBit) {
  constexpr int kDigitBits = 11;
  constexpr size_t kBuckets = size_t{1} << kDigitBits;
  spare.resize(items.size());
  std::vector<size_t> counts(kBuckets);
  for (int shift = static_cast<int>(kWindowBits); shift < topBit; shift += kDigitBits) {
    std::fill(counts.begin(), counts.end(), 0);
    for (const uint64_t item : items) ++counts[(item >> shift) & (kBuckets - 1)];
    size_t sum = 0;
    for (size_t& count : counts) {
      const size_t here = count;
      count = sum;
      sum += here;
    }
    for (const uint64_t item : items) spare[counts[(item >> shift) & (kBuckets - 1)]++] = item;
    items.swap(spare);
  }
}

// A piece of the unsorted file read at some offset.
struct Chunk {
  std::vector<char> data = std::vector<char>(kBlockSize);
  int64_t base = 0;
  size_t size = 0;
  bool atFileEnd = false;
  bool plain = true;
  bool filePlain = false;  // the record lines hold no NUL or Ctrl-Z at all

  void Load(int fd, int64_t offset) {
    base = offset;
    size = ReadAt(fd, data.data(), data.size(), offset);
    atFileEnd = size < data.size();
    // Bytes past the record lines may hold anything, but a line's end is
    // found before them, so a plain file needs no look at each chunk.
    plain = filePlain || IsPlain(data.data(), size);
  }
};

// Fetches the lines of `window` (sorted words) into `store`.
void FetchWindow(int fd, const std::string& from, std::span<const uint64_t> window, Chunk& chunk,
                 WindowStore& store) {
  const size_t n = window.size();
  store.bytes.clear();
  store.byOffset.resize(n);
  store.fetchedEnd.resize(n);
  store.start.resize(n);
  store.length.resize(n);
  uint64_t highest = 0;
  for (size_t k = 0; k < n; ++k) {
    const uint64_t offset = static_cast<uint64_t>(OffsetOf(window[k]));
    if (offset >= kMaxWindowOffset) RaiseFailure(kOutOfMemory);
    store.byOffset[k] = (offset << kWindowBits) | k;
    highest = std::max(highest, offset);
  }
  int topBit = static_cast<int>(kWindowBits);
  while (topBit < 64 && (highest >> (topBit - static_cast<int>(kWindowBits))) != 0) ++topBit;
  SortByOffset(store.byOffset, store.spare, topBit);

  chunk.size = 0;
  chunk.atFileEnd = false;
  for (size_t r = 0; r < n; ++r) {
    const int64_t offset = static_cast<int64_t>(store.byOffset[r] >> kWindowBits);
    size_t lineEnd = 0;
    for (;;) {
      const bool inside =
          offset >= chunk.base && offset < chunk.base + static_cast<int64_t>(chunk.size);
      if (inside) {
        const size_t from = static_cast<size_t>(offset - chunk.base);
        lineEnd = FindLineEnd(chunk.data.data(), from, chunk.size, chunk.plain);
        if (lineEnd < chunk.size || chunk.atFileEnd) break;
        if (from == 0) chunk.data.resize(chunk.data.size() * 2);  // a line longer than the chunk
      } else if (chunk.atFileEnd && chunk.base <= offset) {
        RaiseFailure(kInputPastEnd, from);  // the file shrank since it was keyed
      }
      chunk.Load(fd, offset);
    }
    const size_t from = static_cast<size_t>(offset - chunk.base);
    AppendWithoutNuls(store.bytes, chunk.data.data() + from, lineEnd - from, chunk.plain);
    store.fetchedEnd[r] = store.bytes.size();
  }
  // Where each record's line lies, by its place in the window; a loop of
  // its own, since these stores land all over the arrays.
  size_t begin = 0;
  for (size_t r = 0; r < n; ++r) {
    const size_t k = static_cast<size_t>(store.byOffset[r] & kWindowIndexMask);
    store.start[k] = begin;
    store.length[k] = static_cast<uint32_t>(store.fetchedEnd[r] - begin);
    begin = store.fetchedEnd[r];
  }
}

// Records per window: a store of about kWindowBytes for lines of the
// average length.
size_t WindowSize(int64_t spanned, size_t count) {
  if (count == 0) return kMinWindow;
  const int64_t average = std::max<int64_t>(1, spanned / static_cast<int64_t>(count));
  const int64_t records = kWindowBytes / average;
  return static_cast<size_t>(std::clamp<int64_t>(records, kMinWindow, kMaxWindow));
}

void WriteSorted(const std::string& from, const std::string& to,
                 const std::vector<uint64_t>& entries, const KeyedFile& keyed,
                 size_t windowRecords) {
  const RawFile in(OpenOwnRead(from));
  TextSink out;
  OpenForWriting(out, to);
  const size_t windowSize = windowRecords > 0 ? std::min(windowRecords, kMaxWindow)
                                              : WindowSize(keyed.spanned, entries.size());
  WindowStore store;
  Chunk chunk;
  chunk.filePlain = keyed.allPlain;
  for (size_t first = 0; first < entries.size(); first += windowSize) {
    const size_t n = std::min(windowSize, entries.size() - first);
    FetchWindow(in.fd, from, std::span<const uint64_t>(entries.data() + first, n), chunk, store);
    constexpr size_t kAhead = 8;  // lines whose bytes are asked for early
    for (size_t k = 0; k < n; ++k) {
      if (k + kAhead < n) __builtin_prefetch(store.bytes.data() + store.start[k + kAhead]);
      // Record lines go to the buffer as they are; EndLine resets the
      // column, which nothing else in this file needs.
      out.buffer.append(store.bytes, store.start[k], store.length[k]);
      EndLine(out);
    }
  }
  WriteText(out, kSortedEndMarker);
  EndLine(out);
  CloseSink(out);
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

namespace {

// One pass of SortByKey over the chains [firstChain, endChain) of `gap`:
// chain c holds the words c, c + gap, c + 2 gap ...  Each exchange there
// moves the inserted record one gap down past a strictly greater key; here
// the greater words move up and the record is put where the exchanges
// would leave it, which gives the same order with one store per step.
template <typename Word>
void InsertChains(Word* word, size_t count, size_t gap, size_t firstChain, size_t endChain) {
  constexpr int kShift = static_cast<int>(sizeof(Word) * 8) - 16;
  for (size_t row = gap; row + firstChain < count; row += gap) {
    const size_t end = std::min(count, row + endChain);
    for (size_t i = row + firstChain; i < end; ++i) {
      const Word moving = word[i];
      const Word key = moving >> kShift;
      size_t j = i;
      while (j >= gap && (word[j - gap] >> kShift) > key) {
        word[j] = word[j - gap];
        j -= gap;
      }
      word[j] = moving;
    }
  }
}

// The chains of a pass never meet, so a pass of many chains is shared out
// in bands of neighbouring chains (at least kBandWords of them, so that two
// threads seldom write one cache line) to a few of the run's threads; each
// chain sees the same insertions in the same order as on one thread.
constexpr size_t kBandWords = 64;
constexpr size_t kMostSortWorkers = 8;

template <typename Word>
void SortWordsByKey(std::span<Word> entries) {
  // The passes of SortByKey: the gap halves down to 1.
  Word* word = entries.data();
  const size_t count = entries.size();
  const size_t workers = std::min(kMostSortWorkers, static_cast<size_t>(std::max(1, RunThreads())));
  size_t gap = count;
  while (gap > 1) {
    gap /= 2;
    const size_t bands = std::min(gap / kBandWords, 4 * workers);
    if (workers < 2 || bands < 2) {
      InsertChains(word, count, gap, 0, gap);
      continue;
    }
    std::atomic<size_t> next{0};
    RunSlices(std::min(workers, bands), [&](size_t) {
      for (size_t b = next++; b < bands; b = next++)
        InsertChains(word, count, gap, gap * b / bands, gap * (b + 1) / bands);
    });
  }
}

}  // namespace

namespace {

// Each pass of the sort is, for every chain of its gap, an insertion that
// moves a record only past strictly greater keys: a stable sort of the
// chain.  Where a record of key k goes then depends only on which records
// have keys below k, equal to it or above it, never on how those compare
// among themselves.  So the records keep their places (and those of key k
// their order) when the keys are put in classes that keep their order and
// give each followed key a class of its own: runs of other keys between
// two followed ones become one class.  With few classes a pass is a
// counting sort of each chain, one read and one write a record, where the
// exchanges grow with the disorder.
constexpr size_t kMostClasses = 64;
constexpr size_t kMostFollowed = size_t{1} << 16;
constexpr size_t kClassCounters = 16384;  // of a block of chains
// Chains up to this long are sorted by the insertion itself; gaps up to
// this wide are counted a chain at a time.
constexpr size_t kShortChain = 8;
constexpr size_t kNarrowGap = 64;

struct ClassPass {
  std::vector<uint8_t> classes;  // by place
  std::vector<uint8_t> next;     // the pass's result
  // By place: the followed records' numbers among the followed ones (at
  // most kMostFollowed of them, so that these take two bytes a record).
  std::vector<uint16_t> record;
  std::vector<uint16_t> nextRecord;
};

// What a block of chains is counted in, one for each thread.
struct ChainCounts {
  std::vector<uint32_t> count;   // per chain of the block and class
  std::vector<uint32_t> placed;  // per chain and class: places given out
  std::vector<uint8_t> current;  // per chain: the class being written
  std::vector<uint32_t> left;    // per chain: places left in that class
};

// The chains [first, end) of gap `gap` counted, then laid out row by row
// (the rows of a block lie close together in memory).
void PassOverBlock(ClassPass& p, ChainCounts& s, size_t classCount, const bool* followed,
                   size_t gap, size_t first, size_t end) {
  const size_t n = p.classes.size();
  const uint8_t* in = p.classes.data();
  const uint16_t* record = p.record.data();
  uint8_t* out = p.next.data();
  uint16_t* nextRecord = p.nextRecord.data();
  const size_t chains = end - first;
  s.count.assign(chains * classCount, 0);
  s.placed.resize(chains * classCount);
  s.current.resize(chains);
  s.left.resize(chains);
  // Chain c of the block is entry c - first.
  uint32_t* const count = s.count.data();
  uint32_t* const placed = s.placed.data();
  uint8_t* const current = s.current.data();
  uint32_t* const left = s.left.data();
  for (size_t row = 0; row + first < n; row += gap) {
    const size_t stop = std::min(end, n - row);
    for (size_t c = first; c < stop; ++c) ++count[(c - first) * classCount + in[row + c]];
  }
  for (size_t k = 0; k < chains; ++k) {
    uint32_t sum = 0;
    for (size_t v = 0; v < classCount; ++v) {
      placed[k * classCount + v] = sum;
      sum += count[k * classCount + v];
    }
    current[k] = 0;
    left[k] = count[k * classCount];
  }
  for (size_t row = 0; row + first < n; row += gap) {
    const size_t stop = std::min(end, n - row);
    for (size_t c = first; c < stop; ++c) {
      const size_t k = c - first;
      while (left[k] == 0) {
        ++current[k];
        left[k] = count[k * classCount + current[k]];
      }
      --left[k];
      out[row + c] = current[k];
      const uint8_t was = in[row + c];
      if (followed[was]) nextRecord[c + gap * placed[k * classCount + was]++] = record[row + c];
    }
  }
}

// One pass of gap `gap` over the classes, the followed records moved with
// theirs; `followed[c]` tells the classes of followed keys.  The blocks of
// a wide gap (the passes of short rows, which cost most) are shared out to
// a few of the run's threads; each chain is counted and laid out by one.
void PassOverClasses(ClassPass& p, size_t classCount, const bool* followed, size_t gap) {
  const size_t n = p.classes.size();
  uint8_t* in = p.classes.data();
  uint16_t* record = p.record.data();
  const size_t longest = (n + gap - 1) / gap;
  if (longest <= kShortChain) {
    // Short chains: the insertion itself, which moves little there.
    for (size_t i = gap; i < n; ++i) {
      const uint8_t moving = in[i];
      const uint16_t movingRecord = record[i];
      size_t j = i;
      while (j >= gap && in[j - gap] > moving) {
        in[j] = in[j - gap];
        record[j] = record[j - gap];
        j -= gap;
      }
      in[j] = moving;
      record[j] = movingRecord;
    }
    return;
  }
  if (gap <= kNarrowGap) {
    // Few long chains, each counted and laid out on its own: a chain's
    // bytes lie close together.
    uint8_t* out = p.next.data();
    uint16_t* nextRecord = p.nextRecord.data();
    uint32_t count[kMostClasses];
    uint32_t placed[kMostClasses];
    for (size_t c = 0; c < gap; ++c) {
      std::fill(count, count + classCount, 0);
      for (size_t at = c; at < n; at += gap) ++count[in[at]];
      uint32_t sum = 0;
      for (size_t v = 0; v < classCount; ++v) {
        placed[v] = sum;
        sum += count[v];
      }
      for (size_t at = c; at < n; at += gap) {
        const uint8_t was = in[at];
        if (followed[was]) nextRecord[c + gap * placed[was]++] = record[at];
      }
      size_t at = c;
      for (size_t v = 0; v < classCount; ++v) {
        for (uint32_t k = 0; k < count[v]; ++k, at += gap) out[at] = static_cast<uint8_t>(v);
      }
    }
  } else {
    const size_t workers =
        std::min(kMostSortWorkers, static_cast<size_t>(std::max(1, RunThreads())));
    const size_t block = std::max<size_t>(1, kClassCounters / classCount);
    const size_t chains = std::min(gap, n);
    const size_t blocks = (chains + block - 1) / block;
    std::vector<ChainCounts> scratch(std::min(workers, blocks));
    std::atomic<size_t> nextBlock{0};
    RunSlices(scratch.size(), [&](size_t slice) {
      for (size_t b = nextBlock++; b < blocks; b = nextBlock++) {
        PassOverBlock(p, scratch[slice], classCount, followed, gap, b * block,
                      std::min(chains, (b + 1) * block));
      }
    });
  }
  p.classes.swap(p.next);
  p.record.swap(p.nextRecord);
}

}  // namespace

bool OrderOfFollowedKeys(std::vector<uint16_t> keys, const std::vector<bool>& follow,
                         std::vector<uint32_t>& order) {
  order.clear();
  // The classes: each followed key one of its own, each run of other keys
  // between two followed ones one.
  std::vector<bool> present(size_t{1} << 16, false);
  for (const uint16_t key : keys) present[key] = true;
  std::vector<uint8_t> classOf(size_t{1} << 16, 0);
  bool followed[256] = {};
  size_t classCount = 0;
  bool runOpen = false;  // a class of other keys is open
  for (size_t key = 0; key < present.size(); ++key) {
    if (!present[key]) continue;
    const bool followedKey = key < follow.size() && follow[key];
    if (followedKey || !runOpen) {
      if (classCount == kMostClasses) return false;
      followed[classCount] = followedKey;
      ++classCount;
    }
    classOf[key] = static_cast<uint8_t>(classCount - 1);
    runOpen = !followedKey;
  }
  // Without a followed key there is nothing to find.
  if (std::find(followed, followed + classCount, true) == followed + classCount) return true;
  const size_t n = keys.size();
  std::vector<uint32_t> followedRecords;  // in record order
  for (size_t i = 0; i < n; ++i) {
    if (!followed[classOf[keys[i]]]) continue;
    if (followedRecords.size() == kMostFollowed) return false;
    followedRecords.push_back(static_cast<uint32_t>(i));
  }
  ClassPass p;
  p.classes.resize(n);
  p.next.resize(n);
  p.record.resize(n);
  p.nextRecord.resize(n);
  uint16_t number = 0;
  for (size_t i = 0; i < n; ++i) {
    p.classes[i] = classOf[keys[i]];
    if (followed[p.classes[i]]) p.record[i] = number++;
  }
  keys = {};  // its memory is free again while the passes run
  size_t gap = n;
  while (gap > 1) {
    gap /= 2;
    PassOverClasses(p, classCount, followed, gap);
  }
  for (size_t i = 0; i < n; ++i) {
    if (followed[p.classes[i]]) order.push_back(followedRecords[p.record[i]]);
  }
  return true;
}

void SortPackedByKey(std::span<uint64_t> entries) { SortWordsByKey(entries); }

void SortPackedByKey(std::span<uint32_t> entries) { SortWordsByKey(entries); }

void SortMessageRecords(size_t windowRecords) {
  ProgressSortLine("Sorting I...");
  SortMessageRecordsSilently(windowRecords);
}

void SortMessageRecordsSilently(size_t windowRecords) {
  if (MessagesHeld()) {
    SortHeldMessages();
  } else {
    SortMessageFile(windowRecords);
  }
  TextSink rows;
  OpenForWriting(rows, kRowTemp);
  CloseSink(rows);
}

namespace {

// A record line exactly as the log pass writes it: the node field up to the
// first comma, then seven numbers in the default form (sign position,
// digits, a blank) joined by commas.  False for any other line.
bool ParseRecordLine(std::string_view line, std::string_view& field, NodeCounters& c) {
  const size_t comma = line.find(',');
  if (comma == std::string_view::npos) return false;
  field = line.substr(0, comma);
  int64_t* const slots[] = {&c.outCalls, &c.connects,   &c.inCalls,  &c.bytesOut,
                            &c.bytesIn,  &c.secondsOut, &c.secondsIn};
  size_t at = comma + 1;
  for (size_t k = 0; k < std::size(slots); ++k) {
    if (k > 0) {
      if (at >= line.size() || line[at] != ',') return false;
      ++at;
    }
    if (at >= line.size() || (line[at] != ' ' && line[at] != '-')) return false;
    const bool negative = line[at++] == '-';
    int64_t value = 0;
    size_t digits = 0;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
      if (++digits > 18) return false;
      value = value * 10 + (line[at++] - '0');
    }
    if (digits == 0 || at >= line.size() || line[at++] != ' ') return false;
    *slots[k] = negative ? -value : value;
  }
  return at == line.size();
}

struct ViewHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Calls `visit(node index, counters)` for the first `count` record lines of
// the message file, the node fields entered into the store's table; false
// when a line is not as the pass writes it or the table is full.
template <typename Visit>
bool ReadRecordLines(int64_t count, std::vector<uint16_t>& fieldKeys, Visit visit) {
  const RawFile file(OpenOwnRead(kMessageTemp));
  BlockReader in;
  in.fd = file.fd;
  std::string scratch;
  bool stopped = false;
  std::unordered_map<std::string, int32_t, ViewHash, std::equal_to<>> fields;
  for (int64_t i = 0; i < count; ++i) {
    std::string_view line;
    int64_t offset = 0;
    if (!NextRecordLine(in, scratch, line, offset, stopped))
      RaiseFailure(kInputPastEnd, kMessageTemp);
    std::string_view field;
    NodeCounters c;
    if (!ParseRecordLine(line, field, c)) return false;
    auto found = fields.find(field);
    if (found == fields.end()) {
      const int32_t index = HeldNodeIndex(field);
      if (index < 0) return false;
      found = fields.emplace(std::string(field), index).first;
      if (fieldKeys.size() <= static_cast<size_t>(index)) fieldKeys.resize(index + 1);
      fieldKeys[index] = AddressKey(field);
    }
    if (!visit(static_cast<uint32_t>(found->second), field, c)) return false;
  }
  return true;
}

// Without a reader of the sorted file (no -KTF) Part I needs only the runs
// of the sorted order, and those need the exact order of the records only
// for keys that several node fields carry: a key of one field makes one
// block whose sums are the field's own.  So the sort runs on 32-bit words,
// the key and, for a shared key, the record's place among the shared ones
// (its low 16 bits, and in a second sort its high 16 bits when there are
// more), and only the shared records are held.  False (nothing changed)
// when a counter is out of the plain range or a line is not the pass's
// own: then the sorted file is written as usual.
// The shared keys' records read once more, for their counters (held) and
// their places among the shared ones (the low 16 bits of their words);
// the other lines are only stepped over.
bool HoldSharedRecords(int64_t count, const std::vector<bool>& shared, std::vector<uint32_t>& words,
                       uint32_t& sharedCount) {
  const RawFile file(OpenOwnRead(kMessageTemp));
  BlockReader in;
  in.fd = file.fd;
  std::string scratch;
  bool stopped = false;
  sharedCount = 0;
  for (int64_t i = 0; i < count; ++i) {
    std::string_view line;
    int64_t offset = 0;
    if (!NextRecordLine(in, scratch, line, offset, stopped))
      RaiseFailure(kInputPastEnd, kMessageTemp);
    uint32_t& word = words[static_cast<size_t>(i)];
    if (!shared[word >> 16]) continue;
    std::string_view field;
    NodeCounters c;
    if (!ParseRecordLine(line, field, c) || !HoldMessage(field, c)) return false;
    word = (word & 0xFFFF0000u) | (sharedCount++ & 0xFFFF);
  }
  return true;
}

bool GroupMessageFile(int64_t count) {
  StartHoldingMessages();
  std::vector<uint16_t> fieldKeys;
  std::vector<NodeCounters> totals;
  // Each record's word, its key and (until the shared keys are known) its
  // node field's index, made on the first reading; a word of a key that
  // only one field carries needs nothing but its key.
  std::vector<uint32_t> words;
  words.reserve(static_cast<size_t>(count));
  bool plain = true;
  const bool read = ReadRecordLines(count, fieldKeys,
                                    [&](uint32_t index, std::string_view, const NodeCounters& c) {
                                      if (totals.size() <= index) totals.resize(index + 1);
                                      AddCounters(totals[index], c);
                                      plain = plain && PlainCounters(c);
                                      words.push_back(uint32_t{fieldKeys[index]} << 16 | index);
                                      return plain;
                                    });
  if (!read) {
    ReleaseHeldMessages();
    return false;
  }
  totals.resize(fieldKeys.size());
  std::vector<bool> shared(size_t{1} << 16, false);
  std::vector<int32_t> keyField(size_t{1} << 16, -1);
  bool anyShared = false;
  for (size_t n = 0; n < fieldKeys.size(); ++n) {
    int32_t& first = keyField[fieldKeys[n]];
    if (first < 0) {
      first = static_cast<int32_t>(n);
    } else {
      shared[fieldKeys[n]] = true;
      anyShared = true;
    }
  }

  uint32_t sharedCount = 0;
  if (anyShared && !HoldSharedRecords(count, shared, words, sharedCount)) {
    ReleaseHeldMessages();
    return false;
  }
  // With more than 65536 shared records their places' high parts are
  // sorted in a second round, on words made again from the file.
  const auto wordsWithHighPlaces = [&]() {
    words.clear();
    uint32_t place = 0;
    return ReadRecordLines(count, fieldKeys,
                           [&](uint32_t index, std::string_view, const NodeCounters&) {
                             const uint32_t key = fieldKeys[index];
                             if (!shared[key]) {
                               words.push_back(key << 16);
                               return true;
                             }
                             words.push_back(key << 16 | ((place++ >> 16) & 0xFFFF));
                             return true;
                           });
  };
  SortPackedByKey(std::span<uint32_t>(words));
  std::vector<uint32_t> order;  // the shared records' places in the sorted order
  order.reserve(sharedCount);
  for (const uint32_t w : words) {
    if (shared[w >> 16]) order.push_back(w & 0xFFFF);
  }
  if (sharedCount > 0x10000) {
    if (!wordsWithHighPlaces()) {
      ReleaseHeldMessages();
      return false;
    }
    SortPackedByKey(std::span<uint32_t>(words));
    size_t k = 0;
    for (const uint32_t w : words) {
      if (shared[w >> 16]) order[k++] |= (w & 0xFFFF) << 16;
    }
  }

  size_t at = 0;
  size_t nextShared = 0;
  GroupSortedWords(totals, true, shared, [&](uint64_t& word) {
    if (at == words.size()) return false;
    const uint64_t key = words[at++] >> 16;
    uint64_t field = 0;
    uint64_t place = 0;
    if (shared[key]) {
      place = order[nextShared++];
      field = HeldMessageNode(place);
    } else {
      field = static_cast<uint64_t>(keyField[key]);
    }
    word = key << 48 | field << kHeldWordNodeShift | place;
    return true;
  });
  return true;
}

void SortMessageFile(size_t windowRecords) {
  try {
    if (run.options.holdRecords && run.options.deleteTempFiles && run.options.internalSort &&
        GroupMessageFile(run.passTotals.messageRecordCount)) {
      return;
    }
    KeyedFile keyed;
    std::vector<uint64_t> entries =
        KeyRecords(kMessageTemp, run.passTotals.messageRecordCount, keyed);
    SortPackedByKey(entries);
    WriteSorted(kMessageTemp, kMessageSorted, entries, keyed, windowRecords);
  } catch (const std::bad_alloc&) {
    RaiseFailure(kOutOfMemory);
  }
}

// Part I needs only the runs of the sorted order of the held records.  With plain counters a key
// that one node field carries makes one block whose sums are the field's
// own, so only the records of keys that several fields share need their
// places (OrderOfFollowedKeys); the others are not sorted at all.  False
// (nothing changed) when a counter is not plain or there are too many
// shared keys: then all are sorted.
bool GroupHeldByShares() {
  const std::vector<NodeFieldBytes>& nodes = HeldMessageNodes();
  std::vector<uint16_t> nodeKeys(nodes.size());
  for (size_t n = 0; n < nodes.size(); ++n) nodeKeys[n] = AddressKey(nodes[n]);
  const size_t count = HeldMessageCount();
  std::vector<NodeCounters> totals(nodes.size());
  std::vector<uint16_t> keys(count);
  std::vector<int32_t> keyField(size_t{1} << 16, -1);
  std::vector<bool> shared(size_t{1} << 16, false);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t node = HeldMessageNode(i);
    const NodeCounters c = HeldMessageCounters(i);
    if (!PlainCounters(c)) return false;
    AddCounters(totals[node], c);
    const uint16_t key = nodeKeys[node];
    keys[i] = key;
    int32_t& field = keyField[key];
    if (field < 0) {
      field = static_cast<int32_t>(node);
    } else if (field != static_cast<int32_t>(node)) {
      shared[key] = true;
    }
  }
  std::vector<uint32_t> order;
  if (!OrderOfFollowedKeys(std::move(keys), shared, order)) return false;
  // The sorted order's words: a key of one field once, the shared keys'
  // records one by one in their places.
  size_t key = 0;
  size_t at = 0;
  GroupSortedWords(totals, true, shared, [&](uint64_t& word) {
    for (; key < keyField.size(); ++key) {
      if (keyField[key] < 0) continue;
      if (!shared[key]) {
        word = uint64_t{key} << kKeyShift | static_cast<uint64_t>(keyField[key])
                                                << kHeldWordNodeShift;
        ++key;
        return true;
      }
      if (at < order.size() && nodeKeys[HeldMessageNode(order[at])] == key) {
        const uint32_t i = order[at++];
        word = uint64_t{key} << kKeyShift | uint64_t{HeldMessageNode(i)} << kHeldWordNodeShift | i;
        return true;
      }
    }
    return false;
  });
  return true;
}

// The held records get the same words as the lines of the file, with the
// record's place where the line's offset would be: the sort compares the
// keys alone, so the order that comes out is the file's.  A node's key is
// worked out once, from the field its lines would start with.
void SortHeldMessages() {
  try {
    if (GroupHeldByShares()) return;
    const std::vector<NodeFieldBytes>& nodes = HeldMessageNodes();
    std::vector<uint64_t> nodeKeys(nodes.size());
    for (size_t n = 0; n < nodes.size(); ++n) {
      nodeKeys[n] = uint64_t{AddressKey(nodes[n])} << kKeyShift;
    }
    const size_t count = HeldMessageCount();
    std::vector<uint64_t> entries(count);
    for (size_t i = 0; i < count; ++i) {
      const uint32_t node = HeldMessageNode(i);
      entries[i] = nodeKeys[node] | (uint64_t{node} << kHeldWordNodeShift) | i;
    }
    SortPackedByKey(entries);
    // Part I needs the runs of each node alone; the records go now, before
    // the file sort needs its memory.
    GroupSortedMessages(entries);
  } catch (const std::bad_alloc&) {
    RaiseFailure(kOutOfMemory);
  }
}

}  // namespace

}  // namespace tlvx
