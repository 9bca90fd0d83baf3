// A separate, short read of the first log: the log pass proper starts
// later, and a log without any "begin" line leaves STRLG at its default.
#include "analyser/logpass/period_start.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "analyser/logpass/log_columns.h"
#include "analyser/logpass/record_files.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "common/files.h"
#include "common/line_reader.h"

namespace tlvx {

void FindPeriodStart() {
  LogReader reader;
  OpenLogReader(reader, ResolveUserPath(run.options.logNames[0]));
  const std::string_view tag = run.options.mailerTag;
  const std::string_view begin = run.patterns.text[kBegin];
  try {
    std::string_view line;
    int state;
    do {
      state = ReadLogLine(reader, line);
      // The tag is looked for from column 19 on, the begin pattern anywhere.
      if (line.size() > OffsetOf(kTagColumn) &&
          line.find(tag, OffsetOf(kTagColumn)) != std::string_view::npos &&
          line.find(begin) != std::string_view::npos) {
        // A damaged log may carry control bytes here; they would break the
        // report's period line, so they become blanks.
        std::string start;
        AppendCleanText(start, line.substr(std::min(line.size(), OffsetOf(kStampColumn)), kStampWidth),
                        false);
        run.texts.strlg = std::move(start);
        break;
      }
    } while (state != -1);
  } catch (...) {
    CloseLogReader(reader);
    throw;
  }
  CloseLogReader(reader);
}

}  // namespace tlvx
