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
// With more than one thread, a log that is a regular file is read and cut
// into lines on one thread (line_feed.h) and scanned on another
// (scan_ahead.h); this one handles the events and writes the records, the
// console lines and everything else in the same order as with one thread.
// A failure of the reading reaches this thread after the lines read before
// it, as it would have with one thread.
#include "analyser/logpass/log_pass.h"

#include <string>
#include <string_view>

#include "analyser/logpass/binkd_events.h"
#include "analyser/logpass/line_events.h"
#include "analyser/logpass/line_feed.h"
#include "analyser/logpass/log_format.h"
#include "analyser/logpass/pattern_search.h"
#include "analyser/logpass/period_start.h"
#include "analyser/logpass/record_files.h"
#include "analyser/logpass/scan_ahead.h"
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
    default:
      return "Binkley";
  }
}

// The format the Binkley line tests are prepared for (its mailer tag).
LogFormat preparedFormat = LogFormat::kAuto;

void ReadInFormat(LogFormat format, std::string_view line) {
  passState.line = line;  // its stamp dates the records the line writes
  if (format == LogFormat::kBinkd) {
    HandleBinkdLine(line);
    return;
  }
  if (format != preparedFormat) {
    PrepareLineEvents(MailerTagOf(format));
    preparedFormat = format;
  }
  HandleLogLine(line);
}

// Closes the record files unwritten unless the pass reached its end.
struct RecordFilesGuard {
  bool finished = false;
  ~RecordFilesGuard() {
    if (!finished) AbandonRecordFiles();
  }
};

// Stops the scanning thread however the log's reading ends.
struct ScanAheadGuard {
  ScanAhead& ahead;
  ~ScanAheadGuard() { StopScanAhead(ahead); }
};

// The lines of a log scanned ahead; `lineCount` counts them.
void HandleScannedLines(LineFeed& feed, FormatDetector& detector, const std::string& name,
                        bool watchStart, int64_t& lineCount, size_t batchLines) {
  ScanAhead ahead;
  ScanAheadGuard guard{ahead};
  StartScanAhead(ahead, feed, detector, preparedFormat, batchLines);
  for (;;) {
    const ScanBatch& batch = NextScanBatch(ahead);
    for (const ScannedLine& entry : batch.lines) {
      const std::string_view line = LineOf(batch, entry);
      ++lineCount;
      ProgressReading(name, lineCount);
      if (watchStart && TakePeriodStart(line, entry.format)) watchStart = false;
      passState.line = line;
      if (entry.format == LogFormat::kBinkd) {
        HandleBinkdLine(line);
      } else if (entry.tagged) {
        TakeScannedLine(line, entry.found);
        HandleTaggedLine(line);
      }
    }
    if (batch.failure) std::rethrow_exception(batch.failure);
    if (batch.last) break;
  }
  passState.line = {};  // the batches go with the scanning thread
}

// Reads one log into `read` (its lines and format).  `watchStart`: the
// period start is still to be taken from this log.
void ReadOneLog(const std::string& name, const std::string& path, LogRead& read, bool watchStart,
                const LogPassThreads& threads) {
  LineFeed feed;
  ProgressOpenLog(name);
  const int count = threads.threads > 0 ? threads.threads : RunThreads();
  OpenLineFeed(feed, path, count > 1);
  FormatDetector detector;
  StartFormatDetection(detector);
  int64_t lineCount = 0;
  const int64_t taggedBefore = passState.taggedLines;
  // The scanning thread is a third one, beside the reading thread.
  if (feed.ahead && count > 2) {
    HandleScannedLines(feed, detector, name, watchStart, lineCount, threads.batchLines);
  } else {
    std::string_view line;
    int state;
    do {
      state = NextFeedLine(feed, line);
      ++lineCount;
      ProgressReading(name, lineCount);
      const LogFormat format = FormatForLine(detector, line);
      if (watchStart && TakePeriodStart(line, format)) watchStart = false;
      ReadInFormat(format, line);
    } while (state != -1);
  }
  ProgressLogDone(name, lineCount);
  passState.line = {};  // the reader's buffer goes with the reader
  read.lines = lineCount;
  const LogFormat format =
      detector.decided != LogFormat::kAuto ? detector.decided : detector.fallback;
  read.format = FormatName(format);
  // A wrong file or another mailer's log gives an empty report: say why.
  if (format != LogFormat::kBinkd && FeedBytesRead(feed) > 0 &&
      passState.taggedLines == taggedBefore) {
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
  ResetPassState();
  ResetBinkdPass();
  preparedFormat = LogFormat::kAuto;
  RecordFilesGuard guard;
  CreateRecordFiles();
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
    ReadOneLog(name, path, read, i == 0 && PeriodStartPending(), threads);
  }
  WriteEndMarker();
  CloseRecordFiles();
  guard.finished = true;
  // The patterns carry the tag of the run's options again.
  if (preparedFormat != LogFormat::kAuto) BuildLogPatterns(run.options.mailerTag);
}

}  // namespace tlvx
