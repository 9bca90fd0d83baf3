// Which mailer wrote a log: Binkley ("BINK" after the stamp), MilqueToast
// ("MILQ") or binkd ("[pid]" after the stamp).  Unless an option forces one
// format for all logs, each log's format is settled by its first stamped
// line that shows one of the three; until then, and for a log that shows
// none within its first stamped lines, lines are read in the fallback
// format.  -MT keeps its old meaning: every log that is not a binkd log is
// read with the MILQ tag, which is then the fallback; without it the tag
// of each log decides, and the fallback is Binkley.
#pragma once

#include <string_view>

#include "analyser/run/run_records.h"

namespace tlvx {

struct FormatDetector {
  LogFormat decided = LogFormat::kAuto;  // kAuto while the log's format is open
  LogFormat fallback = LogFormat::kBinkley;
  bool tagDecides = true;  // false with -MT: the fallback's tag is used for every tag
  int stampedLinesSeen = 0;
};

/// A detector for the next log, following run.options (forced format, -MT).
void StartFormatDetection(FormatDetector& detector);
/// The mailer tag of a Binkley or MilqueToast log.
std::string_view MailerTagOf(LogFormat format);

namespace log_format_detail {
LogFormat Detect(FormatDetector& detector, std::string_view line);
}

/// The format to read `line` in; settles the log's format when the line shows it.
inline LogFormat FormatForLine(FormatDetector& detector, std::string_view line) {
  if (detector.decided != LogFormat::kAuto) return detector.decided;
  return log_format_detail::Detect(detector, line);
}

}  // namespace tlvx
