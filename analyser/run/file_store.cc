// A record line is "node,name,out,in,cps", the numbers in the default form
// (sign position, digits, a blank).  No field holds a comma, so two lines
// compare as their first differing field does, each field taken with the
// comma after it; the numbers compare as their texts, which is not their
// numeric order (" 12 " before " 5 ", every value before a negative one).
// The comparisons below work that out from the binary fields.
//
// The nodes are few and their records many: a node's records sit in a
// vector of their own, and sorting is one sort per node, the nodes spread
// over the run's threads (largest first), then the nodes in the order of
// their texts.  A spilled run is that order written out; the reader merges
// the runs with a heap of their heads.
#include "analyser/run/file_store.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <thread>
#include <utility>

#include "analyser/run/run_records.h"
#include "analyser/run/run_threads.h"
#include "analyser/run/text_index.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/output_files.h"
#include "common/text_sink.h"

namespace tlvx {

namespace {

constexpr size_t kMiB = size_t{1} << 20;
// The default budget: a base, and 8 bytes more for each record taken.
constexpr size_t kBaseBudget = 16 * kMiB;
constexpr size_t kBudgetPerRecord = 8;
constexpr size_t kRunFlushSize = kMiB;
constexpr size_t kRunReadSize = 256 * 1024;

// One record in 16 bytes; with `wide` set, `name` is the index of the
// record in `wideFiles` and the other slots are unused.
struct PackedFile {
  uint32_t name = 0;  // offset in the name table
  uint32_t bytesOut = 0;
  uint32_t bytesIn = 0;
  uint16_t cps = 0;
  uint8_t nameLength = 0;
  uint8_t wide = 0;
};
static_assert(sizeof(PackedFile) == 16);

struct WideFile {
  int64_t bytesOut = 0;
  int64_t bytesIn = 0;
  int64_t cps = 0;
  uint32_t name = 0;
  uint32_t nameLength = 0;
};

struct NodeFiles {
  std::string node;
  std::vector<PackedFile> records;
};

// A spilled run: where it lies in the run file.
struct RunSpan {
  int64_t begin = 0;
  int64_t end = 0;
};

// The head of a run while merging.
struct RunReader {
  RunSpan span;
  int64_t next = 0;  // file offset of buffer's end
  std::string buffer;
  size_t at = 0;
  HeldFileRow head;
  uint32_t node = 0;
  bool live = false;
};

struct FileStore {
  bool held = false;
  size_t budget = 0;
  int64_t taken = 0;
  size_t heldBytes = 0;
  std::vector<NodeFiles> nodes;
  TextIndex nodeIndex;  // node field -> place in `nodes`
  std::string names;
  std::vector<WideFile> wideFiles;

  std::unique_ptr<TextSink> runFile = std::make_unique<TextSink>();
  std::vector<RunSpan> runs;
  int runFd = -1;

