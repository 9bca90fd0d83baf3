// Four batches go round between the two threads: the scanning thread fills
// one while the other handles the one before, so neither waits while the
// other keeps up.  A batch's text is reused with its capacity, so the lines
// allocate nothing once the batches have grown.
#include "analyser/logpass/scan_ahead.h"

#include "analyser/logpass/line_events.h"
#include "analyser/logpass/pattern_search.h"

namespace tlvx {

namespace {

constexpr size_t kBatchBytes = 128 * 1024;

// A free batch to fill, emptied; nullptr when the pass is stopping.
ScanBatch* FreeBatch(ScanAhead& a) {
  std::unique_lock lock(a.mutex);
  a.changed.wait(lock, [&] { return a.stopping || a.pushed - a.released < ScanAhead::kSlots; });
  if (a.stopping) return nullptr;
  ScanBatch& batch = a.slots[a.pushed % ScanAhead::kSlots];
  lock.unlock();
  batch.bytes.clear();
  batch.lines.clear();
  batch.last = false;
  batch.failure = nullptr;
  return &batch;
}

void Push(ScanAhead& a) {
  {
    std::lock_guard lock(a.mutex);
    ++a.pushed;
  }
  a.changed.notify_all();
}

// Waits until every batch pushed has been handled to its end; false when
// the pass is stopping.
bool Drained(ScanAhead& a) {
  std::unique_lock lock(a.mutex);
  a.changed.wait(lock, [&] { return a.stopping || a.released == a.pushed; });
  return !a.stopping;
}

void ScanAll(ScanAhead& a) {
  ScanBatch* batch = nullptr;
  try {
    for (;;) {
      if (batch == nullptr && (batch = FreeBatch(a)) == nullptr) return;
      std::string_view line;
      const int state = NextFeedLine(*a.feed, line);
      ScannedLine entry;
      entry.format = FormatForLine(*a.detector, line);
      if (entry.format != LogFormat::kBinkd) {
        if (entry.format != *a.prepared) {
          // The patterns change under the line tests: only once the lines
          // before are done with them.
          if (!batch->lines.empty()) {
            Push(a);
            batch = nullptr;
          }
          if (!Drained(a)) return;
          PrepareLineEvents(MailerTagOf(entry.format));
          *a.prepared = entry.format;
          if (batch == nullptr && (batch = FreeBatch(a)) == nullptr) return;
        }
        entry.tagged = ScanLine(line);
        if (entry.tagged) entry.found = FoundPatterns();
      }
      entry.offset = batch->bytes.size();
      entry.size = line.size();
      batch->bytes.append(line);
      batch->lines.push_back(entry);
      if (state == -1) {
        batch->last = true;
        Push(a);
        return;
      }
      if (batch->lines.size() >= a.batchLines || batch->bytes.size() >= kBatchBytes) {
        Push(a);
        batch = nullptr;
      }
    }
  } catch (...) {
    if (batch == nullptr && (batch = FreeBatch(a)) == nullptr) return;
    batch->failure = std::current_exception();
    batch->last = true;
    Push(a);
  }
}

}  // namespace

void StartScanAhead(ScanAhead& a, LineFeed& feed, FormatDetector& detector, LogFormat& prepared,
                    size_t batchLines) {
  a.feed = &feed;
  a.detector = &detector;
  a.prepared = &prepared;
  a.batchLines = batchLines < 1 ? 1 : batchLines;
  a.pushed = a.taken = a.released = 0;
  a.stopping = false;
  a.thread = std::thread(ScanAll, std::ref(a));
}

const ScanBatch& NextScanBatch(ScanAhead& a) {
  std::unique_lock lock(a.mutex);
  if (a.taken > a.released) {
    ++a.released;
    a.changed.notify_all();
  }
  a.changed.wait(lock, [&] { return a.taken < a.pushed; });
  return a.slots[a.taken++ % ScanAhead::kSlots];
}

void StopScanAhead(ScanAhead& a) {
  {
    std::lock_guard lock(a.mutex);
    a.stopping = true;
  }
  a.changed.notify_all();
  if (a.thread.joinable()) a.thread.join();
}

}  // namespace tlvx
