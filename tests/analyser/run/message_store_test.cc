// The held message records give back exactly the counters they were given,
// whether they fit the short slots or not, and the store refuses records
// past its bound instead of growing.
#include "analyser/run/message_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace tlvx {
namespace {

NodeFieldBytes Field(const std::string& text) {
  NodeFieldBytes bytes;
  bytes.fill(' ');
  std::memcpy(bytes.data(), text.data(), std::min(text.size(), bytes.size()));
  return bytes;
}

bool Same(const NodeCounters& a, const NodeCounters& b) {
  return a.outCalls == b.outCalls && a.connects == b.connects && a.inCalls == b.inCalls &&
         a.bytesOut == b.bytesOut && a.bytesIn == b.bytesIn && a.secondsOut == b.secondsOut &&
         a.secondsIn == b.secondsIn;
}

TEST(MessageStore, CountersComeBackAsGiven) {
  const int64_t big = std::numeric_limits<int64_t>::max();
  const NodeCounters cases[] = {
      {},
      {1, 1, 0, 12000, 3000, 40, 10},
      {255, 1, 1, 4294967295LL, 4294967295LL, 65535, 65535},  // every slot full
      {256, 0, 0, 0, 0, 0, 0},                                // one past the slots
      {0, 2, 0, 0, 0, 0, 0},
      {0, 0, 2, 0, 0, 0, 0},
      {0, 0, 0, 4294967296LL, 0, 0, 0},
      {0, 0, 0, 0, 0, 65536, 0},
      {-1, -1, -1, -5, -6, -7, -8},  // negative values from a damaged log
      {big, big, big, big, big, big, big},
      {3, 1, 0, 9007199254740992LL, 1, 70000, 2},
  };
  StartHoldingMessages();
  int i = 0;
  for (const NodeCounters& c : cases) ASSERT_TRUE(HoldMessage(Field("1:2/" + std::to_string(i++ % 3)), c));
  ASSERT_EQ(std::size(cases), HeldMessageCount());
  for (size_t k = 0; k < HeldMessageCount(); ++k) {
    EXPECT_TRUE(Same(cases[k], HeldMessageCounters(k))) << k;
    const NodeFieldBytes& node = HeldMessageNodes()[HeldMessageNode(k)];
    EXPECT_EQ(Field("1:2/" + std::to_string(k % 3)), node) << k;
  }
  EXPECT_EQ(3u, HeldMessageNodes().size());  // one table entry per node
  ReleaseHeldMessages();
  EXPECT_FALSE(MessagesHeld());
  EXPECT_FALSE(MessageFileSpared());
}

TEST(MessageStore, RefusesPastItsBound) {
  StartHoldingMessages();
  SetHeldMessageLimit(3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(HoldMessage(Field("1:1/1"), NodeCounters{}));
  EXPECT_FALSE(HoldMessage(Field("1:1/1"), NodeCounters{}));
  EXPECT_EQ(3u, HeldMessageCount());
  FreeHeldMessages();
  EXPECT_FALSE(MessagesHeld());
  EXPECT_TRUE(MessageFileSpared());
  ReleaseHeldMessages();
}

// Runs follow the sorted order: one run per stretch of one node, fields
// that read the same after their leading blanks are one node, and a record
// with the end-marker node ends the runs as the marker line ends the file.
TEST(MessageStore, SortedRecordsGroupIntoRuns) {
  StartHoldingMessages();
  const std::string marker(15, '\xFE');
  const char* const nodes[] = {"1:1/1", "2:2/2", " 1:1/1", "1:1/1", "3:3/3", "", "4:4/4"};
  for (int i = 0; i < 7; ++i) {
    NodeCounters c;
    c.bytesOut = 1 << i;
    ASSERT_TRUE(HoldMessage(Field(i == 5 ? marker : nodes[i]), c));
  }
  GroupSortedMessages({0, 2, 1, 3, 4, 5, 6}, ~uint64_t{0});
  const std::vector<HeldRun>& runs = HeldMessageRuns();
  ASSERT_EQ(4u, runs.size());
  EXPECT_EQ(std::string("1:1/1          "), runs[0].node);
  EXPECT_EQ(1 + 4, runs[0].counts.bytesOut);
  EXPECT_EQ(std::string("2:2/2          "), runs[1].node);
  EXPECT_EQ(2, runs[1].counts.bytesOut);
  EXPECT_EQ(std::string("1:1/1          "), runs[2].node);
  EXPECT_EQ(8, runs[2].counts.bytesOut);
  EXPECT_EQ(std::string("3:3/3          "), runs[3].node);
  EXPECT_EQ(0u, HeldMessageCount());  // the records are gone, the runs stay
  EXPECT_TRUE(MessagesHeld());
  ReleaseHeldMessages();
}

}  // namespace
}  // namespace tlvx
