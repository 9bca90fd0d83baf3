// The chunks go round a ring of slots: the reading thread fills the next
// free slot, a worker claims the next filled one, the pass takes them in
// order and gives each back when its events are applied, so at most a
// ring's worth of chunks is in memory and the slots keep their capacity.
// Nothing here waits under the lock for anything but the lock's own
// state; each chunk is a megabyte, so the lock is taken rarely.
#include "analyser/logpass/pass_chunks.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "analyser/logpass/binkd_parse.h"
#include "analyser/logpass/mailer_parse.h"
#include "analyser/logpass/pass_window.h"
#include "analyser/logpass/period_start.h"
#include "analyser/run/date_window.h"
#include "analyser/run/run_records.h"

namespace tlvx {

namespace {

// A mailer line changes something only when a test can apply to it; the
// others are counted as tagged lines and dropped here.
bool ChangesAnything(const LineEvent& e) {
  const MailerParts& m = e.mailer;
  return m.found != 0 || m.endAnywhere || m.parenCaller || m.modemWord != ModemWord::kNone;
}

// What a chunk's reading gathers, emptied before it is read again.
void ClearResults(ParsedChunk& p) {
  p.events.clear();
  p.stamps.clear();
  p.dayStamps.clear();
  p.tagged = 0;
  p.startsPeriod = false;
  p.periodStart = {};
  p.check = LogCheck{};
}

// A stamped line's packed stamp and its place in the chunk.
void KeepStamp(ParsedChunk& p, StampPacker& packer, std::string_view line) {
  const PackedStamp stamp = PackNextLineStamp(packer, line);
  if (stamp != kNoStamp)
    p.stamps.push_back({stamp, static_cast<uint32_t>(line.data() - p.chunk.buffer.data())});
}

// The chunk's last stamp for its log check, found from its last line
// backwards: the lines after the first stamped one are not checked one by
// one as they are parsed.  Each line before is cut as ForEachLine cuts it.
void TakeLastStamp(LogCheck& check, const LogChunk& c, std::string_view line) {
  const char* const begin = c.buffer.data();
  for (;;) {
    LogCheck one;
    CheckLogLine(one, line);
    if (one.stamped) {
      std::memcpy(check.lastStamp, one.lastStamp, sizeof check.lastStamp);
      return;
    }
    // (The chunk's first stamped line is met before its first line.)
    if (line.data() == begin) return;
    const char* const lf = line.data() - 1;
    const void* before = memrchr(begin, '\n', static_cast<size_t>(lf - begin));
    const char* const start = before == nullptr ? begin : static_cast<const char*>(before) + 1;
    size_t size = static_cast<size_t>(lf - start);
    if (size > 0 && start[size - 1] == '\r') --size;
    line = std::string_view(start, size < kMaxLineLength ? size : kMaxLineLength);
  }
}

}  // namespace

void ParseChunk(const PassTables& tables, ParsedChunk& p, bool watchStart, bool dating) {
  ClearResults(p);
  const LogChunk& c = p.chunk;
  int64_t index = 0;
  // Every binkd line ends the period; only the chunk's last one counts, so
  // a line with nothing else to do is kept only when no binkd line follows.
  std::string_view periodEnd;
  size_t periodEndAt = 0;
  bool periodEndPending = false;
  const MailerTables* const tablesBefore = TablesFor(tables, c.before);
  const MailerTables* const tablesAfter = TablesFor(tables, c.after);
  std::vector<LineEvent>& events = p.events;
  StampPacker packer;
  std::string_view lastLine;
  // Inlined into the line walk: called apart, the body costs a call frame a line.
  ForEachLine(
      c, [&](std::string_view line) __attribute__((always_inline)) {
        const bool before = index < c.switchAt;
        const LogFormat format = before ? c.before : c.after;
        ++index;
        // Only up to the first stamp; the last is taken from the end below.
        if (!p.check.stamped) CheckLogLine(p.check, line);
        lastLine = line;
        if (dating) KeepStamp(p, packer, line);
        if (watchStart && !p.startsPeriod && GivesPeriodStart(line, format)) {
          p.startsPeriod = true;
          p.periodStart = line;
          p.periodStartFormat = format;
        }
        // Parsed where it is kept (ParseLine's work, its format told per chunk
        // here); a line that changes nothing is taken back.
        LineEvent& event = events.emplace_back(LineEvent::Unfilled{});
        event.SetLine(line);
        event.format = format;
        if (format == LogFormat::kBinkd) {
          ParseBinkdEvent(line, event);
          if (!event.event) {
            events.pop_back();
          } else if (event.binkd.kind == BinkdKind::kNone) {
            events.pop_back();
            periodEnd = line;
            periodEndAt = events.size();
            periodEndPending = true;
          } else {
            periodEndPending = false;
          }
          return;
        }
        const MailerTables* const mailer = before ? tablesBefore : tablesAfter;
        if (mailer == nullptr) {
          events.pop_back();  // a log's format is always told before its lines
          return;
        }
        ParseMailerLine(*mailer, line, event);
        if (!event.event) {
          events.pop_back();
          return;
        }
        ++p.tagged;
        if (!ChangesAnything(event)) events.pop_back();
      });
  if (periodEndPending) {
    LineEvent end;
    end.binkd.kind = BinkdKind::kNone;
    end.SetLine(periodEnd);
    end.format = LogFormat::kBinkd;
    end.event = true;
    events.insert(events.begin() + static_cast<std::ptrdiff_t>(periodEndAt), end);
  }
  if (p.check.stamped) TakeLastStamp(p.check, c, lastLine);
  p.check.lines = index;
  p.lines = index;
}

void ReadChunkStamps(ParsedChunk& p) {
  ClearResults(p);
  const LogChunk& c = p.chunk;
  int64_t index = 0;
  StampPacker packer;
  ForEachLine(c, [&](std::string_view line) {
    ++index;
    KeepStamp(p, packer, line);
  });
  p.lines = index;
}

struct ChunkPipelineState {
  std::unique_ptr<ChunkReader> reader;
  const PassTables* tables = nullptr;
  bool watchStart = false;
  bool dating = false;
  bool keepDayStamps = false;  // dating without a window (KeepDayStamps)
  bool stampsOnly = false;     // a read beforehand (StartStampPipeline)
  std::vector<std::unique_ptr<ParsedChunk>> slots;
  std::mutex mutex;
  std::condition_variable space;   // the reading thread waits for a free slot
  std::condition_variable filled;  // workers wait for a chunk to parse
  std::condition_variable parsed;  // the pass waits for the next chunk
  int64_t made = 0;                // chunks the reading thread has made
  int64_t claimed = 0;             // chunks workers have taken
  int64_t released = 0;            // chunks the pass has given back
  bool readingDone = false;
  bool stopping = false;
  bool stream = false;  // the log is a stream (set before the threads start)
  std::atomic<int64_t> startFoundIn{INT64_MAX};  // the chunk that started the period

