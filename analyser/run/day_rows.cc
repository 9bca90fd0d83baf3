/*
 * Makes the per-day rows from the activity tables and adds them up. DayRows decides once for the
 * whole list whether it can be sorted by date, then copies each day's counters into a row in that
 * order. It sorts pointers, so the tables keep their own order, and DayTotals works from the
 * finished rows alone.
 */
#include "analyser/run/day_rows.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "common/clamped_sum.h"

namespace tlvx {

namespace {

int MonthOf(std::string_view day) {
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // In "14 Mar" the month starts at index 3; a shorter text gives an empty name, which matches no
  // month and so returns 0.
  const std::string_view name = day.size() >= 6 ? day.substr(3, 3) : std::string_view();
  for (int i = 0; i < 12; ++i)
    if (kMonths[i] == name) return i + 1;
  return 0;
}

int DayOfMonth(std::string_view day) {
  if (day.size() < 2) return 0;
  // A day below ten may be padded with a blank: " 4 Mar" gives 0 * 10 + 4.
  const int tens = day[0] == ' ' ? 0 : day[0] - '0';
  return tens * 10 + (day[1] - '0');
}

// "2026-03-14", or the day as the log wrote it.
std::string DateOf(const ActivityDay& day) {
  const int month = MonthOf(day.day);
  // Decided day by day, so a list with some undated days can show both forms.
  if (day.year == 0 || month == 0) return day.day;
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year % 10000, month,
                DayOfMonth(day.day) % 100);
  return text;
}

}  // namespace

int64_t FailedCallsOf(const ActivityCounts& c) {
  // 5 calls out, 3 in and 6 connects give 2 failed; more connects than calls give 0, not a
  // negative count.
  const int64_t failed = AddClamped(c.mail.outCalls, c.mail.inCalls) - c.mail.connects;
  return failed > 0 ? failed : 0;
}

std::vector<DayRow> DayRows(const ActivityTables& tables) {
  std::vector<const ActivityDay*> days;
  bool dated = true;
  for (const ActivityDay& d : tables.days) {
    days.push_back(&d);
    // One day without a year or a known month has no place among dated ones, so it turns sorting
    // off for all.
    if (d.year == 0 || MonthOf(d.day) == 0) dated = false;
  }
  if (dated) {
    std::stable_sort(days.begin(), days.end(), [](const ActivityDay* a, const ActivityDay* b) {
      // Compares year, month, then day as numbers, which puts 31 Dec 2025 before 1 Jan 2026.
      const int x[3] = {a->year, MonthOf(a->day), DayOfMonth(a->day)};
      const int y[3] = {b->year, MonthOf(b->day), DayOfMonth(b->day)};
      return std::lexicographical_compare(x, x + 3, y, y + 3);
    });
  }
  std::vector<DayRow> rows;
  for (const ActivityDay* d : days) {
    const ActivityCounts& c = d->counts;
    DayRow r;
    r.date = DateOf(*d);
    r.outCalls = c.mail.outCalls;
    r.connects = c.mail.connects;
    r.inCalls = c.mail.inCalls;
    r.mailBytesOut = c.mail.bytesOut;
    r.mailBytesIn = c.mail.bytesIn;
    r.fileBytesOut = c.fileBytesOut;
    r.fileBytesIn = c.fileBytesIn;
    r.failedCalls = FailedCallsOf(c);
    rows.push_back(std::move(r));
  }
  return rows;
}

DayRow DayTotals(const std::vector<DayRow>& rows) {
  DayRow t;
  for (const DayRow& r : rows) {
    AddTo(t.outCalls, r.outCalls);
    AddTo(t.connects, r.connects);
    AddTo(t.inCalls, r.inCalls);
    AddTo(t.mailBytesOut, r.mailBytesOut);
    AddTo(t.mailBytesIn, r.mailBytesIn);
    AddTo(t.fileBytesOut, r.fileBytesOut);
    AddTo(t.fileBytesIn, r.fileBytesIn);
    // Adds the days' own figures, each already held at zero or above.
    AddTo(t.failedCalls, r.failedCalls);
  }
  return t;
}

}  // namespace tlvx
