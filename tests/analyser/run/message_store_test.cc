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
  NodeFieldBytes bytes = text;
  if (bytes.size() < kNodeWidth) bytes.resize(kNodeWidth, ' ');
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
  for (const NodeCounters& c : cases)
    ASSERT_TRUE(HoldMessage(Field("1:2/" + std::to_string(i++ % 3)), c));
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
// A key shared by two nodes takes its records one by one, any other key its
// node's sums at once; a negative counter makes every key go one by one.
// Either way the runs are the same.
TEST(MessageStore, SortedRecordsGroupIntoRuns) {
  const std::string marker(15, '\xFE');
  const struct {
    std::string node;
    uint16_t key;
  } records[] = {{"1:1/1", 5}, {"2:2/2", 5}, {" 1:1/1", 7}, {"1:1/1", 5},
                 {"3:3/3", 9}, {marker, 10}, {"4:4/4", 11}};
  const size_t order[] = {0, 1, 3, 2, 4, 5, 6};  // by key, as the sort leaves them
  for (const int64_t sign : {1, -1}) {
    SCOPED_TRACE(sign);
    StartHoldingMessages();
    for (int i = 0; i < 7; ++i) {
      NodeCounters c;
      c.bytesOut = int64_t{1} << i;
      c.bytesIn = sign;
      ASSERT_TRUE(HoldMessage(Field(records[i].node), c));
    }
    std::vector<uint64_t> words;
    for (const size_t i : order) {
      words.push_back(uint64_t{records[i].key} << 48 |
                      uint64_t{HeldMessageNode(i)} << kHeldWordNodeShift | i);
    }
    GroupSortedMessages(words);
    const std::vector<HeldRun>& runs = HeldMessageRuns();
    ASSERT_EQ(4u, runs.size());
    EXPECT_EQ(std::string("1:1/1          "), runs[0].node);
    EXPECT_EQ(1, runs[0].counts.bytesOut);
    EXPECT_EQ(std::string("2:2/2          "), runs[1].node);
    EXPECT_EQ(2, runs[1].counts.bytesOut);
    EXPECT_EQ(std::string("1:1/1          "), runs[2].node);
    EXPECT_EQ(8 + 4, runs[2].counts.bytesOut);
    EXPECT_EQ(2 * sign, runs[2].counts.bytesIn);
    EXPECT_EQ(std::string("3:3/3          "), runs[3].node);
    EXPECT_EQ(16, runs[3].counts.bytesOut);
    EXPECT_EQ(0u, HeldMessageCount());  // the records are gone, the runs stay
    EXPECT_TRUE(MessagesHeld());
    ReleaseHeldMessages();
  }
}

}  // namespace
}  // namespace tlvx