  // Reading.
  std::vector<uint32_t> rank;       // by node index
  std::vector<uint32_t> nodeOrder;  // node indices in text order
  size_t orderAt = 0;               // in memory: node being read
  size_t recordAt = 0;              // in memory: record of that node
  std::vector<RunReader> readers;   // merging: one per run
  std::vector<size_t> heap;         // reader indices, smallest head first
  std::string batchNames;           // merging: the texts of the batch
};

FileStore store;

// Compares two fields each followed by its comma.
int CompareField(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  if (n > 0) {
    const int c = std::memcmp(a.data(), b.data(), n);
    if (c != 0) return c;
  }
  if (a.size() == b.size()) return 0;
  // The shorter field's comma meets a byte of the longer one.
  const bool aShorter = a.size() < b.size();
  const unsigned char other = static_cast<unsigned char>(aShorter ? b[n] : a[n]);
  const bool shorterFirst = static_cast<unsigned char>(',') <= other;
  return aShorter == shorterFirst ? -1 : 1;
}

uint64_t MagnitudeOf(int64_t value) {
  return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

int DigitsOf(uint64_t magnitude) {
  int digits = 1;
  for (uint64_t bound = 10; digits < 20 && magnitude >= bound; bound *= 10) ++digits;
  return digits;
}

// Compares two numbers as their default forms, " DIGITS " or "-DIGITS ",
// without making them: a negative one after every other ("-" after the
// blank), else the digit strings as texts, in which a string that begins
// the other (followed by its blank) comes first.  The shorter string is
// scaled to the other's length to compare them as numbers (at most 19
// digits, so that fits).
int CompareNumberText(int64_t a, int64_t b) {
  if (a == b) return 0;
  if ((a < 0) != (b < 0)) return a < 0 ? 1 : -1;
  uint64_t ma = MagnitudeOf(a);
  uint64_t mb = MagnitudeOf(b);
  const int da = DigitsOf(ma);
  const int db = DigitsOf(mb);
  int shorterFirst = 0;
  for (int d = da; d < db; ++d) ma *= 10;
  for (int d = db; d < da; ++d) mb *= 10;
  if (da != db) shorterFirst = da < db ? -1 : 1;
  if (ma != mb) return ma < mb ? -1 : 1;
  return shorterFirst;
}

int CompareAfterNode(const HeldFileRow& a, const HeldFileRow& b) {
  int c = CompareField(a.fileName, b.fileName);
  if (c == 0) c = CompareNumberText(a.bytesOut, b.bytesOut);
  if (c == 0) c = CompareNumberText(a.bytesIn, b.bytesIn);
  if (c == 0) c = CompareNumberText(a.cps, b.cps);
  return c;
}

HeldFileRow RowOf(const PackedFile& p, std::string_view node) {
  HeldFileRow row;
  row.node = node;
  if (p.wide != 0) {
    const WideFile& w = store.wideFiles[p.name];
    row.fileName = std::string_view(store.names).substr(w.name, w.nameLength);
    row.bytesOut = w.bytesOut;
    row.bytesIn = w.bytesIn;
    row.cps = w.cps;
  } else {
    row.fileName = std::string_view(store.names).substr(p.name, p.nameLength);
    row.bytesOut = p.bytesOut;
    row.bytesIn = p.bytesIn;
    row.cps = p.cps;
  }
  return row;
}

template <typename T>
bool Fits(int64_t value) {
  return value >= 0 && value <= static_cast<int64_t>(std::numeric_limits<T>::max());
}

size_t Budget() {
  if (store.budget > 0) return store.budget;
  return kBaseBudget + kBudgetPerRecord * static_cast<size_t>(store.taken);
}

// Node indices in the order of their texts.
void RankNodes() {
  const size_t n = store.nodes.size();
  store.nodeOrder.resize(n);
  for (size_t i = 0; i < n; ++i) store.nodeOrder[i] = static_cast<uint32_t>(i);
  std::sort(store.nodeOrder.begin(), store.nodeOrder.end(), [](uint32_t a, uint32_t b) {
    return CompareField(store.nodes[a].node, store.nodes[b].node) < 0;
  });
  store.rank.assign(n, 0);
  for (size_t r = 0; r < n; ++r) store.rank[store.nodeOrder[r]] = static_cast<uint32_t>(r);
}

// A record as the sort reads it, taken once from the store: the name field
// with its comma, its first sixteen bytes as two big-endian words (zeros
// past the comma), and the numbers.  No name holds a comma, so two keys
// whose words differ order their fields as CompareField does; equal words
// with the comma among them mean equal names.
struct SortKey {
  uint64_t head = 0;
  uint64_t tail = 0;
  uint64_t textOrder[3] = {};  // the numbers' TextOrderOf
  PackedFile record;           // written back in the sorted order
  bool whole = false;          // the words hold the whole name
};

constexpr uint64_t kNoTextOrder = ~uint64_t{0};

// A number under 10^17 as a key that orders as CompareNumberText does: its
// digits scaled to seventeen, then their count, so that a text that begins
// the other comes first.  kNoTextOrder for the rest (negative, longer),
// which are compared as texts.
uint64_t TextOrderOf(int64_t value) {
  constexpr uint64_t kBound = 100'000'000'000'000'000ull;  // 10^17
  if (value < 0 || static_cast<uint64_t>(value) >= kBound) return kNoTextOrder;
  uint64_t scaled = static_cast<uint64_t>(value);
  const int digits = DigitsOf(scaled);
  for (int d = digits; d < 17; ++d) scaled *= 10;
  return scaled * 32 + static_cast<uint64_t>(digits);
}

SortKey SortKeyOf(const PackedFile& p) {
  const HeldFileRow row = RowOf(p, {});
  unsigned char bytes[16] = {};
  const size_t n = std::min<size_t>(row.fileName.size(), 16);
  if (n > 0) std::memcpy(bytes, row.fileName.data(), n);
  SortKey key;
  key.whole = n < 16;
  if (key.whole) bytes[n] = ',';
  for (size_t i = 0; i < 8; ++i) key.head = key.head << 8 | bytes[i];
  for (size_t i = 8; i < 16; ++i) key.tail = key.tail << 8 | bytes[i];
  key.textOrder[0] = TextOrderOf(row.bytesOut);
  key.textOrder[1] = TextOrderOf(row.bytesIn);
  key.textOrder[2] = TextOrderOf(row.cps);
  key.record = p;
  return key;
}

bool KeyBefore(const SortKey& a, const SortKey& b) {
  if (a.head != b.head) return a.head < b.head;
  if (a.tail != b.tail) return a.tail < b.tail;
  if (!a.whole) {  // alike in sixteen bytes: the names decide, if they differ
    const int c = CompareField(RowOf(a.record, {}).fileName, RowOf(b.record, {}).fileName);
    if (c != 0) return c < 0;
  }
  for (int i = 0; i < 3; ++i) {
    const uint64_t x = a.textOrder[i];
    const uint64_t y = b.textOrder[i];
    if (x == kNoTextOrder || y == kNoTextOrder) {  // rare: the numbers as texts
      const int c = CompareAfterNode(RowOf(a.record, {}), RowOf(b.record, {}));
      return c < 0;
    }
    if (x != y) return x < y;
  }
  return false;
}

// Past this many records a node is sorted in place, so that the keys'
// memory stays small beside the store's.
constexpr size_t kKeyedSortMost = size_t{1} << 15;

// Sorts a node's records by keys read once per record: a comparison through
// the records reads the name table, and a wide record's table too, at places
// far apart (most binkd records are wide), and a node sends the same few
// names again and again, so most comparisons went on to the numbers.  The
// records are written back into their own vector, so that the store's
// memory is not made twice.
void SortByKeys(std::vector<PackedFile>& records) {
  std::vector<SortKey> keys;
  keys.reserve(records.size());
  for (const PackedFile& p : records) keys.push_back(SortKeyOf(p));
  std::sort(keys.begin(), keys.end(), KeyBefore);
  for (size_t i = 0; i < keys.size(); ++i) records[i] = keys[i].record;
}

// Sorts each node's records, the nodes spread over the threads.
void SortEachNode() {
  std::vector<uint32_t> work;
  for (size_t i = 0; i < store.nodes.size(); ++i) {
    if (store.nodes[i].records.size() > 1) work.push_back(static_cast<uint32_t>(i));
  }
  std::sort(work.begin(), work.end(), [](uint32_t a, uint32_t b) {
    return store.nodes[a].records.size() > store.nodes[b].records.size();
  });
  const auto sortNode = [](uint32_t index) {
    std::vector<PackedFile>& records = store.nodes[index].records;
    if (records.size() <= kKeyedSortMost) {
      SortByKeys(records);
      return;
    }
    std::sort(records.begin(), records.end(), [](const PackedFile& a, const PackedFile& b) {
      return CompareAfterNode(RowOf(a, {}), RowOf(b, {})) < 0;
    });
  };
  const size_t threads = std::min(work.size(), static_cast<size_t>(std::max(1, RunThreads())));
  if (threads <= 1) {
    for (const uint32_t index : work) sortNode(index);
    return;
  }
  std::atomic<size_t> next{0};
  const auto worker = [&] {
    for (size_t k = next.fetch_add(1); k < work.size(); k = next.fetch_add(1)) sortNode(work[k]);
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  for (size_t t = 1; t < threads; ++t) helpers.emplace_back(worker);
  worker();
  for (std::thread& h : helpers) h.join();
}

template <typename T>
void Put(std::string& out, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

template <typename T>
T Take(const char* at) {
  T value;
  std::memcpy(&value, at, sizeof(T));
  return value;
}

// Empties the records, the names and the wide table, keeping the nodes.
void DropHeldRecords() {
  for (NodeFiles& n : store.nodes) std::vector<PackedFile>().swap(n.records);
  std::string().swap(store.names);
  std::vector<WideFile>().swap(store.wideFiles);
  store.heldBytes = 0;
#ifdef __GLIBC__
  malloc_trim(0);  // the freed vectors' pages back, before the next run fills
#endif
}

// Writes what is held, sorted, as a run: per record the node index, the
// name's length and bytes, the three numbers.
void SpillRun() {
  SortEachNode();
  RankNodes();
  if (store.runFile->fd < 0 && store.runs.empty()) OpenForWriting(*store.runFile, kFileRuns);
  RunSpan span;
  span.begin = store.runs.empty() ? 0 : store.runs.back().end;
  int64_t written = span.begin;
  std::string& out = store.runFile->buffer;
  for (const uint32_t index : store.nodeOrder) {
    for (const PackedFile& p : store.nodes[index].records) {
      const HeldFileRow row = RowOf(p, {});
      const size_t before = out.size();
      Put<uint32_t>(out, index);
      Put<uint16_t>(out, static_cast<uint16_t>(row.fileName.size()));
      out.append(row.fileName);
      Put<int64_t>(out, row.bytesOut);
      Put<int64_t>(out, row.bytesIn);
      Put<int64_t>(out, row.cps);
      written += static_cast<int64_t>(out.size() - before);
      if (out.size() >= kRunFlushSize) FlushSink(*store.runFile);
    }
  }
  span.end = written;
  store.runs.push_back(span);
  DropHeldRecords();
}

// Decodes the next record of a run into its head; false at the run's end.
bool AdvanceReader(RunReader& r) {
  constexpr size_t kFixed = 4 + 2;
  constexpr size_t kNumbers = 3 * 8;
  const auto available = [&r] { return r.buffer.size() - r.at; };
  const auto refill = [&r](size_t need) {
    if (r.at > 0) {
      r.buffer.erase(0, r.at);
      r.at = 0;
    }
    const int64_t left = r.span.end - r.next;
    const size_t want = static_cast<size_t>(
        std::min<int64_t>(left, static_cast<int64_t>(std::max(need, kRunReadSize))));
    const size_t old = r.buffer.size();
    r.buffer.resize(old + want);
    const size_t got = ReadAt(store.runFd, r.buffer.data() + old, want, r.next);
    r.buffer.resize(old + got);
    r.next += static_cast<int64_t>(got);
    if (got < want) RaiseFailure(kInputPastEnd, kFileRuns);
  };
  if (available() == 0 && r.next >= r.span.end) {
    r.live = false;
    return false;
  }
  if (available() < kFixed) refill(kFixed);
  const size_t nameLength = Take<uint16_t>(r.buffer.data() + r.at + 4);
  if (available() < kFixed + nameLength + kNumbers) refill(kFixed + nameLength + kNumbers);
  const char* at = r.buffer.data() + r.at;
  r.node = Take<uint32_t>(at);
  r.head.node = store.nodes[r.node].node;
  r.head.fileName = std::string_view(at + kFixed, nameLength);
  r.head.bytesOut = Take<int64_t>(at + kFixed + nameLength);
  r.head.bytesIn = Take<int64_t>(at + kFixed + nameLength + 8);
  r.head.cps = Take<int64_t>(at + kFixed + nameLength + 16);
  r.at += kFixed + nameLength + kNumbers;
  r.live = true;
  return true;
}

bool ReaderBefore(const RunReader& a, const RunReader& b) {
  if (a.node != b.node) return store.rank[a.node] < store.rank[b.node];
  return CompareAfterNode(a.head, b.head) < 0;
}

// For the heap functions: the reader that comes last on top is the one
// whose head is greatest, so they are called with the order reversed.
bool HeapAfter(size_t a, size_t b) { return ReaderBefore(store.readers[b], store.readers[a]); }

bool NextFromMemory(std::vector<HeldFileRow>& rows, size_t most) {
  while (rows.size() < most && store.orderAt < store.nodeOrder.size()) {
    const NodeFiles& n = store.nodes[store.nodeOrder[store.orderAt]];
    if (store.recordAt >= n.records.size()) {
      ++store.orderAt;
      store.recordAt = 0;
      continue;
    }
    rows.push_back(RowOf(n.records[store.recordAt++], n.node));
  }
  return !rows.empty();
}

bool NextFromRuns(std::vector<HeldFileRow>& rows, size_t most) {
  // The texts are copied, since the readers' buffers move on; the views are
  // set once the copies are all made.
  store.batchNames.clear();
  std::vector<std::pair<size_t, size_t>> places;
  places.reserve(most);
  while (rows.size() < most && !store.heap.empty()) {
    std::pop_heap(store.heap.begin(), store.heap.end(), HeapAfter);
    RunReader& r = store.readers[store.heap.back()];
    places.emplace_back(store.batchNames.size(), r.head.fileName.size());
    store.batchNames.append(r.head.fileName);
    rows.push_back(r.head);
    if (AdvanceReader(r)) {
      std::push_heap(store.heap.begin(), store.heap.end(), HeapAfter);
    } else {
      store.heap.pop_back();
    }
  }
  for (size_t i = 0; i < rows.size(); ++i)
    rows[i].fileName = std::string_view(store.batchNames).substr(places[i].first, places[i].second);
  return !rows.empty();
}

}  // namespace

void StartHoldingFiles() {
  ReleaseHeldFiles();
  store.held = true;
}

void SetHeldFileBudget(size_t bytes) { store.budget = bytes; }

bool FilesHeld() { return store.held; }

int64_t HeldFileCount() { return store.taken; }

int32_t LastHeldFileNode() { return store.nodeIndex.last; }

size_t HeldFileRuns() { return store.runs.size(); }

void HoldFile(std::string_view node, std::string_view fileName, int64_t bytesOut, int64_t bytesIn,
              int64_t cps) {
  try {
    const uint32_t at = AddText(store.nodeIndex, node);
    if (at == store.nodes.size()) {
      store.nodes.push_back({std::string(node), {}});
      store.heldBytes += sizeof(NodeFiles) + 2 * node.size() + 64;
    }
    if (store.names.size() + fileName.size() > std::numeric_limits<uint32_t>::max())
      RaiseFailure(kOutOfMemory);
    const size_t namesBefore = store.names.capacity();
    const uint32_t name = static_cast<uint32_t>(store.names.size());
    store.names.append(fileName);
    store.heldBytes += store.names.capacity() - namesBefore;

    PackedFile p;
    if (fileName.size() <= std::numeric_limits<uint8_t>::max() && Fits<uint32_t>(bytesOut) &&
        Fits<uint32_t>(bytesIn) && Fits<uint16_t>(cps)) {
      p.name = name;
      p.nameLength = static_cast<uint8_t>(fileName.size());
      p.bytesOut = static_cast<uint32_t>(bytesOut);
      p.bytesIn = static_cast<uint32_t>(bytesIn);
      p.cps = static_cast<uint16_t>(cps);
    } else {
      const size_t wideBefore = store.wideFiles.capacity();
      p.name = static_cast<uint32_t>(store.wideFiles.size());
      p.wide = 1;
      store.wideFiles.push_back(
          {bytesOut, bytesIn, cps, name, static_cast<uint32_t>(fileName.size())});
      store.heldBytes += (store.wideFiles.capacity() - wideBefore) * sizeof(WideFile);
    }
    std::vector<PackedFile>& records = store.nodes[at].records;
    const size_t recordsBefore = records.capacity();
    records.push_back(p);
    store.heldBytes += (records.capacity() - recordsBefore) * sizeof(PackedFile);
    ++store.taken;
    if (store.heldBytes > Budget()) SpillRun();
  } catch (const std::bad_alloc&) {
    RaiseFailure(kOutOfMemory);
  }
}

void SortHeldFiles() {
  try {
    if (!store.runs.empty()) {
      // What is left joins the others as a run of its own, and the reading
      // merges them all.
      bool any = false;
      for (const NodeFiles& n : store.nodes) any = any || !n.records.empty();
      if (any) SpillRun();
      CloseSink(*store.runFile);
      RankNodes();
      store.runFd = OpenOwnRead(kFileRuns);
    } else {
      SortEachNode();
      RankNodes();
    }
    RewindHeldFiles();
  } catch (const std::bad_alloc&) {
    RaiseFailure(kOutOfMemory);
  }
}

void RewindHeldFiles() {
  store.orderAt = 0;
  store.recordAt = 0;
  if (store.runs.empty()) return;
  const size_t count = store.runs.size();
  store.readers.assign(count, RunReader{});
  store.heap.clear();
  for (size_t i = 0; i < count; ++i) {
    RunReader& r = store.readers[i];
    r.span = store.runs[i];
    r.next = r.span.begin;
    if (AdvanceReader(r)) store.heap.push_back(i);
  }
  std::make_heap(store.heap.begin(), store.heap.end(), HeapAfter);
}

bool NextHeldFiles(std::vector<HeldFileRow>& rows, size_t most) {
  rows.clear();
  if (most == 0) return false;
  if (!store.runs.empty()) return NextFromRuns(rows, most);
  return NextFromMemory(rows, most);
}

void ReleaseHeldFiles() {
  const bool hadRuns = !store.runs.empty() || store.runFile->fd >= 0;
  AbandonSink(*store.runFile);
  CloseFile(store.runFd);
  const size_t budget = store.budget;
  store = FileStore{};
  store.budget = budget;
  if (hadRuns) DeleteIfPresent(kFileRuns);
}

bool HeldFileBefore(const HeldFileRow& a, const HeldFileRow& b) {
  int c = CompareField(a.node, b.node);
  if (c == 0) c = CompareAfterNode(a, b);
  return c < 0;
}

}  // namespace tlvx