  ParsedChunk& Slot(int64_t sequence) {
    return *slots[static_cast<size_t>(sequence) % slots.size()];
  }
};

namespace {

void ReadChunks(std::shared_ptr<ChunkPipelineState> s) {
  for (;;) {
    ParsedChunk* slot;
    {
      std::unique_lock lock(s->mutex);
      s->space.wait(lock, [&] {
        return s->stopping || s->made - s->released < static_cast<int64_t>(s->slots.size());
      });
      if (s->stopping) return;
      slot = &s->Slot(s->made);
    }
    ReadChunk(*s->reader, slot->chunk);
    const bool last = slot->chunk.last;
    {
      std::lock_guard lock(s->mutex);
      slot->parsed = false;
      ++s->made;
      if (last) s->readingDone = true;
    }
    if (last)
      s->filled.notify_all();  // the workers with nothing left end
    else
      s->filled.notify_one();
    if (last) return;
  }
}

void ParseChunks(ChunkPipelineState* s) {
  for (;;) {
    ParsedChunk* slot;
    {
      std::unique_lock lock(s->mutex);
      s->filled.wait(lock, [&] {
        return s->stopping || s->claimed < s->made || (s->readingDone && s->claimed == s->made);
      });
      if (s->stopping || s->claimed == s->made) return;
      slot = &s->Slot(s->claimed++);
    }
    slot->parseFailure = nullptr;
    try {
      if (s->stampsOnly) {
        ReadChunkStamps(*slot);
      } else {
        const bool watch = s->watchStart && slot->chunk.sequence <= s->startFoundIn.load();
        ParseChunk(*s->tables, *slot, watch, s->dating);
        // The applying thread, another core, then reads only the stamps its
        // walk needs (on one thread they are at hand anyway).
        if (s->keepDayStamps)
          KeepDayStamps(slot->chunk.buffer.data(), slot->stamps, slot->events, slot->dayStamps);
      }
    } catch (...) {
      slot->parseFailure = std::current_exception();
    }
    {
      std::lock_guard lock(s->mutex);
      slot->parsed = true;
    }
    s->parsed.notify_one();
  }
}

void StartPipeline(ChunkPipeline& p, std::shared_ptr<ChunkPipelineState> s, int workers) {
  s->stream = s->reader->input.stream;
  // A worker parses a chunk in about the time the pass takes to apply one
  // or two, so a few keep the pass busy; each chunk in flight holds its
  // bytes and its events (a few MiB), so more would only cost memory.
  workers = std::clamp(workers, 1, kMostParseWorkers);
  // Enough chunks in flight to keep every worker busy while the pass
  // applies one and the reading thread fills another.
  const size_t slots = static_cast<size_t>(workers) + 2;
  for (size_t i = 0; i < slots; ++i) s->slots.push_back(std::make_unique<ParsedChunk>());
  p.state = s;
  p.next = 0;
  p.current = nullptr;
  p.reading = std::thread(ReadChunks, s);
  for (int i = 0; i < workers; ++i) p.workers.emplace_back(ParseChunks, s.get());
}

}  // namespace

void StartChunkPipeline(ChunkPipeline& p, std::unique_ptr<ChunkReader> reader,
                        const PassTables& tables, int workers, bool watchStart, bool dating) {
  auto s = std::make_shared<ChunkPipelineState>();
  s->dating = dating;
  // A windowed walk reads every stamp whatever is kept.
  s->keepDayStamps = dating && !IsWindowed(run.options.window);
  s->reader = std::move(reader);
  s->tables = &tables;
  s->watchStart = watchStart;
  StartPipeline(p, std::move(s), workers);
}

void StartStampPipeline(ChunkPipeline& p, std::unique_ptr<ChunkReader> reader, int workers) {
  auto s = std::make_shared<ChunkPipelineState>();
  s->reader = std::move(reader);
  s->stampsOnly = true;
  StartPipeline(p, std::move(s), workers);
}

ParsedChunk& NextParsedChunk(ChunkPipeline& p) {
  ChunkPipelineState& s = *p.state;
  std::unique_lock lock(s.mutex);
  if (p.current != nullptr) {
    ++s.released;
    p.current = nullptr;
    s.space.notify_one();
  }
  const int64_t sequence = p.next++;
  ParsedChunk& slot = s.Slot(sequence);
  s.parsed.wait(
      lock, [&] { return sequence < s.made && slot.parsed && slot.chunk.sequence == sequence; });
  p.current = &slot;
  if (slot.chunk.last) {
    lock.unlock();
    if (p.reading.joinable()) p.reading.join();
  }
  return slot;
}

void PeriodStartFound(ChunkPipeline& p, int64_t sequence) {
  int64_t was = p.state->startFoundIn.load();
  while (sequence < was && !p.state->startFoundIn.compare_exchange_weak(was, sequence)) {
  }
}

const ChunkReader& PipelineReader(const ChunkPipeline& p) { return *p.state->reader; }

void StopChunkPipeline(ChunkPipeline& p) {
  if (!p.state) return;
  ChunkPipelineState& s = *p.state;
  bool readingDone;
  {
    std::lock_guard lock(s.mutex);
    s.stopping = true;
    readingDone = s.readingDone;
  }
  s.space.notify_all();
  s.filled.notify_all();
  for (std::thread& t : p.workers)
    if (t.joinable()) t.join();
  p.workers.clear();
  if (p.reading.joinable()) {
    // A file is read on promptly; a stream may keep the reading thread in
    // its read for ever, and the state it holds lives as long as it does.
    if (readingDone || !s.stream)
      p.reading.join();
    else
      p.reading.detach();
  }
  p.current = nullptr;
}

ChunkPipeline::~ChunkPipeline() { StopChunkPipeline(*this); }

}  // namespace tlvx
