/*
 * Gives the stamps of a log, which carry no year, their place in real time. For a plain file
 * BeginLogDating first walks all its stamps with a SpanWalk, to learn how many years the log
 * covers, and starts the dater at the first line's year; otherwise the year stays open until the
 * first real stamp. The lines must then be dated in log order, since each date builds on the state
 * the earlier ones left in the dater.
 */
#include "analyser/logpass/log_dating.h"

#include <sys/stat.h>

#include <memory>

#include "analyser/logpass/log_chunks.h"
#include "analyser/logpass/pass_chunks.h"
#include "common/line_reader.h"
#include "common/log_input.h"

namespace tlvx {

LocalSeconds AnchorOfLog(const std::string& path) {
  struct stat status {};
  if (IsStreamLog(path) || stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    return LocalNow();
  return LocalSecondsOfTime(status.st_mtime);
}

namespace {

// The walk forwards from a provisional year over a log's stamps, as the
// reading beforehand makes it: how many years it moved on gives the first
// line's year once the last line is anchored.
struct SpanWalk {
  LocalSeconds anchor = 0;
  StampDater walk;
  bool any = false;  // a line was dated
  int provisional = 0;
  PackedStamp first = 0, last = 0;

  void Take(PackedStamp stamp) {
    if (!IsRealStamp(stamp)) return;
    // The cheaper path for another stamp of the day just dated, which needs no unpacking.
    if (OnDatedDay(walk, stamp)) {
      DateOnDatedDay(walk, stamp);
      last = stamp;
      return;
    }
    LineStamp fields;
    UnpackStamp(stamp, fields);
    if (!any) {
      provisional = FirstYearBefore(fields, anchor);
      StartDating(walk, provisional);
    }
    LocalSeconds at;
    if (DateStamp(walk, StampShape::kReal, fields, at) != LineDate::kDated) return;
    if (!any) first = stamp;
    any = true;
    last = stamp;
  }

  void Take(const ParsedChunk& p) {
    // A parse failure is raised before any stamp of the chunk is used, a read failure only after
    // the stamps read before it.
    if (p.parseFailure) std::rethrow_exception(p.parseFailure);
    for (const StampedLine& line : p.stamps) Take(line.stamp);
    if (p.chunk.failure) std::rethrow_exception(p.chunk.failure);
  }
};

}  // namespace

void BeginLogDating(LogDating& dating, LocalSeconds anchor, const std::string& plainFile,
                    int threads, size_t chunkBytes) {
  dating = LogDating{};
  dating.anchor = anchor;
  if (plainFile.empty()) return;
  auto reader = std::make_unique<ChunkReader>();
  OpenChunkReader(*reader, plainFile, chunkBytes);
  // Returning here leaves yearKnown false, so the log's first real stamp will set the year.
  if (IsCompressed(reader->input) || reader->input.stream) return;
  SpanWalk span;
  span.anchor = anchor;
  if (threads <= 1) {
    ParsedChunk parsed;
    do {
      ReadChunk(*reader, parsed.chunk);
      ReadChunkStamps(parsed);
      span.Take(parsed);
    } while (!parsed.chunk.last);
  } else {
    ChunkPipeline pipeline;
    StartStampPipeline(pipeline, std::move(reader), threads - 1);
    for (;;) {
      const ParsedChunk& parsed = NextParsedChunk(pipeline);
      span.Take(parsed);
      if (parsed.chunk.last) break;
    }
  }
  if (!span.any) return;
  LineStamp firstStamp, lastStamp;
  UnpackStamp(span.first, firstStamp);
  UnpackStamp(span.last, lastStamp);
  const int lastYear = FirstYearBefore(lastStamp, anchor);
  // Only the number of year turns is taken from the walk. With an anchor in March 2024, a log from
  // January 2023 to February 2024 is walked from a provisional 2024 to 2025; its last line falls
  // in 2024, so the first is in 2024 - (2025 - 2024) = 2023.
  const int firstYear = lastYear - (span.walk.year - span.provisional);
  StartDating(dating.dater, firstYear);
  dating.yearKnown = true;
  dating.spanKnown = StampInYear(firstStamp, firstYear, dating.first) &&
                     StampInYear(lastStamp, lastYear, dating.last);
}

namespace {

LineDate DateLogLineStamp(LogDating& dating, StampShape shape, const LineStamp& stamp,
                          LocalSeconds& at) {
  // The dater needs its year before the first real stamp reaches DateStamp; stamps of another
  // shape do not settle it.
  if (shape == StampShape::kReal && !dating.yearKnown) {
    StartDating(dating.dater, FirstYearBefore(stamp, dating.anchor));
    dating.yearKnown = true;
  }
  const LineDate date = DateStamp(dating.dater, shape, stamp, at);
  if (date == LineDate::kDated) dating.started = true;
  return date;
}

}  // namespace

LineDate DateLogLine(LogDating& dating, std::string_view line, LocalSeconds& at) {
  LineStamp stamp;
  const StampShape shape = ReadLineStamp(line, stamp);
  return DateLogLineStamp(dating, shape, stamp, at);
}

LineDate DateLogStamp(LogDating& dating, PackedStamp packed, LocalSeconds& at) {
  LineStamp stamp;
  const StampShape shape = UnpackStamp(packed, stamp);
  return DateLogLineStamp(dating, shape, stamp, at);
}

bool DatedPastAnchor(const LogDating& dating) {
  // A day of slack is allowed: with an anchor at noon on 14 March, only dates after noon on 15
  // March count.
  return dating.started && dating.dater.last > dating.anchor + kSecondsPerDay;
}

}  // namespace tlvx
