// The calendar arithmetic is the standard library's (proleptic Gregorian
// days); only the local offset comes from the C library, once per moment.
#include "analyser/run/local_time.h"

#include <chrono>

namespace tlvx {

namespace {

std::chrono::sys_days DaysOf(int year, int month, int day) {
  return std::chrono::sys_days{std::chrono::year{year} / std::chrono::month{unsigned(month)} /
                               std::chrono::day{unsigned(day)}};
}

// Rounds towards minus infinity for a positive `b`, where plain division rounds towards zero: -1 /
// 86400 is 0 with remainder -1, so the result is -1, the day before 1970-01-01.
LocalSeconds FloorDiv(LocalSeconds a, LocalSeconds b) { return a / b - (a % b < 0 ? 1 : 0); }

}  // namespace

bool IsLeapYear(int year) { return std::chrono::year{year}.is_leap(); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Any other month has 0 days, which also keeps the table index within 0 to 11.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidCivil(const CivilTime& t) {
  return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
         t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 &&
         t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

LocalSeconds LocalSecondsOf(const CivilTime& t) {
  // Held in 64 bits so that the product below is too: in a 32-bit int it would overflow after
  // 24855 days, in January 2038.
  const LocalSeconds days = DaysOf(t.year, t.month, t.day).time_since_epoch().count();
  return days * kSecondsPerDay + t.hour * 3600 + t.minute * 60 + t.second;
}

CivilTime CivilOf(LocalSeconds at) {
  const LocalSeconds days = FloorDiv(at, kSecondsPerDay);
  // Not negative, since `days` was rounded down: at = -1 gives days -1 and rest 86399, hence
  // 1969-12-31 23:59:59.
  const LocalSeconds rest = at - days * kSecondsPerDay;
  const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
  CivilTime t;
  t.year = int(date.year());
  t.month = int(unsigned(date.month()));
  t.day = int(unsigned(date.day()));
  t.hour = int(rest / 3600);
  t.minute = int(rest / 60 % 60);
  t.second = int(rest % 60);
  return t;
}

LocalSeconds LocalSecondsOfTime(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  // A leap second (60) counts as 59, so the moment stays in its own minute.
  return LocalSecondsOf(CivilTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                  local.tm_hour, local.tm_min,
                                  local.tm_sec > 59 ? 59 : local.tm_sec});
}

LocalSeconds LocalNow() { return LocalSecondsOfTime(std::time(nullptr)); }

}  // namespace tlvx
