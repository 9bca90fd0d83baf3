// The reading thread fills blocks of about kBlockBytes with whole lines and
// queues them, at most kBlocksAhead at a time; the pass takes them in
// order and gives them back for reuse, so after the first few blocks
// nothing is allocated.  A stream (a pipe, the standard input) is not read
// ahead: it could leave the reading thread waiting for ever after the pass
// has failed.
#include "analyser/logpass/line_feed.h"

#include <utility>

namespace tlvx {

namespace {

constexpr size_t kBlockBytes = size_t{256} << 10;
constexpr size_t kBlocksAhead = 4;

void ReadAhead(LineFeed& f) {
  for (;;) {
    std::unique_ptr<LineBlock> block;
    {
      std::unique_lock<std::mutex> lock(f.mutex);
      f.changed.wait(lock, [&f] { return f.stop || f.ready.size() < kBlocksAhead; });
      if (f.stop) return;
      if (f.spare.empty()) {
        block = std::make_unique<LineBlock>();
        block->bytes.reserve(kBlockBytes + 4096);
      } else {
        block = std::move(f.spare.back());
        f.spare.pop_back();
      }
    }
    block->bytes.clear();
    block->ends.clear();
    block->last = false;
    block->failure = nullptr;
    try {
      while (block->bytes.size() < kBlockBytes) {
        std::string_view line;
        const int state = ReadLogLine(f.reader, line);
        block->bytes.append(line);
        block->ends.push_back(static_cast<uint32_t>(block->bytes.size()));
        if (state == -1) {
          block->last = true;
          break;
        }
      }
    } catch (...) {
      block->failure = std::current_exception();
    }
    const bool done = block->last || block->failure != nullptr;
    {
      std::lock_guard<std::mutex> lock(f.mutex);
      f.consumed = f.reader.consumed;
      f.ready.push_back(std::move(block));
    }
    f.changed.notify_all();
    if (done) return;
  }
}

}  // namespace

LineFeed::~LineFeed() {
  if (thread.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    changed.notify_all();
    thread.join();
  }
}

void OpenLineFeed(LineFeed& feed, const std::string& path, bool ahead) {
  OpenLogReader(feed.reader, path);
  // The input already knows whether it is a stream: no second look at the path.
  feed.ahead = ahead && !feed.reader.input.stream;
  if (feed.ahead) feed.thread = std::thread(ReadAhead, std::ref(feed));
}

int NextFeedLine(LineFeed& f, std::string_view& line) {
  if (!f.ahead) return ReadLogLine(f.reader, line);
  for (;;) {
    if (f.current != nullptr) {
      LineBlock& b = *f.current;
      if (f.next < b.ends.size()) {
        const size_t start = f.next == 0 ? 0 : b.ends[f.next - 1];
        line = std::string_view(b.bytes).substr(start, b.ends[f.next] - start);
        ++f.next;
        return f.next == b.ends.size() && b.last ? -1 : 0;
      }
      if (b.failure != nullptr) std::rethrow_exception(b.failure);
      if (b.last) {
        line = {};
        return -1;
      }
      std::lock_guard<std::mutex> lock(f.mutex);
      f.spare.push_back(std::move(f.current));
    }
    std::unique_lock<std::mutex> lock(f.mutex);
    f.changed.wait(lock, [&f] { return !f.ready.empty(); });
    f.current = std::move(f.ready.front());
    f.ready.pop_front();
    f.next = 0;
    lock.unlock();
    f.changed.notify_all();
  }
}

int64_t FeedBytesRead(LineFeed& f) {
  if (!f.ahead) return f.reader.consumed;
  std::lock_guard<std::mutex> lock(f.mutex);
  return f.consumed;
}

}  // namespace tlvx
