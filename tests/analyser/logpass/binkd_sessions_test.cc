// The per-pid table of running binkd sessions: found by pid whatever else is
// held, a pid's new start replaces its old state, and a full table makes
// room by dropping the state used least recently.
#include "analyser/logpass/binkd_sessions.h"

#include <gtest/gtest.h>

#include <vector>

#include "analyser/logpass/binkd_parse.h"

namespace tlvx {
namespace {

TEST(BinkdSessions, FindsEveryHeldPidAndForgetsDroppedOnes) {
  ResetBinkdSessions(64);
  // Pids that share index positions, as thread ids of one build do.
  std::vector<uint64_t> pids;
  for (uint64_t i = 0; i < 64; ++i) pids.push_back(i * 128 + 3);
  for (uint64_t pid : pids) {
    auto& session = StartBinkdSession(pid, BinkdDirection::kOutgoing);
    session.totals.counts.bytesIn = static_cast<int64_t>(pid);
  }
  EXPECT_EQ(BinkdSessionCount(), 64u);
  for (size_t i = 0; i < pids.size(); i += 2) DropBinkdSession(*FindBinkdSession(pids[i]));
  EXPECT_EQ(BinkdSessionCount(), 32u);
  for (size_t i = 0; i < pids.size(); ++i) {
    BinkdSession* s = FindBinkdSession(pids[i]);
    if (i % 2 == 0) {
      EXPECT_EQ(s, nullptr) << pids[i];
    } else {
      ASSERT_NE(s, nullptr) << pids[i];
      EXPECT_EQ(s->totals.counts.bytesIn, static_cast<int64_t>(pids[i]));
    }
  }
  EXPECT_EQ(FindBinkdSession(999999), nullptr);
}

TEST(BinkdSessions, ANewStartOnAPidBeginsAfresh) {
  ResetBinkdSessions(8);
  EXPECT_EQ(BinkdSessionToMakeRoom(), nullptr);
  BinkdSession& first = StartBinkdSession(42, BinkdDirection::kOutgoing);
  first.sawCall = first.remoteBusy = first.connected = true;
  first.failure = "timeout";
  first.totals.counts.bytesOut = 100;
  RememberSend(first, SendPathHash("/outb/a.out"), true);
  BinkdSession& again = StartBinkdSession(42, BinkdDirection::kIncoming);
  EXPECT_EQ(BinkdSessionCount(), 1u);
  EXPECT_EQ(again.direction, BinkdDirection::kIncoming);
  EXPECT_FALSE(again.sawCall || again.remoteBusy || again.overload || again.connected);
  EXPECT_TRUE(again.failure.empty());
  EXPECT_EQ(again.totals.counts.bytesOut, 0);
  EXPECT_EQ(again.totals.node, "Unknown        ");
  bool mail;
  EXPECT_FALSE(TakeSend(again, SendPathHash("/outb/a.out"), mail));
}

TEST(BinkdSessions, AFullTableDropsTheLeastRecentlyUsedState) {
  ResetBinkdSessions(4);
  for (uint64_t pid = 1; pid <= 4; ++pid) StartBinkdSession(pid, BinkdDirection::kOutgoing);
  // Pid 1 is busy transferring; pid 2 ended without a done line.
  FindBinkdSession(1);
  std::vector<uint64_t> order;
  static std::vector<uint64_t>* visited;
  visited = &order;
  ForEachBinkdSession([](BinkdSession& s) { visited->push_back(s.pid); });
  EXPECT_EQ(order, (std::vector<uint64_t>{2, 3, 4, 1}));  // least recently used first
  ASSERT_NE(BinkdSessionToMakeRoom(), nullptr);
  EXPECT_EQ(BinkdSessionToMakeRoom()->pid, 2u);
  StartBinkdSession(5, BinkdDirection::kIncoming);
  EXPECT_EQ(BinkdSessionCount(), 4u);
  EXPECT_NE(FindBinkdSession(1), nullptr);
  EXPECT_EQ(FindBinkdSession(2), nullptr);
  EXPECT_NE(FindBinkdSession(3), nullptr);
  StartBinkdSession(6, BinkdDirection::kIncoming);
  EXPECT_EQ(FindBinkdSession(4), nullptr);
  EXPECT_NE(FindBinkdSession(5), nullptr);
  EXPECT_NE(FindBinkdSession(6), nullptr);
  // A long run of calls that never end keeps the table at its size.
  for (uint64_t pid = 100; pid < 10100; ++pid) StartBinkdSession(pid, BinkdDirection::kOutgoing);
  EXPECT_EQ(BinkdSessionCount(), 4u);
  for (uint64_t pid = 10096; pid < 10100; ++pid) EXPECT_NE(FindBinkdSession(pid), nullptr);
}

TEST(BinkdSessions, TheLastUsedPidIsForgottenWithItsState) {
  // The state used last is found without a lookup: that shortcut must not
  // outlive the state, whichever way it goes, nor hide a reused pid's new one.
  ResetBinkdSessions(4);
  StartBinkdSession(7, BinkdDirection::kOutgoing);
  StartBinkdSession(8, BinkdDirection::kOutgoing).totals.counts.bytesOut = 5;
  DropBinkdSession(*FindBinkdSession(8));
  EXPECT_EQ(FindBinkdSession(8), nullptr);
  ASSERT_NE(FindBinkdSession(7), nullptr);
  DropBinkdSession(*FindBinkdSession(7));
  EXPECT_EQ(FindBinkdSession(7), nullptr);
  EXPECT_EQ(BinkdSessionCount(), 0u);
  BinkdSession& reused = StartNewBinkdSession(8, BinkdDirection::kIncoming);
  EXPECT_EQ(reused.totals.counts.bytesOut, 0);
  EXPECT_EQ(FindBinkdSession(8), &reused);
  // The newest state dropped for room: its pid is gone too.
  for (uint64_t pid = 20; pid < 24; ++pid) StartNewBinkdSession(pid, BinkdDirection::kOutgoing);
  EXPECT_EQ(FindBinkdSession(8), nullptr);
  FindBinkdSession(20);
  ASSERT_NE(BinkdSessionToMakeRoom(), nullptr);
  EXPECT_EQ(BinkdSessionToMakeRoom()->pid, 21u);
  DropBinkdSession(*FindBinkdSession(20));
  EXPECT_EQ(FindBinkdSession(20), nullptr);
  EXPECT_NE(FindBinkdSession(23), nullptr);
}

TEST(BinkdSessions, AnnouncedSendsAreTakenOnceAndTheOldestMakeRoom) {
  ResetBinkdSessions(2);
  BinkdSession& s = StartBinkdSession(1, BinkdDirection::kOutgoing);
  RememberSend(s, SendPathHash("/outb/13eb000a.out"), true);
  RememberSend(s, SendPathHash("/files/a.zip"), false);
  RememberSend(s, SendPathHash("/files/a.zip"), true);  // announced again: the last word counts
  bool mail = false;
  EXPECT_TRUE(TakeSend(s, SendPathHash("/outb/13eb000a.out"), mail));
  EXPECT_TRUE(mail);
  EXPECT_FALSE(TakeSend(s, SendPathHash("/outb/13eb000a.out"), mail));
  EXPECT_TRUE(TakeSend(s, SendPathHash("/files/a.zip"), mail));
  EXPECT_TRUE(mail);
  for (size_t i = 0; i <= kPendingSends; ++i)
    RememberSend(s, SendPathHash("/f/" + std::to_string(i)), true);
  EXPECT_FALSE(TakeSend(s, SendPathHash("/f/0"), mail));
  EXPECT_TRUE(TakeSend(s, SendPathHash("/f/1"), mail));
  EXPECT_TRUE(TakeSend(s, SendPathHash("/f/" + std::to_string(kPendingSends)), mail));
}

}  // namespace
}  // namespace tlvx
