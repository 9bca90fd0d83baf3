// Wall-clock time as the logs write it: local time counted in seconds from
// 1970-01-01 00:00 as if every day had 86400 seconds.  Log stamps and the
// window's WHEN are both local wall-clock times, so comparing them this way
// needs no time zone and never trips over a daylight-saving change.
#pragma once

#include <cstdint>
#include <ctime>

namespace tlvx {

using LocalSeconds = int64_t;

inline constexpr LocalSeconds kSecondsPerDay = 86400;

struct CivilTime {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

/// Whether `year` has a 29 February.
bool IsLeapYear(int year);
/// Days in `month` (1-12) of `year`.
int DaysInMonth(int year, int month);
/// Whether the fields name a real date and time of day.
bool IsValidCivil(const CivilTime& t);
/// The seconds of a date and time (fields assumed valid).
LocalSeconds LocalSecondsOf(const CivilTime& t);
/// The date and time of a count of seconds.
CivilTime CivilOf(LocalSeconds at);
/// The local wall-clock time of a moment of the system clock.
LocalSeconds LocalSecondsOfTime(std::time_t moment);
/// The local wall-clock time now.
LocalSeconds LocalNow();

}  // namespace tlvx
