// The activity tables: which stamps count and where, and that every table
// adds up to the same totals.
#include "analyser/run/activity.h"

#include <string>

#include "analyser/run/node_counters.h"

#include <gtest/gtest.h>

namespace tlvx {
namespace {

TEST(Activity, StampsOfLogLines) {
  struct StampCase {
    const char* line;
    int hour;
    const char* day;
  };
  const StampCase cases[] = {
      {"+ 14 Mar 08:00:02 BINK Processing node 1:3624/1", 8, "14 Mar"},
      {"  31 Dec 23:59:59 [4711] done", 23, "31 Dec"},
      {"+  4 Jan 00:00:00 BINK end", 0, " 4 Jan"},
      {"+ 14 Mar 24:00:00 BINK hour past the day", -1, ""},
      {"+ 14 Mar 8:00:02 BINK one-digit hour", -1, ""},
      {"+ 14 Mar 08:00", -1, ""},  // too short for a stamp
      {"", -1, ""},
      {"+ 14-Mar-08:00:02 BINK", -1, ""},
  };
  for (const StampCase& c : cases) {
    const EventStamp stamp = StampOf(c.line);
    EXPECT_EQ(stamp.hour, c.hour) << c.line;
    if (c.hour >= 0) {
      EXPECT_EQ(stamp.day, c.day) << c.line;
    }
  }
}

NodeCounters Counters(int64_t outCalls, int64_t connects, int64_t inCalls, int64_t bytesOut,
                      int64_t bytesIn) {
  NodeCounters c;
  c.outCalls = outCalls;
  c.connects = connects;
  c.inCalls = inCalls;
  c.bytesOut = bytesOut;
  c.bytesIn = bytesIn;
  return c;
}

TEST(Activity, EveryTableAddsUpToTheSameTotals) {
  ActivityTables t;
  const std::string a = "1:1/1          ", b = "2:2/2          ";
  CountSession(t, StampOf("+ 14 Mar 08:10:00 x"), a, Counters(3, 1, 0, 100, 200));
  CountSession(t, StampOf("+ 14 Mar 08:59:59 x"), b, Counters(0, 1, 1, 5, 0));
  CountSession(t, StampOf("+ 15 Mar 09:00:00 x"), a, Counters(1, 1, 0, 0, 0));
  CountFile(t, StampOf("+ 14 Mar 23:00:00 x"), b, 0, 1000);
  CountSession(t, StampOf("damaged"), a, Counters(1, 0, 0, 7, 0));
  CountSession(t, StampOf("+ 15 Mar 10:00:00 x"), b, Counters(0, 0, 0, 0, 0));  // closed empty: nothing

  EXPECT_EQ(t.hours[8].outCalls, 3);
  EXPECT_EQ(t.hours[8].inCalls, 1);
  EXPECT_EQ(t.hours[8].mailBytesOut, 105);
  EXPECT_EQ(t.hours[9].outCalls, 1);
  EXPECT_EQ(t.hours[23].files, 1);
  EXPECT_EQ(t.hours[10].connects, 0);
  ASSERT_EQ(t.days.size(), 2u);
  EXPECT_EQ(t.days[0].day, "14 Mar");
  EXPECT_EQ(t.days[0].counts.fileBytesIn, 1000);
  EXPECT_EQ(t.days[1].day, "15 Mar");
  EXPECT_EQ(t.unstamped.outCalls, 1);
  EXPECT_EQ(t.unstamped.mailBytesOut, 7);

  // Hours plus the unstamped cell, days plus the unstamped cell and the
  // nodes all give the totals.
  ActivityCounts hours, days, nodes;
  for (const ActivityCounts& h : t.hours) hours.outCalls += h.outCalls, hours.mailBytesOut += h.mailBytesOut;
  for (const ActivityDay& d : t.days) days.outCalls += d.counts.outCalls, days.mailBytesOut += d.counts.mailBytesOut;
  for (const NodeActivity& n : t.nodes) nodes.outCalls += n.counts.outCalls, nodes.mailBytesOut += n.counts.mailBytesOut;
  EXPECT_EQ(t.total.outCalls, 5);
  EXPECT_EQ(hours.outCalls + t.unstamped.outCalls, t.total.outCalls);
  EXPECT_EQ(days.outCalls + t.unstamped.outCalls, t.total.outCalls);
  EXPECT_EQ(nodes.outCalls, t.total.outCalls);
  EXPECT_EQ(hours.mailBytesOut + t.unstamped.mailBytesOut, t.total.mailBytesOut);
  EXPECT_EQ(days.mailBytesOut + t.unstamped.mailBytesOut, t.total.mailBytesOut);

  ASSERT_EQ(t.nodes.size(), 2u);
  EXPECT_EQ(t.nodes[0].node, a);
  EXPECT_EQ(t.nodes[0].outCalls[8], 3);
  EXPECT_EQ(t.nodes[0].bytes[8], 300);
  EXPECT_EQ(t.nodes[1].bytes[23], 1000);
  EXPECT_EQ(BytesOf(t.nodes[1].counts), 1005);
}

}  // namespace
}  // namespace tlvx
