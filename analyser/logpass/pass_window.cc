// One timeline for the whole pass: the in-window state a line without a
// date takes over is the last dated line's, whichever log it was in.
#include "analyser/logpass/pass_window.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "analyser/logpass/binkd_events.h"
#include "analyser/logpass/log_columns.h"
#include "analyser/logpass/log_dating.h"
#include "analyser/logpass/pass_events.h"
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

// The packed form of STRLG while the period start's date is still sought:
// only a line with that stamp can have STRLG's text.  UINT32_MAX, which
// no line has, when none can.
std::string startSought;
PackedStamp startStamp = UINT32_MAX;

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
  startSought.clear();
  startStamp = UINT32_MAX;
  w.windowed = IsWindowed(run.options.window);
  w.dating = w.windowed || run.activity.counting;
  w.inside = !run.options.window.hasSince;
  run.periodDates = PeriodDates{};
  run.activity.dating = w.dating;
  run.activity.lineHour = -1;
}

bool WindowDatesLines() { return w.dating; }

bool WindowSkipsLog(const std::string& path, int threads, size_t chunkBytes) {
  if (!w.dating) return false;
  const bool plain = !IsStreamLog(path);
  // Read beforehand only for a window, where a year wrong would cut wrong.
  BeginLogDating(w.log, AnchorOfLog(path), plain && w.windowed ? path : std::string(), threads,
                 chunkBytes);
  if (!w.windowed || !w.log.spanKnown) return false;
  const DateWindow& window = run.options.window;
  const bool outside = (window.hasUntil && w.log.first >= window.until) ||
                       (window.hasSince && w.log.last < window.since);
  if (outside) w.inside = false;
  return outside;
}

namespace {

// The lines of a piece of the log, read on: its bytes and its stamped
// lines (the others go with the line before and change nothing).
struct WindowPiece {
  std::string_view bytes;
  const std::vector<StampedLine>* lines = nullptr;
  size_t next = 0;  // the first stamped line not yet dated
  // The packed period start still sought (StartStamp), UINT32_MAX once
  // none is: the lines are then dated by DateUpToPlainly.
  PackedStamp start = UINT32_MAX;
  // The lines DateUpToPlainly needs (KeepDayStamps), while it may take
  // them instead of every stamped line, and the first not yet dated.
  const std::vector<StampedLine>* dayLines = nullptr;
  size_t nextDay = 0;
  // The piece's first and last lines inside the window, when the period
  // is taken from them (their texts are read when the piece ends).
  size_t firstInside = SIZE_MAX;
  size_t lastInside = SIZE_MAX;
};

// A stamp's text packed as a line's stamp would be.
PackedStamp PackStampText(const std::string& text) {
  char line[OffsetOf(kStampColumn) + kStampWidth];
  std::memset(line, ' ', OffsetOf(kStampColumn));
  std::memcpy(line + OffsetOf(kStampColumn), text.data(), kStampWidth);
  return PackLineStamp(std::string_view(line, sizeof line));
}

// Whether two texts are the same; a stamp's width compared without a call.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  return a.size() == kStampWidth ? std::memcmp(a.data(), b.data(), kStampWidth) == 0 : a == b;
}

PackedStamp StartStamp() {
  if (run.periodDates.startKnown) return UINT32_MAX;
  const std::string& text = run.texts.strlg;
  if (SameText(text, startSought)) return startStamp;
  startSought = text;
  startStamp = UINT32_MAX;
  if (text.size() == kStampWidth) {
    const PackedStamp stamp = PackStampText(text);
    if (IsRealStamp(stamp)) startStamp = stamp;
  }
  return startStamp;
}

std::string_view StampAt(const WindowPiece& piece, size_t i) {
  return piece.bytes.substr((*piece.lines)[i].start + OffsetOf(kStampColumn), kStampWidth);
}

