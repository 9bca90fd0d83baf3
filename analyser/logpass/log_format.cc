// A Binkley tag may stand a few columns late (builds that log hundredths of
// a second); a tag in columns 19 to 22 counts.  Stamped lines with neither
// a tag nor a pid (a terminal-mode "TERM" line, a damaged line) leave the
// question open; after kStampedLinesLooked of them the fallback is taken,
// so a foreign file costs no check per line for long.
#include "analyser/logpass/log_format.h"

#include "analyser/logpass/binkd_line.h"
#include "analyser/logpass/log_columns.h"

namespace tlvx {

namespace {

constexpr int kStampedLinesLooked = 64;

// How many columns late a tag may stand.
constexpr size_t kTagLateness = 3;

bool TagAtTagColumn(std::string_view line, std::string_view tag) {
  for (size_t at = OffsetOf(kTagColumn); at <= OffsetOf(kTagColumn) + kTagLateness; ++at) {
    if (line.size() < at + tag.size() + 1) return false;
    if (line.compare(at, tag.size(), tag) == 0 && line[at + tag.size()] == ' ') return true;
  }
  return false;
}

}  // namespace

void StartFormatDetection(FormatDetector& detector) {
  detector = FormatDetector{};
  const bool milq = run.options.mailerTag == "MILQ";
  detector.fallback = milq ? LogFormat::kMilq : LogFormat::kBinkley;
  detector.tagDecides = !milq;
  detector.decided = run.options.logFormat;
}

std::string_view MailerTagOf(LogFormat format) {
  switch (format) {
    case LogFormat::kMilq:
      return "MILQ";
    case LogFormat::kBinkley:
    case LogFormat::kBinkd:  // has no tag; asked only for a message
    case LogFormat::kAuto:
      return "BINK";
  }
  return "BINK";
}

namespace log_format_detail {

LogFormat Detect(FormatDetector& detector, std::string_view line) {
  BinkdLine parts;
  if (ReadBinkdLine(line, parts)) {
    detector.decided = LogFormat::kBinkd;
  } else if (HasLogStamp(line)) {
    if (TagAtTagColumn(line, "BINK")) {
      detector.decided = detector.tagDecides ? LogFormat::kBinkley : detector.fallback;
    } else if (TagAtTagColumn(line, "MILQ")) {
      detector.decided = detector.tagDecides ? LogFormat::kMilq : detector.fallback;
    } else if (++detector.stampedLinesSeen >= kStampedLinesLooked) {
      detector.decided = detector.fallback;
    }
  }
  return detector.decided == LogFormat::kAuto ? detector.fallback : detector.decided;
}

}  // namespace log_format_detail

}  // namespace tlvx
