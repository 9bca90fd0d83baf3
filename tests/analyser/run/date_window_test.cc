// Reading a WHEN, the window's check, and the calendar beneath them.
#include "analyser/run/date_window.h"

#include <gtest/gtest.h>

#include <string>

#include "analyser/run/local_time.h"

namespace tlvx {
namespace {

// Any time part left out is 0, so At(2026, 3, 14) is the first second of that day, which is what a
// WHEN without a time has to give.
LocalSeconds At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return LocalSecondsOf(CivilTime{y, mo, d, h, mi, s});
}

TEST(ParseWhen, ReadsEveryForm) {
  // Half an hour into the year, "today" must drop the time of day and "yesterday" must step back
  // over both a month and a year. Counting days runs on from there: 365 days back is 2026-01-01,
  // so 366 gives 2025-12-31.
  const LocalSeconds now = At(2027, 1, 1, 0, 30, 0);  // just after New Year
  struct Case {
    const char* text;
    LocalSeconds at;
  } cases[] = {
      {"2026-03-14", At(2026, 3, 14)},
      {"2026-03-14 08:05", At(2026, 3, 14, 8, 5)},
      {"2026-03-14 08:05:12", At(2026, 3, 14, 8, 5, 12)},
      {"2026-03-14T23:59:59", At(2026, 3, 14, 23, 59, 59)},
      {"  2028-02-29 ", At(2028, 2, 29)},
      {"today", At(2027, 1, 1)},
      {"TODAY", At(2027, 1, 1)},
      {"yesterday", At(2026, 12, 31)},
      {"0 days ago", At(2027, 1, 1)},
      {"1 day ago", At(2026, 12, 31)},
      {"7 days ago", At(2026, 12, 25)},
      {"366  days   ago", At(2025, 12, 31)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No case expects -1, so a parse that returns no error but leaves the result unset still fails
    // here.
    LocalSeconds at = -1;
    EXPECT_EQ(ParseWhen(c.text, now, at), "");
    EXPECT_EQ(at, c.at) << DateTimeText(at);
  }
}

TEST(ParseWhen, RefusesWhatIsNoDate) {
  for (const char* text :
       {"", "tomorrow", "2026-3-14", "2026/03/14", "14.03.2026", "2026-03-14 8:05", "2026-03-14 08",
        "2026-03-14 08:05:1", "2026-03-14 08:05:12Z", "2026-03-14x08:05", "days ago", "3 weeks ago",
        "3 days", "-1 days ago", "2026-03-14 08:05:12:00"}) {
    SCOPED_TRACE(text);
    LocalSeconds at = 0;
    EXPECT_NE(ParseWhen(text, 0, at).find("is not a date"), std::string::npos);
  }
  // These have the right form but name a value out of range, so they get a message of their own,
  // compared in full. 2026 is no leap year, hence 02-29 belongs here while 2028-02-29 is read
  // above.
  for (const char* text : {"2026-02-29", "2026-02-30", "2026-04-31", "2026-13-01", "2026-00-10",
                           "2026-03-14 24:00", "2026-03-14 12:60", "2026-03-14 12:00:60"}) {
    SCOPED_TRACE(text);
    LocalSeconds at = 0;
    EXPECT_EQ(ParseWhen(text, 0, at), "names a day or a time that does not exist");
  }
}

TEST(DateWindow, InsideFromSinceUpToUntil) {
  DateWindow w;
  EXPECT_FALSE(IsWindowed(w));
  EXPECT_TRUE(InWindow(w, 0));
  w.hasSince = true;
  w.since = At(2026, 12, 20);
  w.hasUntil = true;
  w.until = At(2026, 12, 21);
  EXPECT_TRUE(IsWindowed(w));
  // The window is half open: since is its first second and until is the first one after it. With
  // these ends it holds 20 December and nothing of the 21st.
  EXPECT_FALSE(InWindow(w, w.since - 1));
  EXPECT_TRUE(InWindow(w, w.since));
  EXPECT_TRUE(InWindow(w, w.until - 1));
  EXPECT_FALSE(InWindow(w, w.until));
  EXPECT_EQ(CheckWindow(w), "");
  w.until = w.since;  // holds no second at all
  EXPECT_NE(CheckWindow(w), "");
  w.until = w.since - 1;
  EXPECT_NE(CheckWindow(w), "");
  // The since left in the window now lies one second after until, yet it must not be compared once
  // its flag is off.
  w.hasSince = false;  // one end alone is always a window
  EXPECT_EQ(CheckWindow(w), "");
}

TEST(LocalTime, CalendarRoundTrips) {
  EXPECT_EQ(At(1970, 1, 1), 0);
  // Times before 1970 are negative, so the split into day and time must round down, not towards
  // zero: -1 is the last second of the day before.
  EXPECT_EQ(At(1969, 12, 31, 23, 59, 59), -1);
  for (const LocalSeconds at : {LocalSeconds{-1}, LocalSeconds{0}, At(2028, 2, 29, 13, 14, 15),
                                At(2026, 12, 31, 23, 59, 59), At(1985, 7, 1)}) {
    EXPECT_EQ(LocalSecondsOf(CivilOf(at)), at);
  }
  EXPECT_EQ(DateTimeText(At(2028, 2, 29, 13, 14, 15)), "2028-02-29 13:14:15");
  EXPECT_EQ(DateText(At(2026, 1, 2, 3)), "2026-01-02");
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_EQ(DaysInMonth(2028, 2), 29);
  EXPECT_EQ(DaysInMonth(2027, 2), 28);
  EXPECT_EQ(DaysInMonth(2027, 13), 0);
}

}  // namespace
}  // namespace tlvx
