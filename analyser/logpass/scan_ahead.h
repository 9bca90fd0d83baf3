// The lines of a log scanned ahead on a thread of its own: there each
// line's format is told and the pattern scan of the Binkley and MilqueToast
// lines run, and the lines are handed, copied into batches, in their order
// to the thread that handles their events.  What the scanning thread does
// has no effect that the other thread sees except through the batches, so
// the events come out as in a pass on one thread.  When a line needs the
// line tests prepared for another mailer, the scanning thread waits until
// every line before it has been handled and prepares them itself.  The
// lines come from a line feed that reads ahead (line_feed.h), so the
// scanning thread never waits on a pipe after the pass has failed.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "analyser/logpass/line_feed.h"
#include "analyser/logpass/log_format.h"

namespace tlvx {

/// Lines in a batch at most (a batch also closes past 128 KiB of text).
inline constexpr size_t kScanBatchLines = 2048;

struct ScannedLine {
  size_t offset = 0;  // into the batch's bytes
  size_t size = 0;
  LogFormat format = LogFormat::kBinkley;
  bool tagged = false;  // ScanLine found the mailer tag from column 19
  uint32_t found = 0;   // and these patterns there
};

struct ScanBatch {
  std::string bytes;
  std::vector<ScannedLine> lines;
  bool last = false;           // the log's last line is in it
  std::exception_ptr failure;  // the reading failed after the lines
};

struct ScanAhead {
  static constexpr int kSlots = 4;
  ScanBatch slots[kSlots];
  size_t batchLines = kScanBatchLines;
  LineFeed* feed = nullptr;
  FormatDetector* detector = nullptr;
  LogFormat* prepared = nullptr;  // the format the line tests are prepared for
  std::mutex mutex;
  std::condition_variable changed;
  uint64_t pushed = 0;    // batches filled
  uint64_t taken = 0;     // batches handed out
  uint64_t released = 0;  // batches handled to the end
  bool stopping = false;
  std::thread thread;
};

/// Starts scanning the lines of `feed`, telling formats with `detector`;
/// `prepared` is the pass's prepared format, which the scanning thread
/// keeps while it runs.
void StartScanAhead(ScanAhead& ahead, LineFeed& feed, FormatDetector& detector, LogFormat& prepared,
                    size_t batchLines = kScanBatchLines);
/// The next batch, in log order; the one handed out before is given back.
const ScanBatch& NextScanBatch(ScanAhead& ahead);
/// A line of a batch.
inline std::string_view LineOf(const ScanBatch& batch, const ScannedLine& line) {
  return std::string_view(batch.bytes).substr(line.offset, line.size);
}
/// Stops the scanning thread (when the pass ends early) and waits for it.
void StopScanAhead(ScanAhead& ahead);

}  // namespace tlvx
