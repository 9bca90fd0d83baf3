// The look ahead reads no more than the format detector needs (usually the
// first line), up to kBytesLooked of a log.  A failure to open or read a
// log here is left for the pass to raise in its place among the logs, so
// that what a run shows before it is as it was.
#include "analyser/logpass/format_ahead.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "analyser/logpass/log_format.h"
#include "analyser/run/run_records.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/line_reader.h"
#include "common/log_input.h"

namespace tlvx {

namespace {

constexpr int64_t kBytesLooked = 4 * 1024 * 1024;
// Read in small blocks: a log's format is mostly settled by its first line,
// and a run may name hundreds of logs.
constexpr size_t kBlockLooked = 16 * 1024;

// The format `path` is read in, or kAuto when the look ahead cannot tell.
LogFormat FormatAhead(const std::string& path) {
  if (IsStreamLog(path)) return LogFormat::kAuto;
  FormatDetector detector;
  StartFormatDetection(detector);
  if (detector.decided != LogFormat::kAuto) return detector.decided;
  try {
    LogReader reader;
    OpenLogReader(reader, path, kBlockLooked);
    std::string_view line;
    int state;
    do {
      state = ReadLogLine(reader, line);
      FormatForLine(detector, line);
      if (detector.decided != LogFormat::kAuto) return detector.decided;
    } while (state != -1 && reader.consumed < kBytesLooked);
    // The whole log was looked at: the pass reads it in the fallback.
    return state == -1 ? detector.fallback : LogFormat::kAuto;
  } catch (const RunFailure&) {
    return LogFormat::kAuto;
  }
}

}  // namespace

bool LogsMayHoldBinkd() {
  const RunOptions& o = run.options;
  for (int i = 0; i <= o.lastLogIndex && i < static_cast<int>(o.logNames.size()); ++i) {
    const std::string path = ResolveUserPath(o.logNames[i]);
    if (!LogExists(path)) continue;  // passed over (or refused) by the pass too
    switch (FormatAhead(path)) {
      case LogFormat::kBinkley:
      case LogFormat::kMilq:
        break;
      case LogFormat::kBinkd:
      case LogFormat::kAuto:
        return true;
    }
  }
  return false;
}

}  // namespace tlvx
