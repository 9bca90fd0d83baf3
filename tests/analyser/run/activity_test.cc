// The activity tables: which stamps count and where, and that every table
// adds up to the same totals.
#include "analyser/run/activity.h"

#include <gtest/gtest.h>

#include <string>

#include "analyser/run/node_counters.h"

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
  CountSession(t, StampOf("+ 15 Mar 10:00:00 x"), b,
               Counters(0, 0, 0, 0, 0));  // closed empty: nothing

  EXPECT_EQ(t.hours[8].mail.outCalls, 3);
  EXPECT_EQ(t.hours[8].mail.inCalls, 1);
  EXPECT_EQ(t.hours[8].mail.bytesOut, 105);
  EXPECT_EQ(t.hours[9].mail.outCalls, 1);
  EXPECT_EQ(t.hours[23].files, 1);
  EXPECT_EQ(t.hours[10].mail.connects, 0);
  ASSERT_EQ(t.days.size(), 2u);
  EXPECT_EQ(t.days[0].day, "14 Mar");
  EXPECT_EQ(t.days[0].counts.fileBytesIn, 1000);
  EXPECT_EQ(t.days[1].day, "15 Mar");
  EXPECT_EQ(t.unstamped.mail.outCalls, 1);
  EXPECT_EQ(t.unstamped.mail.bytesOut, 7);

  // Hours plus the unstamped cell, days plus the unstamped cell and the
  // nodes all give the totals.
  ActivityCounts hours, days, nodes;
  for (const ActivityCounts& h : t.hours)
    hours.mail.outCalls += h.mail.outCalls, hours.mail.bytesOut += h.mail.bytesOut;
  for (const ActivityDay& d : t.days)
    days.mail.outCalls += d.counts.mail.outCalls, days.mail.bytesOut += d.counts.mail.bytesOut;
  for (const NodeActivity& n : t.nodes)
    nodes.mail.outCalls += n.counts.mail.outCalls, nodes.mail.bytesOut += n.counts.mail.bytesOut;
  EXPECT_EQ(hours.mail.outCalls + t.unstamped.mail.outCalls, 5);
  EXPECT_EQ(days.mail.outCalls + t.unstamped.mail.outCalls, 5);
  EXPECT_EQ(nodes.mail.outCalls, 5);
  EXPECT_EQ(hours.mail.bytesOut + t.unstamped.mail.bytesOut, 112);
  EXPECT_EQ(days.mail.bytesOut + t.unstamped.mail.bytesOut, 112);
  EXPECT_EQ(nodes.mail.bytesOut, 112);

  ASSERT_EQ(t.nodes.size(), 2u);
  EXPECT_EQ(t.nodes[0].node, a);
  EXPECT_EQ(t.nodes[0].hours[8].outCalls, 3);
  EXPECT_EQ(t.nodes[0].hours[8].bytes, 300);
  EXPECT_EQ(t.nodes[1].hours[23].bytes, 1000);
  EXPECT_EQ(BytesOf(t.nodes[1].counts), 1005);
}

// Nodes are found again however many there are (the node table grows as
// they come), and texts that differ in one byte stay apart.
TEST(Activity, ManyNodesEachKeepTheirOwnCounts) {
  ActivityTables t;
  const EventStamp stamp = StampOf("+ 14 Mar 08:10:00 x");
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 3000; ++i) {
      std::string node = "1:" + std::to_string(i % 100) + "/" + std::to_string(i);
      node.resize(15, ' ');
      CountFile(t, stamp, node, i, 0);
    }
  }
  ASSERT_EQ(t.nodes.size(), 3000u);
  for (int i = 0; i < 3000; ++i) {
    EXPECT_EQ(t.nodes[i].counts.files, 2) << t.nodes[i].node;
    EXPECT_EQ(t.nodes[i].counts.fileBytesOut, 2 * i) << t.nodes[i].node;
  }
}

// A store that starts over gives its numbers to other nodes: a number the
// tables saw before must not count a record into the node it meant then.
TEST(Activity, StoreNumbersReusedForOtherNodesCountTheRightNode) {
  ActivityTables t;
  const EventStamp stamp = StampOf("+ 14 Mar 08:10:00 x");
  const std::string a = "1:3624/1       ", b = "2:280/5        ";
  CountSession(t, stamp, a, Counters(1, 1, 0, 10, 0), 0);
  CountFile(t, stamp, a, 5, 0, 0);
  CountSession(t, stamp, b, Counters(1, 1, 0, 20, 0), 0);  // number 0 now means b
  CountFile(t, stamp, b, 7, 0, 0);
  CountSession(t, stamp, a, Counters(1, 1, 0, 30, 0), 1);
  CountSession(t, stamp, b, Counters(1, 1, 0, 40, 0), -1);  // written to the file
  CountSession(t, stamp, b, Counters(1, 1, 0, 50, 0), 0);
  ASSERT_EQ(t.nodes.size(), 2u);
  EXPECT_EQ(t.nodes[0].node, a);
  EXPECT_EQ(t.nodes[0].counts.mail.bytesOut, 40);
  EXPECT_EQ(t.nodes[0].counts.fileBytesOut, 5);
  EXPECT_EQ(t.nodes[1].counts.mail.bytesOut, 110);
  EXPECT_EQ(t.nodes[1].counts.fileBytesOut, 7);
  EXPECT_EQ(t.nodes[1].counts.mail.outCalls, 3);
}

}  // namespace
}  // namespace tlvx
