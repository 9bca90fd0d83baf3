// The per-day rows: in date order across New Year once the years are
// known, in the order first seen without them, failed calls never below 0.
#include "analyser/run/day_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tlvx {
namespace {

// A year of 0 stands for a day whose year is not known.
ActivityDay Day(const char* day, int year, int64_t out, int64_t connects, int64_t in) {
  ActivityDay d;
  d.day = day;
  d.year = year;
  d.counts.mail.outCalls = out;
  d.counts.mail.connects = connects;
  d.counts.mail.inCalls = in;
  return d;
}

TEST(DayRows, InDateOrderWithTheFailedCalls) {
  // The failed calls expected here fit outCalls less the connects that were not incoming: 3 - (1 -
  // 1) = 3 on 1 January. On 2 January a connect without an outgoing call would give 0 - (1 - 0) =
  // -1, which must come out as 0.
  const struct {
    const char* name;
    std::vector<ActivityDay> days;
    std::vector<std::string> dates;
    std::vector<int64_t> failed;
  } cases[] = {
      {"across New Year, a session closing late",
       {Day("01 Jan", 2027, 3, 1, 1), Day("31 Dec", 2026, 2, 2, 0), Day(" 2 Jan", 2027, 0, 1, 0)},
       {"2026-12-31", "2027-01-01", "2027-01-02"},
       {0, 3, 0}},
      {"no years: as first seen",
       {Day("01 Jan", 0, 1, 0, 0), Day("31 Dec", 0, 1, 1, 0)},
       {"01 Jan", "31 Dec"},
       {1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ActivityTables tables;
    tables.days = c.days;
    const std::vector<DayRow> rows = DayRows(tables);
    ASSERT_EQ(rows.size(), c.dates.size());
    int64_t failed = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].date, c.dates[i]);
      EXPECT_EQ(rows[i].failedCalls, c.failed[i]);
      failed += rows[i].failedCalls;
    }
    // The total has to be the sum of the rows as shown. Worked out from the summed counters, the
    // first case would give 5 - (4 - 1) = 2, not 3, because the -1 of 2 January would no longer be
    // raised to 0.
    EXPECT_EQ(DayTotals(rows).failedCalls, failed);
  }
}

}  // namespace
}  // namespace tlvx
