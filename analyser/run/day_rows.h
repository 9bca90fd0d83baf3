// The per-day view: one row per day of the period that saw traffic, in
// the order of the days, with the calls, the mail and file bytes and the
// failed calls (the calls of the day that got no session, as the summary
// counts them for the whole period).  Read from the activity tables, so it
// adds up to the report's totals; shown by the wide layout's last section,
// the JSON document and the HTML page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analyser/run/activity.h"

namespace tlvx {

struct DayRow {
  std::string date;  // "2026-03-14", or "14 Mar" when the year is not known
  int64_t outCalls = 0;
  int64_t connects = 0;
  int64_t inCalls = 0;
  int64_t mailBytesOut = 0;
  int64_t mailBytesIn = 0;
  int64_t fileBytesOut = 0;
  int64_t fileBytesIn = 0;
  int64_t failedCalls = 0;
};

/// The days of `tables` in date order (in the order first seen when the
/// years are not known).
std::vector<DayRow> DayRows(const ActivityTables& tables);
/// The rows added up (the date left empty).
DayRow DayTotals(const std::vector<DayRow>& rows);
/// The calls of a cell that got no session: out + in - connects.
int64_t FailedCallsOf(const ActivityCounts& counts);

}  // namespace tlvx
