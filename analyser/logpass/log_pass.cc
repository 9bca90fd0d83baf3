// The log pass: one forward scan over every named log, in order, with the
// record files open throughout.  Each log is read in its own format
// (log_format.h), so Binkley, MilqueToast and binkd logs mix in one run.
// Only the current line, one Binkley session and transfer and the bounded
// binkd session table are held, so memory stays the same whatever the logs'
// size.  A session still gathering when a log ends goes on in the next log;
// one still open after the last log is not written.  When anything fails, the record
// files are closed unwritten and the failure goes on to the error handler,
// which removes them.
//
// Each log is cut into chunks (log_chunks.h) whose lines are parsed into
// events (pass_chunks.h), on workers when there are threads; this thread
// applies the events in log order.  When the lines are dated, the parsing
// also reads each line's stamp, so that this thread dates every line from
// small integers and never reads the lines that have no event.  A failure
// of the reading reaches this thread after the lines read before it, as it
// would have with one thread.  What the events decide to keep (records,
// cost rows, counts) is carried out by the record stage (record_stage.h),
// with threads on a thread of its own, one log's all before its end is
// told.
#include "analyser/logpass/log_pass.h"

#include <memory>
#include <string>
#include <string_view>

#include "analyser/logpass/binkd_events.h"
#include "analyser/logpass/log_checks.h"
#include "analyser/logpass/log_chunks.h"
#include "analyser/logpass/log_format.h"
#include "analyser/logpass/mailer_tables.h"
#include "analyser/logpass/pass_chunks.h"
#include "analyser/logpass/pass_events.h"
#include "analyser/logpass/pass_window.h"
#include "analyser/logpass/period_start.h"
#include "analyser/logpass/record_files.h"
#include "analyser/logpass/record_stage.h"
#include "analyser/logpass/session_state.h"
#include "analyser/run/run_records.h"
#include "analyser/run/run_threads.h"
#include "analyser/screens/console_screens.h"
#include "common/diagnostics.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/line_reader.h"
#include "common/log_input.h"
#include "common/utilities.h"

