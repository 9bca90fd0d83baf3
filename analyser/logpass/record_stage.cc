// A handed item is a kind byte, its numbers and its texts (each a length
// and the bytes), copied out of the line, since the chunk the line lives in
// goes back to the reader before the stage gets to it.  Items are never
// split between batches, and a batch is handed whole: the stage thread sees
// them in the order they were made.  At most kStageBatches are made, so the
// applying thread waits when the stage falls that far behind.
#include "analyser/logpass/record_stage.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "analyser/logpass/record_files.h"
#include "analyser/logpass/session_state.h"
#include "analyser/run/activity.h"
#include "analyser/run/failed_calls.h"
#include "analyser/run/run_records.h"
#include "common/field_widths.h"

namespace tlvx {

namespace {

// ---------------------------------------------------------------- carrying out

// The node as the record files hold it, so that the activity tables key
// their nodes exactly as the report's sections group them.
std::string_view RecordNode(std::string_view node) {
  static std::string cleaned;
  return WholeField(node, kNodeWidth, cleaned);
}

std::string_view RecordFileName(std::string_view name) {
  static std::string cleaned;
  return WholeField(name, kFileNameWidth, cleaned);
}

// `stamp`: where the record counts in the activity tables; null when they
// are not counted.
void CarryOutMessage(std::string_view node, const NodeCounters& counts, const EventStamp* stamp) {
  const std::string_view field = RecordNode(node);
  const int32_t storeNode = WriteMessageRecord(field, counts);
  if (stamp) CountSession(run.activity, *stamp, field, counts, storeNode);
}

void CarryOutFile(std::string_view node, std::string_view fileName, int64_t bytesOut,
                  int64_t bytesIn, int64_t cps, const EventStamp* stamp) {
  const std::string_view field = RecordNode(node);
  const int32_t storeNode =
      WriteFileRecord(field, RecordFileName(fileName), bytesOut, bytesIn, cps);
  if (stamp) CountFile(run.activity, *stamp, field, bytesOut, bytesIn, storeNode);
}

// ---------------------------------------------------------------- the batches

enum class ItemKind : uint8_t { kMessage, kFile, kCost, kDetail, kFailedCalls };

struct Batch {
  std::unique_ptr<char[]> bytes;
  size_t size = 0;
  size_t capacity = 0;
};

struct Stage {
  bool threaded = false;
  bool counting = false;  // with a thread: the records are counted (a stamp goes with each)
  size_t batchBytes = kStageBatchBytes;
  Batch filling;
  size_t made = 0;  // batches made, at most kStageBatches (and any one filling)
  std::mutex lock;
  std::condition_variable handed;  // a batch for the stage thread, or the end
  std::condition_variable freed;   // a batch carried out
  std::deque<Batch> full;
  std::vector<Batch> spare;
  size_t outstanding = 0;  // batches handed and not yet carried out
  bool ending = false;
  std::atomic<bool> failed{false};
  std::exception_ptr failure;  // under `lock`
  std::thread thread;
};

Stage stage;

// Reads the items of a batch in order.
struct Unpacker {
  const char* at;
  template <typename T>
  T Value() {
    T v;
    std::memcpy(&v, at, sizeof v);
    at += sizeof v;
    return v;
  }
  std::string_view Text() {
    const uint32_t size = Value<uint32_t>();
    const std::string_view text(at, size);
    at += size;
    return text;
  }
};

struct Packer {
  char* at;
  template <typename T>
  void Value(const T& v) {
    std::memcpy(at, &v, sizeof v);
    at += sizeof v;
  }
  void Text(std::string_view text) {
    Value(static_cast<uint32_t>(text.size()));
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    at += text.size();
  }
};

constexpr size_t TextBytes(std::string_view text) { return sizeof(uint32_t) + text.size(); }

// The stamp of a counted record: hour, year and the day's text.
constexpr size_t kStampBytes = sizeof(int32_t) + sizeof(int32_t);

size_t StampBytes(const EventStamp& s) { return kStampBytes + TextBytes(s.day); }

void PackStamp(Packer& p, const EventStamp& s) {
  p.Value(static_cast<int32_t>(s.hour));
  p.Value(static_cast<int32_t>(s.year));
  p.Text(s.day);
}

EventStamp UnpackStamp(Unpacker& u) {
  EventStamp s;
  s.hour = u.Value<int32_t>();
  s.year = u.Value<int32_t>();
  s.day = u.Text();
  return s;
}

void CarryOutBatch(const Batch& batch, bool counting) {
  Unpacker u{batch.bytes.get()};
  const char* const end = batch.bytes.get() + batch.size;
  while (u.at < end) {
    switch (u.Value<ItemKind>()) {
      case ItemKind::kMessage: {
        const NodeCounters counts = u.Value<NodeCounters>();
        EventStamp stamp;
        if (counting) stamp = UnpackStamp(u);
        const std::string_view node = u.Text();
        CarryOutMessage(node, counts, counting ? &stamp : nullptr);
        break;
      }
      case ItemKind::kFile: {
        const int64_t bytesOut = u.Value<int64_t>();
        const int64_t bytesIn = u.Value<int64_t>();
        const int64_t cps = u.Value<int64_t>();
        EventStamp stamp;
        if (counting) stamp = UnpackStamp(u);
        const std::string_view node = u.Text();
        const std::string_view name = u.Text();
        CarryOutFile(node, name, bytesOut, bytesIn, cps, counting ? &stamp : nullptr);
        break;
      }
      case ItemKind::kCost: {
        const double cost = u.Value<double>();
        const std::string_view node = u.Text();
        const std::string_view day = u.Text();
        const std::string_view month = u.Text();
        const std::string_view timeOfDay = u.Text();
        const std::string_view duration = u.Text();
        PutCostLine(node, day, month, timeOfDay, duration, cost);
        break;
      }
      case ItemKind::kDetail: {
        int64_t n[4];
        for (int64_t& v : n) v = u.Value<int64_t>();
        const std::string_view node = u.Text();
        const std::string_view timeOfDay = u.Text();
        PutDetailRecord(node, timeOfDay, n[0], n[1], n[2], n[3]);
        break;
      }
      case ItemKind::kFailedCalls: {
        const int64_t calls = u.Value<int64_t>();
        const std::string_view node = u.Text();
        const std::string_view reason = u.Text();
        CountFailedCalls(run.failedCalls, node, reason, calls);
        break;
      }
    }
  }
}

// The stage thread: the batches in the order handed; after a failure the
// rest are only given back, so that the applying thread never waits for
// ever.
void StageThread() {
  const bool counting = stage.counting;
  for (;;) {
    Batch batch;
    {
      std::unique_lock<std::mutex> l(stage.lock);
      stage.handed.wait(l, [] { return !stage.full.empty() || stage.ending; });
      if (stage.full.empty()) return;
      batch = std::move(stage.full.front());
      stage.full.pop_front();
    }
    if (!stage.failed.load(std::memory_order_relaxed)) {
      try {
        CarryOutBatch(batch, counting);
      } catch (...) {
        const std::lock_guard<std::mutex> l(stage.lock);
        stage.failure = std::current_exception();
        stage.failed.store(true, std::memory_order_release);
      }
    }
    batch.size = 0;
    const std::lock_guard<std::mutex> l(stage.lock);
    stage.spare.push_back(std::move(batch));
    stage.outstanding -= 1;
    stage.freed.notify_all();
  }
}

void Grow(Batch& batch, size_t capacity) {
  auto bytes = std::make_unique<char[]>(capacity);
  if (batch.size > 0) std::memcpy(bytes.get(), batch.bytes.get(), batch.size);
  batch.bytes = std::move(bytes);
  batch.capacity = capacity;
}

// Hands the batch being filled to the stage thread; with `another`, waits
// for a batch to fill next (a new one while fewer than kStageBatches are
// made).  Raises the stage's failure.
void HandFilling(bool another) {
  std::unique_lock<std::mutex> l(stage.lock);
  if (stage.filling.size > 0) {
    stage.full.push_back(std::move(stage.filling));
    stage.filling = Batch{};
    stage.outstanding += 1;
    stage.handed.notify_one();
  }
  if (another && stage.filling.capacity == 0) {
    stage.freed.wait(l, [] {
      return !stage.spare.empty() || stage.made < kStageBatches ||
             stage.failed.load(std::memory_order_relaxed);
    });
    if (!stage.spare.empty()) {
      stage.filling = std::move(stage.spare.back());
      stage.spare.pop_back();
    }
  }
  if (stage.failed.load(std::memory_order_relaxed)) std::rethrow_exception(stage.failure);
  if (another && stage.filling.capacity == 0) {
    l.unlock();
    Grow(stage.filling, stage.batchBytes);
    stage.made += 1;
  }
}

// Room for an item of `n` bytes at the end of the batch being filled.
Packer Room(size_t n) {
  Batch& b = stage.filling;
  if (b.size > 0 && b.size + n > stage.batchBytes) HandFilling(true);
  if (stage.filling.capacity == 0) HandFilling(true);
  if (b.size + n > b.capacity) Grow(b, b.size + n);
  return Packer{b.bytes.get() + b.size};
}

// The item is complete: it becomes part of the batch.
void Packed(const Packer& p) {
  stage.filling.size = static_cast<size_t>(p.at - stage.filling.bytes.get());
}

EventStamp StampNow() { return RecordStampOf(run.activity, passState.line); }

}  // namespace

void StartRecordStage(bool threaded, size_t batchBytes) {
  StopRecordStage();
  stage.counting = run.activity.counting;
  stage.batchBytes = batchBytes > 0 ? batchBytes : 1;
  if (!threaded) return;
  try {
    stage.thread = std::thread(StageThread);
    stage.threaded = true;
  } catch (const std::system_error&) {
    // No thread to be had: everything is carried out at once.
  }
}

void DrainRecordStage() {
  if (!stage.threaded) return;
  HandFilling(false);
  std::unique_lock<std::mutex> l(stage.lock);
  stage.freed.wait(l, [] { return stage.outstanding == 0; });
  if (stage.failed.load(std::memory_order_relaxed)) std::rethrow_exception(stage.failure);
}

void RaiseRecordStageFailure() {
  if (!stage.failed.load(std::memory_order_acquire)) return;
  const std::lock_guard<std::mutex> l(stage.lock);
  std::rethrow_exception(stage.failure);
}

void EndRecordStageAfter(std::exception_ptr failure) {
  if (stage.threaded) {
    try {
      DrainRecordStage();
    } catch (...) {
      // The stage failed on a record made before `failure`, or the hand-off
      // itself could not be made: that failure is the first.
      failure = std::current_exception();
    }
  }
  StopRecordStage();
  std::rethrow_exception(failure);
}

void StopRecordStage() {
  if (stage.thread.joinable()) {
    {
      const std::lock_guard<std::mutex> l(stage.lock);
      stage.ending = true;
      stage.failed.store(true, std::memory_order_relaxed);  // the rest only given back
      stage.handed.notify_one();
    }
    stage.thread.join();
  }
  stage.threaded = false;
  stage.filling = Batch{};
  stage.full.clear();
  stage.spare.clear();
  stage.made = 0;
  stage.outstanding = 0;
  stage.ending = false;
  stage.failed.store(false, std::memory_order_relaxed);
  stage.failure = nullptr;
}

void StageMessageRecord(std::string_view node, const NodeCounters& counts) {
  if (!stage.threaded) {
    if (!run.activity.counting) return CarryOutMessage(node, counts, nullptr);
    const EventStamp stamp = StampNow();
    return CarryOutMessage(node, counts, &stamp);
  }
  EventStamp stamp;
  if (stage.counting) stamp = StampNow();
  Packer p = Room(1 + sizeof counts + (stage.counting ? StampBytes(stamp) : 0) + TextBytes(node));
  p.Value(ItemKind::kMessage);
  p.Value(counts);
  if (stage.counting) PackStamp(p, stamp);
  p.Text(node);
  Packed(p);
}

void StageFileRecord(std::string_view node, std::string_view fileName, int64_t bytesOut,
                     int64_t bytesIn, int64_t cps) {
  if (!stage.threaded) {
    if (!run.activity.counting)
      return CarryOutFile(node, fileName, bytesOut, bytesIn, cps, nullptr);
    const EventStamp stamp = StampNow();
    return CarryOutFile(node, fileName, bytesOut, bytesIn, cps, &stamp);
  }
  EventStamp stamp;
  if (stage.counting) stamp = StampNow();
  Packer p = Room(1 + 3 * sizeof(int64_t) + (stage.counting ? StampBytes(stamp) : 0) +
                  TextBytes(node) + TextBytes(fileName));
  p.Value(ItemKind::kFile);
  p.Value(bytesOut);
  p.Value(bytesIn);
  p.Value(cps);
  if (stage.counting) PackStamp(p, stamp);
  p.Text(node);
  p.Text(fileName);
  Packed(p);
}

void StageCostLine(std::string_view node, std::string_view day, std::string_view month,
                   std::string_view timeOfDay, std::string_view duration, double cost) {
  if (!stage.threaded) return PutCostLine(node, day, month, timeOfDay, duration, cost);
  Packer p = Room(1 + sizeof cost + TextBytes(node) + TextBytes(day) + TextBytes(month) +
                  TextBytes(timeOfDay) + TextBytes(duration));
  p.Value(ItemKind::kCost);
  p.Value(cost);
  p.Text(node);
  p.Text(day);
  p.Text(month);
  p.Text(timeOfDay);
  p.Text(duration);
  Packed(p);
}

void StageDetailRecord(std::string_view node, std::string_view timeOfDay, int64_t bytesOut,
                       int64_t cpsOut, int64_t bytesIn, int64_t cpsIn) {
  if (!stage.threaded) return PutDetailRecord(node, timeOfDay, bytesOut, cpsOut, bytesIn, cpsIn);
  Packer p = Room(1 + 4 * sizeof(int64_t) + TextBytes(node) + TextBytes(timeOfDay));
  p.Value(ItemKind::kDetail);
  for (const int64_t v : {bytesOut, cpsOut, bytesIn, cpsIn}) p.Value(v);
  p.Text(node);
  p.Text(timeOfDay);
  Packed(p);
}

void StageFailedCalls(std::string_view node, std::string_view reason, int64_t calls) {
  if (!stage.threaded) return CountFailedCalls(run.failedCalls, node, reason, calls);
  Packer p = Room(1 + sizeof calls + TextBytes(node) + TextBytes(reason));
  p.Value(ItemKind::kFailedCalls);
  p.Value(calls);
  p.Text(node);
  p.Text(reason);
  Packed(p);
}

}  // namespace tlvx
