// A separate, short read of the first log: the log pass proper starts
// later (for a streamed or compressed first log the pass itself watches
// its lines, with the same check).  A Binkley or MilqueToast log starts its period at its first
// "begin" line; a binkd log, which runs for months and is rotated without
// any start line, at its first binkd line.  A log without such a line
// leaves STRLG at its default.
#include "analyser/logpass/period_start.h"

#include <string>
#include <string_view>
#include <utility>

#include "analyser/logpass/binkd_line.h"
#include "analyser/logpass/log_columns.h"
#include "analyser/logpass/log_format.h"
#include "analyser/logpass/record_files.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "common/files.h"
#include "common/line_reader.h"
#include "common/log_input.h"

namespace tlvx {

namespace {

// The begin pattern of a Binkley or MilqueToast log.
std::string BeginPattern(LogFormat format) {
  std::string text(MailerTagOf(format));
  text += ' ';
  text += run.patterns.message[kBegin];
  return text;
}

bool pending = false;
std::string binkleyBegin;
std::string milqBegin;

// Whether a Binkley or MilqueToast line gives the period start: the tag
// from column 19 on, the begin pattern anywhere.
bool MailerLineStartsPeriod(std::string_view line, std::string_view tag, std::string_view begin,
                            std::string_view& stamp) {
  if (line.size() <= OffsetOf(kTagColumn) ||
      line.find(tag, OffsetOf(kTagColumn)) == std::string_view::npos ||
      line.find(begin) == std::string_view::npos)
    return false;
  // The line reaches past column 19, so the stamp's column is there.
  stamp = line.substr(OffsetOf(kStampColumn), kStampWidth);
  return true;
}

// Whether `line`, read in `format`, gives the period start.
bool StartsPeriod(std::string_view line, LogFormat format, std::string_view& stamp) {
  switch (format) {
    case LogFormat::kBinkd: {
      BinkdLine parts;
      if (!ReadBinkdLine(line, parts)) return false;
      stamp = parts.stamp;
      return true;
    }
    case LogFormat::kBinkley:
      return MailerLineStartsPeriod(line, MailerTagOf(format), binkleyBegin, stamp);
    case LogFormat::kMilq:
      return MailerLineStartsPeriod(line, MailerTagOf(format), milqBegin, stamp);
    case LogFormat::kAuto:
      return false;  // every line is read in a format of its own
  }
  return false;
}

}  // namespace

bool GivesPeriodStart(std::string_view line, LogFormat format) {
  std::string_view stamp;
  return StartsPeriod(line, format, stamp);
}

bool TakePeriodStart(std::string_view line, LogFormat format) {
  std::string_view stamp;
  if (!StartsPeriod(line, format, stamp)) {
    return false;
  }
  // A damaged log may carry control bytes here; they would break the
  // report's period line, so they become blanks.
  std::string start;
  AppendCleanText(start, stamp, false);
  run.texts.strlg = std::move(start);
  return true;
}

bool PeriodStartPending() { return pending; }

void FindPeriodStart() {
  pending = false;
  binkleyBegin = BeginPattern(LogFormat::kBinkley);
  milqBegin = BeginPattern(LogFormat::kMilq);
  // A window's period is its own first and last lines (the pass sets it).
  if (IsWindowed(run.options.window)) return;
  const std::string path = ResolveUserPath(run.options.logNames[0]);
  if (IsStreamLog(path)) {
    pending = true;
    return;
  }
  LogReader reader;
  OpenLogReader(reader, path);
  if (IsCompressed(reader.input)) {
    pending = true;
    return;
  }
  FormatDetector detector;
  StartFormatDetection(detector);
  std::string_view line;
  int state;
  do {
    state = ReadLogLine(reader, line);
    if (TakePeriodStart(line, FormatForLine(detector, line))) break;
  } while (state != -1);
}

}  // namespace tlvx
