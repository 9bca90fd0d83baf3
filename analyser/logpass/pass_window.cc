// One timeline for the whole pass: the in-window state a line without a
// date takes over is the last dated line's, whichever log it was in.
#include "analyser/logpass/pass_window.h"

#include <cstdint>

#include "analyser/logpass/log_columns.h"
#include "analyser/logpass/log_dating.h"
#include "analyser/logpass/record_files.h"
#include "analyser/run/date_window.h"
#include "analyser/run/run_records.h"
#include "common/diagnostics.h"
#include "common/log_input.h"

namespace tlvx {

namespace {

struct WindowState {
  bool dating = false;    // lines are dated at all
  bool windowed = false;  // and some are left out
  LogDating log;
  bool inside = true;  // the last dated line's place: inside the window
  bool lineDated = false;
  LocalSeconds lineAt = 0;  // the time of the line being handled (or of the one before)
  int64_t kept = 0;         // over all logs
  bool anyInside = false;   // a dated line inside the window was read
  std::string firstStamp, lastStamp;
  LocalSeconds firstAt = 0, lastAt = 0;
};

WindowState w;

std::string_view StampText(std::string_view line) {
  return line.substr(OffsetOf(kStampColumn), kStampWidth);
}

// The day of the last line dated, so that a line of the same day only
// moves the hour.
LocalSeconds datedDay = -1;

void SetLineDate(LocalSeconds at) {
  const LocalSeconds days = at / kSecondsPerDay - (at % kSecondsPerDay < 0 ? 1 : 0);
  if (days == datedDay) {
    run.activity.lineHour = static_cast<int>((at - days * kSecondsPerDay) / 3600);
    return;
  }
  datedDay = days;
  const CivilTime t = CivilOf(at);
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char day[7] = {static_cast<char>('0' + t.day / 10), static_cast<char>('0' + t.day % 10), ' '};
  for (int i = 0; i < 3; ++i) day[3 + i] = kMonths[t.month - 1][i];
  run.activity.lineDay.assign(day, 6);
  run.activity.lineHour = t.hour;
  run.activity.lineYear = t.year;
}

}  // namespace

void StartPassWindow() {
  w = WindowState{};
  datedDay = -1;
  w.windowed = IsWindowed(run.options.window);
  w.dating = w.windowed || run.activity.counting;
  w.inside = !run.options.window.hasSince;
  run.periodDates = PeriodDates{};
  run.activity.dating = w.dating;
  run.activity.lineHour = -1;
}

bool WindowDatesLines() { return w.dating; }

bool WindowSkipsLog(const std::string& path) {
  if (!w.dating) return false;
  const bool plain = !IsStreamLog(path);
  // Read beforehand only for a window, where a year wrong would cut wrong.
  BeginLogDating(w.log, AnchorOfLog(path), plain && w.windowed ? path : std::string());
  if (!w.windowed || !w.log.spanKnown) return false;
  const DateWindow& window = run.options.window;
  const bool outside = (window.hasUntil && w.log.first >= window.until) ||
                       (window.hasSince && w.log.last < window.since);
  if (outside) w.inside = false;
  return outside;
}

bool TakeWindowLine(std::string_view line) {
  if (!w.dating) return true;
  LocalSeconds at = 0;
  const LineDate date = DateLogLine(w.log, line, at);
  if (date == LineDate::kDated) {
    w.inside = InWindow(run.options.window, at);
    w.lineDated = true;
    w.lineAt = at;
    SetLineDate(at);
    if (w.inside && w.windowed) {
      if (!w.anyInside) {
        w.anyInside = true;
        w.firstStamp.clear();
        AppendCleanText(w.firstStamp, StampText(line), false);
        w.firstAt = at;
      }
      w.lastStamp.clear();
      AppendCleanText(w.lastStamp, StampText(line), false);
      w.lastAt = at;
    }
    // The period start the first log gave, now with its year.
    if (!run.periodDates.startKnown && StampText(line) == run.texts.strlg) {
      run.periodDates.startKnown = true;
      run.periodDates.start = at;
    }
  }
  return w.inside;
}

void WindowLineHandled(std::string_view line) {
  if (!w.dating || !w.lineDated || line.size() < kStampColumn + kStampWidth - 1) return;
  if (StampText(line) == run.texts.endlg) {
    run.periodDates.endKnown = true;
    run.periodDates.end = w.lineAt;
  }
}

void EndLogWindow(std::string_view name) {
  if (!w.dating) return;
  w.kept += w.log.dater.kept;
  if (DatedPastAnchor(w.log)) {
    Diagnose(name,
             "more than a year from its first line to its last change: its dates may be a year "
             "late");
  }
}

void EndPassWindow() {
  if (!w.dating) return;
  if (w.kept > 0) {
    Diagnose("", std::to_string(w.kept) +
                     " log lines with a stamp going back more than a day, or on a day that does "
                     "not exist, counted with the line before");
  }
  if (!w.windowed || !w.anyInside) return;
  // The period is the window's first and last lines.
  run.texts.strlg = w.firstStamp;
  run.texts.endlg = w.lastStamp;
  run.periodDates = PeriodDates{true, w.firstAt, true, w.lastAt};
}

}  // namespace tlvx