// Dates, in order, the lines of `piece` that start at or before `upTo`
// (an offset into its bytes); whether the pass reads the line there.
inline bool DateUpTo(WindowPiece& piece, size_t upTo) {
  const std::vector<StampedLine>& lines = *piece.lines;
  size_t i = piece.next;
  if (i < lines.size() && lines[i].start <= upTo) {
    PackedStamp start = piece.start;
    bool dated = false;
    bool apart = false;  // a line dated on another day than the one before
    PackedStamp last = 0;
    for (; i < lines.size() && lines[i].start <= upTo; ++i) {
      const PackedStamp stamp = lines[i].stamp;
      LocalSeconds at = 0;
      if (OnDatedDay(w.log.dater, stamp))
        at = DateOnDatedDay(w.log.dater, stamp);
      else if (DateLogStamp(w.log, stamp, at) == LineDate::kDated)
        apart = true;
      else
        continue;
      dated = true;
      last = stamp;
      w.lineAt = at;
      if (w.windowed) {
        w.inside = InWindow(run.options.window, at);
        if (w.inside) {
          if (!w.anyInside) {
            w.anyInside = true;
            piece.firstInside = i;
            w.firstAt = at;
          }
          piece.lastInside = i;
          w.lastAt = at;
        }
      }
      // The period start the first log gave, now with its year.
      if (stamp == start && StampAt(piece, i) == run.texts.strlg) {
        run.periodDates.startKnown = true;
        run.periodDates.start = at;
        start = UINT32_MAX;
      }
    }
    piece.start = start;
    piece.next = i;
    if (dated) {
      w.lineDated = true;
      // Lines all of the day dated before move only the hour.
      if (apart)
        SetLineDate(w.lineAt);
      else
        run.activity.lineHour = static_cast<int>((last & ((uint32_t{1} << kDayShift) - 1)) / 3600);
    }
  }
  return w.inside;
}

// What a plain walk gathers until the event it dates for.
struct PlainWalk {
  PackedStamp last = 0;     // the last line dated
  bool dated = false;       // a line was
  bool apart = false;       // one on another day than the one before
  bool timeBehind = false;  // the dater's time is not yet `last`'s (a line of its day)
};

constexpr uint32_t kSecondBits = (uint32_t{1} << kDayShift) - 1;

// Dates lines[i..] that start at or before `upTo`, on from `k`.  With
// `stopAtKept`, stops after a line that could not be dated (true then).
inline bool WalkPlainly(const StampedLine* lines, size_t count, size_t& i, size_t upTo,
                        PlainWalk& k, bool stopAtKept) {
  StampDater& d = w.log.dater;
  for (; i < count && lines[i].start <= upTo; ++i) {
    const PackedStamp stamp = lines[i].stamp;
    if (stamp >> kDayShift == d.day) {
      k.last = stamp;
      k.dated = k.timeBehind = true;
      continue;
    }
    // Another day is dated from the time of the line before.
    if (k.timeBehind) {
      d.last = d.dayStart + (k.last & kSecondBits);
      k.timeBehind = false;
    }
    LocalSeconds at = 0;
    if (DateLogStamp(w.log, stamp, at) == LineDate::kDated) {
      k.last = stamp;
      k.dated = k.apart = true;
    } else if (stopAtKept) {
      ++i;
      return true;
    }
  }
  return false;
}

// DateUpTo without a window and with no period start sought, as nearly
// every line of a dated pass is: a line of the day dated before moves
// only the dater's time, which is worked out once for a run of them.
// The lines inside such a run need not be read at all (KeepDayStamps)
// until a line cannot be dated: the lines of its day after it may then
// date otherwise, so from there on every line is.
inline void DateUpToPlainly(WindowPiece& piece, size_t upTo) {
  PlainWalk k;
  const std::vector<StampedLine>& all = *piece.lines;
  if (piece.dayLines != nullptr) {
    const std::vector<StampedLine>& day = *piece.dayLines;
    if (WalkPlainly(day.data(), day.size(), piece.nextDay, upTo, k, true)) {
      const uint32_t kept = day[piece.nextDay - 1].start;
      piece.next = static_cast<size_t>(
          std::upper_bound(all.begin(), all.end(), kept,
                           [](uint32_t at, const StampedLine& line) { return at < line.start; }) -
          all.begin());
      piece.dayLines = nullptr;
    }
  }
  if (piece.dayLines == nullptr) WalkPlainly(all.data(), all.size(), piece.next, upTo, k, false);
  if (!k.dated) return;
  StampDater& d = w.log.dater;
  if (k.timeBehind) d.last = d.dayStart + (k.last & kSecondBits);
  w.lineAt = d.last;
  w.lineDated = true;
  if (k.apart)
    SetLineDate(w.lineAt);
  else
    run.activity.lineHour = static_cast<int>((k.last & kSecondBits) / 3600);
}

// Dates the piece's remaining lines; takes what the window keeps of their
// texts.
void EndWindowPiece(WindowPiece& piece) {
  if (!w.windowed && piece.start == UINT32_MAX)
    DateUpToPlainly(piece, SIZE_MAX);
  else
    DateUpTo(piece, SIZE_MAX);
  if (piece.firstInside != SIZE_MAX) {
    w.firstStamp.clear();
    AppendCleanText(w.firstStamp, StampAt(piece, piece.firstInside), false);
  }
  if (piece.lastInside != SIZE_MAX) {
    w.lastStamp.clear();
    AppendCleanText(w.lastStamp, StampAt(piece, piece.lastInside), false);
  }
}