namespace tlvx {

namespace {

const char* FormatName(LogFormat format) {
  switch (format) {
    case LogFormat::kBinkd:
      return "binkd";
    case LogFormat::kMilq:
      return "MilqueToast";
    case LogFormat::kBinkley:
    case LogFormat::kAuto:
      return "Binkley";
  }
  return "Binkley";
}

// Closes the record files unwritten unless the pass reached its end.
struct RecordFilesGuard {
  bool finished = false;
  ~RecordFilesGuard() {
    if (!finished) AbandonRecordFiles();
  }
};

// Applies the events of one parsed chunk of the log `name`; `watchStart`:
// the period start is still to be taken.  Raises the chunk's failure after
// its lines.
void ApplyChunk(const PassTables& tables, const std::string& name, ParsedChunk& p,
                int64_t& lineCount, bool& watchStart, LogCheck& check) {
  if (p.parseFailure) std::rethrow_exception(p.parseFailure);
  if (watchStart && p.startsPeriod) {
    TakePeriodStart(p.periodStart, p.periodStartFormat);
    watchStart = false;
  }
  if (!WindowDatesLines()) {
    for (size_t i = 0; i < p.events.size(); ++i) {
      PrefetchLineAhead(p.events, i);
      ApplyEvent(tables, p.events[i]);
    }
  } else {
    // Every line is dated in log order, from the stamps the parsing read;
    // the events of the lines outside the window are left out.
    ApplyWindowEvents(
        p.chunk.bytes(), p.stamps, p.dayStamps, p.events,
        [](const void* t, const LineEvent& e) {
          ApplyEvent(*static_cast<const PassTables*>(t), e);
        },
        &tables);
  }
  passState.line = {};  // the chunk's bytes go back to the reader
  passState.taggedLines += p.tagged;
  lineCount += p.lines;
  MergeLogCheck(check, p.check);
  // Nothing later in the log is shown once the records before it failed.
  RaiseRecordStageFailure();
  ProgressReadingBlock(name, lineCount);
  if (p.chunk.failure) std::rethrow_exception(p.chunk.failure);
}

// Reads one log into `read` (its lines and format).  `watchStart`: the
// period start is still to be taken from this log.
void ReadOneLog(const PassTables& tables, const std::string& name, const std::string& path,
                LogRead& read, bool watchStart, const LogPassThreads& threads, LogOrder& order) {
  ProgressOpenLog(name);
  auto reader = std::make_unique<ChunkReader>();
  OpenChunkReader(*reader, path, threads.chunkBytes);
  const int count = threads.threads > 0 ? threads.threads : RunThreads();
  int64_t lineCount = 0;
  int64_t consumed = 0;
  const int64_t taggedBefore = passState.taggedLines;
  LogCheck check;
  FormatDetector detector;
  if (count <= 1) {
    // One thread: each chunk read, parsed and applied in turn.
    ParsedChunk parsed;
    do {
      ReadChunk(*reader, parsed.chunk);
      ParseChunk(tables, parsed, watchStart, WindowDatesLines());
      ApplyChunk(tables, name, parsed, lineCount, watchStart, check);
    } while (!parsed.chunk.last);
    consumed = parsed.chunk.consumed;
    detector = reader->detector;
  } else {
    ChunkPipeline pipeline;
    StartChunkPipeline(pipeline, std::move(reader), tables, count - 1, watchStart,
                       WindowDatesLines());
    for (;;) {
      ParsedChunk& parsed = NextParsedChunk(pipeline);
      const bool watching = watchStart;
      ApplyChunk(tables, name, parsed, lineCount, watchStart, check);
      if (watching && !watchStart) PeriodStartFound(pipeline, parsed.chunk.sequence);
      if (parsed.chunk.last) {
        consumed = parsed.chunk.consumed;
        break;
      }
    }
    detector = PipelineReader(pipeline).detector;
  }
  // What follows may be shown: the log's records are all kept first.
  DrainRecordStage();
  EndLogWindow(name);
  ProgressLogDone(name, lineCount);
  read.lines = lineCount;
  const LogFormat format =
      detector.decided != LogFormat::kAuto ? detector.decided : detector.fallback;
  read.format = FormatName(format);
  // A wrong file or another mailer's log gives an empty report: say why.
  CheckLogOrder(order, check, name);
  if (WarnAboutLogContents(check, name, consumed)) return;
  if (format != LogFormat::kBinkd && consumed > 0 && passState.taggedLines == taggedBefore) {
    Diagnose(name, "no " + std::string(MailerTagOf(format)) +
                       " lines: a log of another mailer? see --help");
  }
}

}  // namespace

void RunLogPass(const LogPassThreads& threads) {
  run.passTotals = LogPassTotals{};
  const bool counting = run.activity.counting;
  run.activity = ActivityTables{};
  run.activity.counting = counting;
  run.failedCalls = FailedCallTable{};
  ResetPassState();
  ResetBinkdPass();
  StartPassWindow();
  // Both mailers' tables, made once and only read while the logs are.
  const auto tables = std::make_unique<PassTables>();
  BuildPassTables(*tables);
  RecordFilesGuard guard;
  CreateRecordFiles();
  // The records are kept on a thread of their own when the lines are.
  const int count = threads.threads > 0 ? threads.threads : RunThreads();
  struct StageGuard {
    ~StageGuard() { StopRecordStage(); }
  } stageGuard;
  StartRecordStage(count > 1, threads.stageBytes > 0 ? threads.stageBytes : kStageBatchBytes);
  try {
    LogOrder order;
    for (int i = 0;
         i <= run.options.lastLogIndex && i < static_cast<int>(run.options.logNames.size()); ++i) {
      std::string& name = run.options.logNames[i];
      const std::string path = ResolveUserPath(name);
      LogRead& read = run.activity.logs.emplace_back();
      read.name = name;
      if (!LogExists(path)) {
        // A directory is there but cannot be read: a failure, as for the first log.
        if (IsDirectoryPath(path)) RaiseFailure(kAccessDenied, name);
        Diagnose(name, "not found; passed over");
        name += " (Not Found)";
        continue;
      }
      read.found = true;
      if (WindowSkipsLog(path, count, threads.chunkBytes)) continue;
      ReadOneLog(*tables, name, path, read, i == 0 && PeriodStartPending(), threads, order);
    }
    FinishBinkdPass();
    DrainRecordStage();
  } catch (...) {
    EndRecordStageAfter(std::current_exception());
  }
  StopRecordStage();
  EndPassWindow();
  WriteEndMarker();
  CloseRecordFiles();
  guard.finished = true;
}

}  // namespace tlvx
