// The log pass over chunks: each chunk's lines are parsed into the events
// that change something (ParseChunk), and the events applied in log order
// (log_pass.cc).  With workers, a reading thread cuts the log into chunks,
// the workers parse them, any number at once, and the pass takes them
// parsed, in order; with none the same is done inline, one chunk after the
// other.  Either way the events and what they do are the same.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "analyser/logpass/line_event.h"
#include "analyser/logpass/log_checks.h"
#include "analyser/logpass/log_chunks.h"
#include "analyser/logpass/mailer_tables.h"
#include "analyser/logpass/stamp_dates.h"

namespace tlvx {

struct ParsedChunk {
  LogChunk chunk;
  std::vector<LineEvent> events;       // the lines that change anything, in order
  std::vector<StampedLine> stamps;     // when the lines are dated: the stamped ones, in order
  std::vector<StampedLine> dayStamps;  // of those, the ones KeepDayStamps keeps (pass_window.h)
  int64_t lines = 0;
  int64_t tagged = 0;            // lines with the mailer tag from column 19
  std::string_view periodStart;  // the first line that starts the period, if watched
  LogFormat periodStartFormat = LogFormat::kBinkley;  // the format it was read in
  bool startsPeriod = false;
  LogCheck check;  // the chunk's own lines checked (log_checks.h)
  std::exception_ptr parseFailure;
  bool parsed = false;  // (with workers, under the pipeline's lock)
};

/// Parses the lines of `parsed.chunk`; `watchStart`: looks for the line
/// that starts the period too; `dating`: reads every line's stamp.
void ParseChunk(const PassTables& tables, ParsedChunk& parsed, bool watchStart, bool dating);

/// Reads only the stamps of `parsed.chunk`'s lines (and counts them), for
/// a log read beforehand to date it.
void ReadChunkStamps(ParsedChunk& parsed);

/// Workers at most, whatever the cores.
inline constexpr int kMostParseWorkers = 4;

struct ChunkPipelineState;

struct ChunkPipeline {
  std::shared_ptr<ChunkPipelineState> state;
  std::thread reading;
  std::vector<std::thread> workers;
  int64_t next = 0;  // the chunk to hand out next
  ParsedChunk* current = nullptr;

  ChunkPipeline() = default;
  ChunkPipeline(const ChunkPipeline&) = delete;
  ChunkPipeline& operator=(const ChunkPipeline&) = delete;
  /// Stops the threads (StopChunkPipeline).
  ~ChunkPipeline();
};

/// Starts reading the log `reader` has open (it moves into the pipeline)
/// on a thread of its own and parsing its chunks on `workers` threads (at
/// most kMostParseWorkers); `dating` as for ParseChunk.
void StartChunkPipeline(ChunkPipeline& pipeline, std::unique_ptr<ChunkReader> reader,
                        const PassTables& tables, int workers, bool watchStart,
                        bool dating = false);
/// The same for a read beforehand: the workers only read the stamps
/// (ReadChunkStamps).
void StartStampPipeline(ChunkPipeline& pipeline, std::unique_ptr<ChunkReader> reader, int workers);
/// The next chunk, parsed, in log order; the one handed out before is given
/// back.  After the last chunk is out, the reading thread has ended.
ParsedChunk& NextParsedChunk(ChunkPipeline& pipeline);
/// No more period start is looked for after chunk `sequence`.
void PeriodStartFound(ChunkPipeline& pipeline, int64_t sequence);
/// The reader, once the last chunk is out (its format detector).
const ChunkReader& PipelineReader(const ChunkPipeline& pipeline);
/// Stops and joins the threads.  A reading thread waiting on a stream that
/// may never end is left to end by itself with the state it holds.
void StopChunkPipeline(ChunkPipeline& pipeline);

}  // namespace tlvx
