// Dating the lines of one log as the pass reads it (stamp_dates.h has the
// walk).  A plain regular file is read once beforehand, stamps only, so
// the year of its first line is what the walk back from its last line
// gives; a compressed log or a stream is dated from its first line, which
// falls in the latest year that puts it before the anchor.  The two agree
// unless a year or more lies between the log's first line and its anchor;
// the pass warns when a log's dating ran past its anchor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "analyser/logpass/log_chunks.h"
#include "analyser/logpass/stamp_dates.h"
#include "analyser/run/local_time.h"

namespace tlvx {

struct LogDating {
  StampDater dater;
  LocalSeconds anchor = 0;  // the log's last line was written at or before it
  bool yearKnown = false;   // the year of the first dated line is set
  bool started = false;     // a dated line was met
  // What the reading beforehand found (spanKnown): the first and the last
  // dated line, in their years.
  bool spanKnown = false;
  LocalSeconds first = 0;
  LocalSeconds last = 0;
};

/// The moment the last line of the log at `path` was written at the
/// latest: the file's modification time, or now for a stream.
LocalSeconds AnchorOfLog(const std::string& path);
/// Prepares the dating of a log anchored at `anchor`; `plainFile` is the
/// path of a plain regular file to read beforehand, or empty.  With more
/// than one of `threads`, its stamps are read on workers, as the pass's,
/// in chunks of `chunkBytes`.
void BeginLogDating(LogDating& dating, LocalSeconds anchor, const std::string& plainFile,
                    int threads = 1, size_t chunkBytes = kChunkBytes);
/// Dates the log's next line.
LineDate DateLogLine(LogDating& dating, std::string_view line, LocalSeconds& at);
/// The same for the line's stamp read beforehand (PackLineStamp); a line
/// OnDatedDay may be dated by DateOnDatedDay instead, at less cost.
LineDate DateLogStamp(LogDating& dating, PackedStamp stamp, LocalSeconds& at);
/// Whether the log's dates ran past its anchor (a log dated from its first
/// line that spans more than a year).
bool DatedPastAnchor(const LogDating& dating);

}  // namespace tlvx
