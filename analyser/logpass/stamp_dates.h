// The year of every stamp.  Mailer logs stamp their lines with day, month
// and time only ("14 Mar 08:05:12", columns 3-17); the year comes from the
// log's end: its last line was written at or before the file's modification
// time (a stream's at or before now).  Walking back from there, a month
// later than the one after it is a year earlier.  The pass reads forwards,
// so a log is dated from the year of its first line, which the walk back
// gives (DatingPrescan for a plain file) or which the first line's own
// distance to the anchor gives (FirstYearBefore: exact whenever less than
// a year lies between a log's first line and its anchor).
//
// Lines out of order by up to a day (binkd's processes, a clock put back
// an hour) keep their own stamp, also across a month's end or New Year.
// A stamp that goes back by more than a day, or names a day that does not
// exist (30 Feb, 29 Feb of a common year), is kept with the line before:
// it gets that line's time.
#pragma once

#include <cstdint>
#include <string_view>

#include "analyser/logpass/byte_lanes.h"
#include "analyser/run/local_time.h"

namespace tlvx {

/// The stamp of columns 3-17 of a log line.
struct LineStamp {
  int month = 0;  // 1-12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

enum class StampShape {
  kNone,        // no "dd Mmm hh:mm:ss" there: a line without a stamp
  kReal,        // a day and time that may exist
  kImpossible,  // the shape of a stamp with a day or time no calendar has
};

/// Reads columns 3-17 of `line`; the day may have a leading blank.
StampShape ReadLineStamp(std::string_view line, LineStamp& stamp);

/// The stamp's time in `year`; false when that year has no such day.
bool StampInYear(const LineStamp& stamp, int year, LocalSeconds& at);

/// The latest year in which `stamp` falls no later than a day after
/// `anchor`.
int FirstYearBefore(const LineStamp& stamp, LocalSeconds anchor);

/// A line's stamp in 32 bits, for the pass to date many lines fast: its
/// shape and, for a real one, its month, day and second of the day.  The
/// bits above kDayShift (the day and the shape) are the same for two
/// lines of one day, and only for them.
using PackedStamp = uint32_t;
inline constexpr int kDayShift = 17;

/// Reads columns 3-17 of `line` into a PackedStamp.
PackedStamp PackLineStamp(std::string_view line);
/// A PackedStamp's shape and, unless kNone, its fields.
StampShape UnpackStamp(PackedStamp packed, LineStamp& stamp);
/// Whether `packed` is a real stamp (kReal).
inline bool IsRealStamp(PackedStamp packed) { return packed >> (kDayShift + 9) == 0; }
/// The PackedStamp of a line without a stamp (kNone).
inline constexpr PackedStamp kNoStamp = PackedStamp{1} << (kDayShift + 9);

/// PackLineStamp for the lines of a log in turn.  Most lines share their
/// day, hour and minute with a line before them: such a line (columns 2-15
/// the same as those of the last real stamp read in full) is packed from
/// that stamp and its own seconds, without reading its stamp again.
struct StampPacker {
  uint64_t dayWord = 0;                // columns 2-9 of that stamp's line
  uint64_t minuteWord = 0;             // columns 10-15, in the word's low six bytes
  PackedStamp minuteStart = kNoStamp;  // its stamp at its minute's start (kNoStamp: none yet)
};

inline PackedStamp PackNextLineStamp(StampPacker& packer, std::string_view line) {
  constexpr uint64_t kMinuteBytes = 0xFFFFFFFFFFFFull;
  const char* const p = line.data();
  if (line.size() >= 17 && packer.minuteStart != kNoStamp && LaneWord(p + 1) == packer.dayWord &&
      (LaneWord(p + 9) & kMinuteBytes) == packer.minuteWord) {
    const unsigned tens = static_cast<unsigned char>(p[15]) - unsigned{'0'};
    const unsigned ones = static_cast<unsigned char>(p[16]) - unsigned{'0'};
    if (tens <= 5 && ones <= 9) return packer.minuteStart + tens * 10 + ones;
  }
  const PackedStamp packed = PackLineStamp(line);
  if (IsRealStamp(packed)) {
    packer.dayWord = LaneWord(p + 1);
    packer.minuteWord = LaneWord(p + 9) & kMinuteBytes;
    packer.minuteStart = packed - (packed & ((uint32_t{1} << kDayShift) - 1)) % 60;
  }
  return packed;
}

/// A line with a stamp's shape, among the lines of a piece of a log: its
/// stamp and where the line starts in the piece's bytes.
struct StampedLine {
  PackedStamp stamp;
  uint32_t start;
};

/// The walk through one timeline of stamps, forwards.
struct StampDater {
  int year = 0;           // the year of the last dated line
  int month = 0;          // its month; 0 before the first dated line
  LocalSeconds last = 0;  // its time
  int64_t kept = 0;       // stamped lines that took the time of the line before
  // The last dated line's day (its PackedStamp's bits from kDayShift on)
  // and the time that day began: a line of the same day is dated by
  // adding its second of the day, with no calendar to consult.
  uint32_t day = UINT32_MAX;
  LocalSeconds dayStart = 0;
};

enum class LineDate {
  kUnstamped,  // no stamp: goes with the line before
  kDated,      // `at` is the line's own time
  kKept,       // a stamp that cannot be the line's time: goes with the line before
};

/// Starts a log whose first dated line falls in `firstYear`.
void StartDating(StampDater& dater, int firstYear);
/// Dates the next line of the log.
LineDate DateLine(StampDater& dater, std::string_view line, LocalSeconds& at);
/// As DateLine, for a stamp already read.
LineDate DateStamp(StampDater& dater, StampShape shape, const LineStamp& stamp, LocalSeconds& at);

/// Whether `packed` is a stamp of the last dated line's day; DateStamp
/// would then date it at once (it cannot go back more than a day, nor
/// change the year).
inline bool OnDatedDay(const StampDater& dater, PackedStamp packed) {
  return packed >> kDayShift == dater.day;
}
/// Dates a line OnDatedDay.
inline LocalSeconds DateOnDatedDay(StampDater& dater, PackedStamp packed) {
  dater.last = dater.dayStart + (packed & ((uint32_t{1} << kDayShift) - 1));
  return dater.last;
}

}  // namespace tlvx