// After the pass has handled the line DateUpTo let through last.
inline void LineHandled(std::string_view line) {
  const std::string& end = run.texts.endlg;
  // The line's bytes were asked for before the event was applied
  // (PrefetchLineAhead), so its stamp is compared at once.
  if (w.lineDated && line.size() >= kStampColumn + kStampWidth - 1 && end.size() == kStampWidth &&
      std::memcmp(line.data() + OffsetOf(kStampColumn), end.data(), kStampWidth) == 0) {
    run.periodDates.endKnown = true;
    run.periodDates.end = w.lineAt;
  }
}

// While the window applies a piece's events it sets ENDLG from binkd's
// lines itself, from the last one only; after the piece (or a failure in
// it) each binkd event sets it again.
struct BinkdPeriodEndHere {
  std::string_view line;  // the last binkd line applied, whose ENDLG is not yet set
  BinkdPeriodEndHere() { LeaveBinkdPeriodEndToCaller(true); }
  ~BinkdPeriodEndHere() { LeaveBinkdPeriodEndToCaller(false); }
  BinkdPeriodEndHere(const BinkdPeriodEndHere&) = delete;
  BinkdPeriodEndHere& operator=(const BinkdPeriodEndHere&) = delete;
  void Settle() {
    if (line.empty()) return;
    SetBinkdPeriodEnd(line);
    line = {};
  }
};

}  // namespace

void KeepDayStamps(const char* bytes, const std::vector<StampedLine>& stamped,
                   const std::vector<LineEvent>& events, std::vector<StampedLine>& kept) {
  // Every stamped line of a chunk passes here: it reads each line and
  // event once, through plain pointers.
  const size_t count = stamped.size();
  kept.clear();
  kept.reserve(count);
  const StampedLine* const lines = stamped.data();
  const LineEvent* event = events.data();
  const LineEvent* const eventsEnd = event + events.size();
  const auto offsetOf = [bytes](const LineEvent* e) {
    return static_cast<size_t>(e->lineStart - bytes);
  };
  size_t eventAt = event != eventsEnd ? offsetOf(event) : SIZE_MAX;
  uint32_t dayBefore = UINT32_MAX;
  uint32_t day = count > 0 ? lines[0].stamp >> kDayShift : 0;
  for (size_t i = 0; i < count; ++i) {
    // After the last line comes none (no day, no place).
    const StampedLine after = i + 1 < count ? lines[i + 1] : StampedLine{UINT32_MAX, UINT32_MAX};
    const uint32_t dayAfter = after.stamp >> kDayShift;
    // The first and the last line of a run of one day.
    bool keep = (day != dayBefore) | (day != dayAfter);
    // The last stamped line at or before an event's line.
    const size_t next = i + 1 < count ? after.start : SIZE_MAX;
    if (eventAt < next) {
      keep |= eventAt >= lines[i].start;
      do {
        ++event;
        eventAt = event != eventsEnd ? offsetOf(event) : SIZE_MAX;
      } while (eventAt < next);
    }
    if (keep) kept.push_back(lines[i]);
    dayBefore = day;
    day = dayAfter;
  }
}

void ApplyWindowEvents(std::string_view bytes, const std::vector<StampedLine>& stamped,
                       const std::vector<StampedLine>& dayStamped,
                       const std::vector<LineEvent>& events, EventApplier apply,
                       const void* context) {
  if (!w.dating) {
    for (size_t i = 0; i < events.size(); ++i) {
      PrefetchLineAhead(events, i);
      apply(context, events[i]);
    }
    return;
  }
  WindowPiece piece{bytes, &stamped};
  piece.start = StartStamp();
  // No day stamps (one thread, or no stamped line): every line is read.
  if (!w.windowed && piece.start == UINT32_MAX && !dayStamped.empty()) piece.dayLines = &dayStamped;
  // A binkd line ends the period at its own stamp, so the period's end is
  // its time, and ENDLG is copied once, from the last such line applied.
  BinkdPeriodEndHere binkdEnd;
  for (size_t i = 0; i < events.size(); ++i) {
    PrefetchLineAhead(events, i);
    const LineEvent& event = events[i];
    const size_t at = static_cast<size_t>(event.lineStart - bytes.data());
    if (!w.windowed && piece.start == UINT32_MAX)
      DateUpToPlainly(piece, at);
    else if (!DateUpTo(piece, at))
      continue;
    if (event.event && event.format == LogFormat::kBinkd) {
      apply(context, event);
      binkdEnd.line = event.line();
      if (w.lineDated) {
        run.periodDates.endKnown = true;
        run.periodDates.end = w.lineAt;
      }
      continue;
    }
    // Another mailer's line may set ENDLG itself, after the binkd lines before it.
    binkdEnd.Settle();
    apply(context, event);
    LineHandled(event.line());
  }
  binkdEnd.Settle();
  EndWindowPiece(piece);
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
