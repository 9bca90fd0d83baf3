// The nodes are found again through a text index over their fields; a run
// sees a few hundred of them, the records number millions.
#include "analyser/run/message_store.h"

#include <malloc.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "analyser/run/text_index.h"
#include "common/ascii.h"

namespace tlvx {

namespace {

// One record in 16 bytes.  With `wide` set, `bytesOut` is the index of the
// counters in `wideCounters` and the other counter slots are unused.
struct PackedMessage {
  uint32_t bytesOut = 0;
  uint32_t bytesIn = 0;
  uint16_t secondsOut = 0;
  uint16_t secondsIn = 0;
  uint16_t node = 0;
  uint8_t outCalls = 0;
  uint8_t flags = 0;  // kConnects | kInCalls | kWide
};
static_assert(sizeof(PackedMessage) == 16);

constexpr uint8_t kConnects = 1;
constexpr uint8_t kInCalls = 2;
constexpr uint8_t kWide = 4;

// The records in blocks of 4096 (64 KiB): growing never copies what is
// held, and a block is one allocation (a deque's are 512 bytes).
struct RecordBlocks {
  static constexpr size_t kShift = 12;
  static constexpr size_t kBlock = size_t{1} << kShift;
  std::vector<std::unique_ptr<PackedMessage[]>> blocks;
  size_t count = 0;

  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  const PackedMessage& operator[](size_t i) const { return blocks[i >> kShift][i & (kBlock - 1)]; }
  void push_back(const PackedMessage& p) {
    if ((count & (kBlock - 1)) == 0) blocks.push_back(std::make_unique<PackedMessage[]>(kBlock));
    blocks.back()[count & (kBlock - 1)] = p;
    ++count;
  }
};

struct MessageStore {
  bool held = false;
  bool spared = false;
  size_t limit = 0;
  RecordBlocks records;
  std::vector<NodeCounters> wideCounters;
  TextIndex nodes;  // the node fields, numbered
  std::vector<HeldRun> runs;
};

MessageStore store;

template <typename T>
bool Fits(int64_t value) {
  return value >= 0 && value <= static_cast<int64_t>(std::numeric_limits<T>::max());
}

bool FitsPacked(const NodeCounters& c) {
  return Fits<uint8_t>(c.outCalls) && (c.connects == 0 || c.connects == 1) &&
         (c.inCalls == 0 || c.inCalls == 1) && Fits<uint32_t>(c.bytesOut) &&
         Fits<uint32_t>(c.bytesIn) && Fits<uint16_t>(c.secondsOut) && Fits<uint16_t>(c.secondsIn);
}

}  // namespace

void StartHoldingMessages() {
  store = MessageStore{};
  store.limit = std::numeric_limits<size_t>::max();
  store.held = true;
  store.spared = true;
}

void SetHeldMessageLimit(size_t limit) { store.limit = limit; }

namespace {

// The records come and go in blocks, which the allocator keeps in its
// heap after they are freed; the pages are given back here, so that the
// memory the run holds afterwards (the sort's words) does not come on top.
void GiveBackFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace

void ReleaseHeldMessages() {
  const bool had = !store.records.empty();
  store = MessageStore{};
  if (had) GiveBackFreedMemory();
}

void FreeHeldMessages() {
  store = MessageStore{};
  store.spared = true;
  GiveBackFreedMemory();
}

bool MessagesHeld() { return store.held; }

bool MessageFileSpared() { return store.spared; }

int32_t HeldNodeIndex(std::string_view node) {
  const int32_t found = FindText(store.nodes, node);
  if (found >= 0) return found;
  if (store.nodes.texts.size() > std::numeric_limits<uint16_t>::max()) return -1;
  return static_cast<int32_t>(AddText(store.nodes, node));
}

int32_t LastHeldNodeIndex() { return store.nodes.last; }

bool HoldMessage(std::string_view node, const NodeCounters& c) {
  // The sort's word has 32 bits for a record's place.
  if (store.records.size() >= store.limit || store.records.size() >= kHeldWordIndexMask)
    return false;
  const int32_t index = HeldNodeIndex(node);
  if (index < 0) return false;
  PackedMessage p;
  p.node = static_cast<uint16_t>(index);
  if (FitsPacked(c)) {
    p.bytesOut = static_cast<uint32_t>(c.bytesOut);
    p.bytesIn = static_cast<uint32_t>(c.bytesIn);
    p.secondsOut = static_cast<uint16_t>(c.secondsOut);
    p.secondsIn = static_cast<uint16_t>(c.secondsIn);
    p.outCalls = static_cast<uint8_t>(c.outCalls);
    p.flags =
        static_cast<uint8_t>((c.connects == 1 ? kConnects : 0) | (c.inCalls == 1 ? kInCalls : 0));
  } else {
    p.bytesOut = static_cast<uint32_t>(store.wideCounters.size());
    p.flags = kWide;
    store.wideCounters.push_back(c);
  }
  store.records.push_back(p);
  return true;
}

size_t HeldMessageCount() { return store.records.size(); }

uint32_t HeldMessageNode(size_t i) { return store.records[i].node; }

NodeCounters HeldMessageCounters(size_t i) {
  const PackedMessage& p = store.records[i];
  if ((p.flags & kWide) != 0) return store.wideCounters[p.bytesOut];
  NodeCounters c;
  c.outCalls = p.outCalls;
  c.connects = (p.flags & kConnects) != 0 ? 1 : 0;
  c.inCalls = (p.flags & kInCalls) != 0 ? 1 : 0;
  c.bytesOut = p.bytesOut;
  c.bytesIn = p.bytesIn;
  c.secondsOut = p.secondsOut;
  c.secondsIn = p.secondsIn;
  return c;
}

const std::vector<NodeFieldBytes>& HeldMessageNodes() { return store.nodes.texts; }

// True when no counter is negative or anywhere near the ends of the range,
// so that no sum is held at an end and the order of the additions cannot
// matter.
bool PlainCounters(const NodeCounters& c) {
  constexpr int64_t kLarge = int64_t{1} << 40;
  for (const int64_t v :
       {c.outCalls, c.connects, c.inCalls, c.bytesOut, c.bytesIn, c.secondsOut, c.secondsIn}) {
    if (v < 0 || v >= kLarge) return false;
  }
  return true;
}

void GroupSortedMessages(const std::vector<uint64_t>& sorted) {
  std::vector<NodeCounters> totals(store.nodes.texts.size());
  bool plain = true;
  for (size_t i = 0; i < store.records.size(); ++i) {
    const NodeCounters c = HeldMessageCounters(i);
    plain = plain && PlainCounters(c);
    AddCounters(totals[store.records[i].node], c);
  }
  // A key is shared when records of several node fields carry it.
  std::vector<int32_t> keyNode(size_t{1} << 16, -1);
  std::vector<bool> shared(size_t{1} << 16, false);
  for (const uint64_t word : sorted) {
    const size_t key = static_cast<size_t>(word >> 48);
    const int32_t node = static_cast<int32_t>((word >> kHeldWordNodeShift) & 0xFFFF);
    if (keyNode[key] < 0) {
      keyNode[key] = node;
    } else if (keyNode[key] != node) {
      shared[key] = true;
    }
  }
  size_t at = 0;
  GroupSortedWords(totals, plain, shared, [&](uint64_t& word) {
    if (at == sorted.size()) return false;
    word = sorted[at++];
    return true;
  });
}

void GroupSortedWords(const std::vector<NodeCounters>& totals, bool plain,
                      const std::vector<bool>& shared, const std::function<bool(uint64_t&)>& next) {
  // Each node field once as the reader takes it, and one number for all
  // fields that read the same.
  const size_t width = kNodeWidth;
  const size_t nodeCount = store.nodes.texts.size();
  std::vector<std::string> names(nodeCount);
  std::vector<uint32_t> sameAs(nodeCount);
  std::unordered_map<std::string, uint32_t> first;
  for (size_t n = 0; n < nodeCount; ++n) {
    names[n] = std::string(TrimLeadingBlanks(store.nodes.texts[n]));
    if (names[n].size() < width) names[n].resize(width, ' ');
    sameAs[n] = first.emplace(names[n], static_cast<uint32_t>(n)).first->second;
  }

  // Most keys belong to one node field: all of its records then follow one
  // another in the sorted order and make (part of) one run, so the node's
  // sums, added up in log order, stand for them and the records are not
  // looked at again one by one.  Keys that several fields share take their
  // records one by one, in the sorted order.
  const std::string endMarker(width, '\xFE');
  std::vector<HeldRun> runs;
  uint32_t current = 0;
  const auto add = [&](uint32_t node, const NodeCounters& counts) {
    if (!runs.empty() && node == current) {
      AddCounters(runs.back().counts, counts);
    } else {
      runs.push_back({names[node], counts});
      current = node;
    }
  };
  uint64_t word = 0;
  bool more = next(word);
  while (more) {
    const size_t key = static_cast<size_t>(word >> 48);
    const uint32_t field = static_cast<uint32_t>((word >> kHeldWordNodeShift) & 0xFFFF);
    const uint32_t node = sameAs[field];
    if (names[node] == endMarker) break;  // records after a marker do not count
    if (plain && !shared[key]) {
      add(node, totals[field]);
      while ((more = next(word)) && (word >> 48) == key) {
      }
    } else {
      add(node, HeldMessageCounters(static_cast<size_t>(word & kHeldWordIndexMask)));
      more = next(word);
    }
  }
  const bool spared = store.spared;
  store = MessageStore{};
  store.held = true;
  store.spared = spared;
  store.runs = std::move(runs);
}

const std::vector<HeldRun>& HeldMessageRuns() { return store.runs; }

}  // namespace tlvx
