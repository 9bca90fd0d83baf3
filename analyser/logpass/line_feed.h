// The lines of one log for the log pass.  With more than one thread the
// log is read and cut into lines on a thread of its own, a few blocks of
// lines ahead of the pass; the pass sees the same lines in the same order,
// and a failure of the reading (a read error) reaches it after the last
// line read before it, as it would from the reader itself.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/line_reader.h"

namespace tlvx {

/// Lines read ahead: their bytes one after the other, and where each ends.
struct LineBlock {
  std::string bytes;
  std::vector<uint32_t> ends;
  bool last = false;           // holds the log's last line
  std::exception_ptr failure;  // the reading failed after these lines
};

struct LineFeed {
  LogReader reader;
  bool ahead = false;  // a reading thread fills `ready`
  std::thread thread;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::unique_ptr<LineBlock>> ready;
  std::vector<std::unique_ptr<LineBlock>> spare;
  bool stop = false;
  int64_t consumed = 0;  // bytes the reader had read when the last block was made
  std::unique_ptr<LineBlock> current;
  size_t next = 0;  // the next line of `current`

  LineFeed() = default;
  LineFeed(const LineFeed&) = delete;
  LineFeed& operator=(const LineFeed&) = delete;
  /// Stops the reading thread and closes the log.
  ~LineFeed();
};

/// Opens the log `path`; `ahead`: read it on a thread of its own.
void OpenLineFeed(LineFeed& feed, const std::string& path, bool ahead);
/// As ReadLogLine: the next line, 0 while more follow and -1 with the last.
/// The line is valid until the next call.
int NextFeedLine(LineFeed& feed, std::string_view& line);
/// Bytes read from the log so far (all of them once the last line is out).
int64_t FeedBytesRead(LineFeed& feed);

}  // namespace tlvx
