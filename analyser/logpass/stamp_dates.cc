#include "analyser/logpass/stamp_dates.h"

#include "analyser/logpass/byte_lanes.h"
#include "common/ascii.h"

namespace tlvx {

namespace {

int SecondOfDay(const LineStamp& s) { return s.hour * 3600 + s.minute * 60 + s.second; }

// The bits of a PackedStamp from kDayShift on: day, month, shape.
uint32_t DayBits(StampShape shape, const LineStamp& s) {
  const uint32_t form = shape == StampShape::kReal ? 0 : shape == StampShape::kNone ? 1 : 2;
  return form << 9 | static_cast<uint32_t>(s.month) << 5 | static_cast<uint32_t>(s.day);
}

constexpr uint32_t Key(const char* name) {
  return static_cast<uint32_t>(static_cast<unsigned char>(name[0])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(name[1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(name[2]));
}

// The month of a stamp's three letters, 0 for none; a switch rather than
// twelve compares, since every line of a dated pass asks.
int MonthOf(std::string_view name) {
  switch (Key(name.data())) {
    case Key("Jan"):
      return 1;
    case Key("Feb"):
      return 2;
    case Key("Mar"):
      return 3;
    case Key("Apr"):
      return 4;
    case Key("May"):
      return 5;
    case Key("Jun"):
      return 6;
    case Key("Jul"):
      return 7;
    case Key("Aug"):
      return 8;
    case Key("Sep"):
      return 9;
    case Key("Oct"):
      return 10;
    case Key("Nov"):
      return 11;
    case Key("Dec"):
      return 12;
    default:
      return 0;
  }
}

// Columns 2-9 and 10-17 of a stamped line: " dd Mmm " (the day's first
// digit may be a blank) and "hh:mm:ss".
constexpr char kDayAndMonth[9] = "..0 ... ";
constexpr char kTimeOfDay[9] = "00:00:00";

}  // namespace

StampShape ReadLineStamp(std::string_view line, LineStamp& stamp) {
  if (line.size() < 17) return StampShape::kNone;
  // Every line of a dated pass is read here: its layout is tested a word
  // at a time.
  const char* p = line.data();
  if (!LanesMatch<kDayAndMonth>(LaneWord(p + 1)) || !LanesMatch<kTimeOfDay>(LaneWord(p + 9)) ||
      !(IsDigit(p[2]) || p[2] == ' '))
    return StampShape::kNone;
  stamp.month = MonthOf(std::string_view(p + 5, 3));
  if (stamp.month == 0) return StampShape::kNone;
  const auto two = [](const char* d) { return (d[0] - '0') * 10 + (d[1] - '0'); };
  stamp.day = p[2] == ' ' ? p[3] - '0' : two(p + 2);
  stamp.hour = two(p + 9);
  stamp.minute = two(p + 12);
  stamp.second = two(p + 15);
  // 29 Feb may exist: its year decides.
  static constexpr int kMostDays[] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool real = stamp.day >= 1 && stamp.day <= kMostDays[stamp.month] && stamp.hour <= 23 &&
                    stamp.minute <= 59 && stamp.second <= 59;
  return real ? StampShape::kReal : StampShape::kImpossible;
}

PackedStamp PackLineStamp(std::string_view line) {
  LineStamp stamp;
  const StampShape shape = ReadLineStamp(line, stamp);
  if (shape != StampShape::kReal) return DayBits(shape, LineStamp{}) << kDayShift;
  return DayBits(shape, stamp) << kDayShift | static_cast<uint32_t>(SecondOfDay(stamp));
}

StampShape UnpackStamp(PackedStamp packed, LineStamp& stamp) {
  const uint32_t form = packed >> (kDayShift + 9);
  if (form != 0) return form == 1 ? StampShape::kNone : StampShape::kImpossible;
  const int second = static_cast<int>(packed & ((uint32_t{1} << kDayShift) - 1));
  stamp.day = static_cast<int>(packed >> kDayShift & 31);
  stamp.month = static_cast<int>(packed >> (kDayShift + 5) & 15);
  stamp.hour = second / 3600;
  stamp.minute = second / 60 % 60;
  stamp.second = second % 60;
  return StampShape::kReal;
}

bool StampInYear(const LineStamp& stamp, int year, LocalSeconds& at) {
  const CivilTime t{year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second};
  if (!IsValidCivil(t)) return false;
  at = LocalSecondsOf(t);
  return true;
}

int FirstYearBefore(const LineStamp& stamp, LocalSeconds anchor) {
  const int year = CivilOf(anchor).year;
  // 29 Feb is weighed as 1 Mar, so a common year does not hide it.
  LineStamp s = stamp;
  if (s.month == 2 && s.day == 29) {
    s.month = 3;
    s.day = 1;
  }
  LocalSeconds at = 0;
  StampInYear(s, year, at);
  return at > anchor + kSecondsPerDay ? year - 1 : year;
}

void StartDating(StampDater& dater, int firstYear) {
  dater.year = firstYear;
  dater.month = 0;
  dater.last = 0;
  dater.day = UINT32_MAX;
  dater.dayStart = 0;
}

LineDate DateStamp(StampDater& d, StampShape shape, const LineStamp& s, LocalSeconds& at) {
  if (shape == StampShape::kNone) return LineDate::kUnstamped;
  const uint32_t day = DayBits(shape, s);
  if (day == d.day) {
    at = d.last = d.dayStart + SecondOfDay(s);
    return LineDate::kDated;
  }
  LocalSeconds t = 0;
  if (shape == StampShape::kImpossible) {
    ++d.kept;
    return LineDate::kKept;
  }
  if (d.month == 0) {
    // The log's first dated line.
    if (!StampInYear(s, d.year, t)) {
      ++d.kept;
      return LineDate::kKept;
    }
  } else {
    int year = d.year;
    const LocalSeconds earliest = d.last - kSecondsPerDay;
    if (s.month < d.month) {
      // A new year, unless it is the end of a month a little out of order.
      if (!StampInYear(s, year, t) || t < earliest) ++year;
    } else if (s.month > d.month && d.month == 1 && s.month == 12) {
      // A December line a little out of order just after New Year.
      if (StampInYear(s, year - 1, t) && t >= earliest) --year;
    }
    if (!StampInYear(s, year, t) || t < earliest) {
      ++d.kept;
      return LineDate::kKept;
    }
    d.year = year;
  }
  d.month = s.month;
  d.last = t;
  d.day = day;
  d.dayStart = t - SecondOfDay(s);
  at = t;
  return LineDate::kDated;
}

LineDate DateLine(StampDater& dater, std::string_view line, LocalSeconds& at) {
  LineStamp stamp;
  const StampShape shape = ReadLineStamp(line, stamp);
  return DateStamp(dater, shape, stamp, at);
}

}  // namespace tlvx
