#include "analyser/logpass/log_dating.h"

#include <sys/stat.h>

#include "common/line_reader.h"
#include "common/log_input.h"

namespace tlvx {

LocalSeconds AnchorOfLog(const std::string& path) {
  struct stat status {};
  if (IsStreamLog(path) || stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    return LocalNow();
  return LocalSecondsOfTime(status.st_mtime);
}

void BeginLogDating(LogDating& dating, LocalSeconds anchor, const std::string& plainFile) {
  dating = LogDating{};
  dating.anchor = anchor;
  if (plainFile.empty()) return;
  LogReader reader;
  OpenLogReader(reader, plainFile);
  if (IsCompressed(reader.input) || reader.input.stream) return;
  // The walk forwards from a provisional year; how many years it moved on
  // gives the first line's year once the last line is anchored.
  StampDater walk;
  LineStamp firstStamp, lastStamp;
  bool any = false;
  int provisional = 0;
  std::string_view line;
  int state;
  do {
    state = ReadLogLine(reader, line);
    LineStamp stamp;
    const StampShape shape = ReadLineStamp(line, stamp);
    if (shape != StampShape::kReal) continue;
    if (!any) {
      provisional = FirstYearBefore(stamp, anchor);
      StartDating(walk, provisional);
    }
    LocalSeconds at;
    if (DateStamp(walk, shape, stamp, at) != LineDate::kDated) continue;
    if (!any) firstStamp = stamp;
    any = true;
    lastStamp = stamp;
  } while (state != -1);
  if (!any) return;
  const int lastYear = FirstYearBefore(lastStamp, anchor);
  const int firstYear = lastYear - (walk.year - provisional);
  StartDating(dating.dater, firstYear);
  dating.yearKnown = true;
  dating.spanKnown = StampInYear(firstStamp, firstYear, dating.first) &&
                     StampInYear(lastStamp, lastYear, dating.last);
}

namespace {

LineDate DateLogLineStamp(LogDating& dating, StampShape shape, const LineStamp& stamp,
                          LocalSeconds& at) {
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
  return dating.started && dating.dater.last > dating.anchor + kSecondsPerDay;
}

}  // namespace tlvx
