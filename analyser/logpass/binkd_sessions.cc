// A fixed array of states, found by pid through an open-addressed index
// (linear probing, entries shifted back on removal so no tombstones pile
// up), and linked in use order so that the state to drop when the table is
// full is found at once.  Every line of a session touches its state, so the
// least recently used state is one whose process ended without a "done"
// line (a call that never connected, a killed session).
//
// Nearly every binkd event looks its pid up, so what a lookup reads is kept
// apart from the states, in small arrays that stay in the cache: the index
// (which holds the pids) and the use order's links; the few sessions
// running at a time are found before that through a direct table by the
// pid's low bits, whose slot is checked against the pid.  Nothing here
// allocates after ResetBinkdSessions.
#include "analyser/logpass/binkd_sessions.h"

#include <bit>
#include <vector>

#include "common/field_widths.h"

namespace tlvx {

namespace {

static_assert(kUnknownNodeField.size() == kNodeWidth);
static_assert(kPendingSends <= 16, "the pending sends' bits are held in 16 bits");

struct Links {
  int32_t newer = -1, older = -1;
};

// An index entry holds its pid, so that a probe reads the index alone.
struct Entry {
  uint64_t pid = 0;
  int32_t slot = -1;  // -1 where empty
};

std::vector<BinkdSession> slots;
std::vector<Links> links;  // the use order, through the slots in use
std::vector<Entry> index;
std::vector<int32_t> recent;  // by the pid's low bits: a slot in use, or -1
constexpr size_t kRecentSize = 512;
std::vector<int32_t> freeSlots;
size_t indexMask = 0;
int indexShift = 64;
int32_t newest = -1, oldest = -1;
size_t inUseCount = 0;

size_t Home(uint64_t pid) {
  return static_cast<size_t>((pid * 0x9E3779B97F4A7C15ull) >> indexShift) & indexMask;
}

void Unlink(int32_t n) {
  Links& l = links[n];
  if (l.newer >= 0)
    links[l.newer].older = l.older;
  else
    newest = l.older;
  if (l.older >= 0)
    links[l.older].newer = l.newer;
  else
    oldest = l.newer;
  l.newer = l.older = -1;
}

void LinkNewest(int32_t n) {
  Links& l = links[n];
  l.older = newest;
  l.newer = -1;
  if (newest >= 0) links[newest].newer = n;
  newest = n;
  if (oldest < 0) oldest = n;
}

size_t IndexPosition(uint64_t pid) {
  size_t at = Home(pid);
  while (index[at].slot >= 0 && index[at].pid != pid) at = (at + 1) & indexMask;
  return at;
}

void RemoveFromIndex(uint64_t pid) {
  size_t hole = IndexPosition(pid);
  if (index[hole].slot < 0) return;
  index[hole] = Entry{};
  // Entries after the hole that could not sit at their home move back.
  for (size_t at = (hole + 1) & indexMask; index[at].slot >= 0; at = (at + 1) & indexMask) {
    const size_t home = Home(index[at].pid);
    const bool stays = hole <= at ? (home > hole && home <= at) : (home > hole || home <= at);
    if (stays) continue;
    index[hole] = index[at];
    index[at] = Entry{};
    hole = at;
  }
}

void Clear(BinkdSession& s, uint64_t pid, BinkdDirection direction) {
  s.pid = pid;
  s.direction = direction;
  s.sawCall = s.connected = s.remoteBusy = s.overload = false;
  s.failure.clear();
  SessionAccumulator& t = s.totals;
  // Every session starts so: the field is copied whole, not blank-filled anew.
  t.node.assign(kUnknownNodeField);
  t.counts = NodeCounters{};
  s.pendingUsed = s.pendingMail = 0;
  s.nextPending = 0;
}

int32_t& RecentOf(uint64_t pid) { return recent[pid & (kRecentSize - 1)]; }

int32_t SlotOf(const BinkdSession& session) {
  return static_cast<int32_t>(&session - slots.data());
}

}  // namespace

void ResetBinkdSessions(size_t limit) {
  if (limit < 1) limit = 1;
  slots.assign(limit, BinkdSession{});
  links.assign(limit, Links{});
  size_t size = 2;
  int bits = 1;
  while (size < 2 * limit) {
    size *= 2;
    ++bits;
  }
  index.assign(size, Entry{});
  recent.assign(kRecentSize, -1);
  indexMask = size - 1;
  indexShift = 64 - bits;
  freeSlots.clear();
  freeSlots.reserve(limit);
  for (size_t i = limit; i-- > 0;) freeSlots.push_back(static_cast<int32_t>(i));
  for (BinkdSession& s : slots) {
    s.totals.node.reserve(kNodeWidth);
    s.failure.reserve(kFailureTextLimit);
  }
  newest = oldest = -1;
  inUseCount = 0;
}

BinkdSession* FindBinkdSession(uint64_t pid) {
  if (index.empty()) return nullptr;
  int32_t& hint = RecentOf(pid);
  int32_t n = hint;
  if (n < 0 || slots[n].pid != pid) {
    n = index[IndexPosition(pid)].slot;
    if (n < 0) return nullptr;
    hint = n;
  }
  if (n != newest) {
    Unlink(n);
    LinkNewest(n);
  }
  return &slots[n];
}

BinkdSession& StartBinkdSession(uint64_t pid, BinkdDirection direction) {
  if (index.empty()) ResetBinkdSessions();
  if (BinkdSession* old = FindBinkdSession(pid)) {
    Clear(*old, pid, direction);
    return *old;
  }
  return StartNewBinkdSession(pid, direction);
}

BinkdSession& StartNewBinkdSession(uint64_t pid, BinkdDirection direction) {
  if (index.empty()) ResetBinkdSessions();
  if (freeSlots.empty()) DropBinkdSession(slots[oldest]);
  const int32_t n = freeSlots.back();
  freeSlots.pop_back();
  BinkdSession& s = slots[n];
  Clear(s, pid, direction);
  index[IndexPosition(pid)] = Entry{pid, n};
  RecentOf(pid) = n;
  LinkNewest(n);
  ++inUseCount;
  return s;
}

void DropBinkdSession(BinkdSession& session) {
  const int32_t n = SlotOf(session);
  // A slot not in use has no links and is no end of the use order.
  const bool inUse = links[n].newer >= 0 || links[n].older >= 0 || newest == n;
  if (!inUse) return;
  RemoveFromIndex(session.pid);
  if (RecentOf(session.pid) == n) RecentOf(session.pid) = -1;
  Unlink(n);
  freeSlots.push_back(n);
  --inUseCount;
}

size_t BinkdSessionCount() { return inUseCount; }

BinkdSession* BinkdSessionToMakeRoom() {
  if (!freeSlots.empty() || oldest < 0) return nullptr;
  return &slots[oldest];
}

void ForEachBinkdSession(void (*visit)(BinkdSession&)) {
  for (int32_t n = oldest; n >= 0;) {
    const int32_t next = links[n].newer;
    visit(slots[n]);
    n = next;
  }
}

void RememberSend(BinkdSession& session, uint64_t hash, bool mail) {
  // The same path announced again (a resend) keeps one entry.
  uint32_t at = kPendingSends;
  for (uint32_t held = session.pendingUsed; held != 0; held &= held - 1) {
    const uint32_t i = static_cast<uint32_t>(std::countr_zero(held));
    if (session.pendingHash[i] == hash) {
      at = i;
      break;
    }
  }
  if (at == kPendingSends) {
    at = session.nextPending;
    session.nextPending = (session.nextPending + 1) % kPendingSends;
    session.pendingHash[at] = hash;
    session.pendingUsed = static_cast<uint16_t>(session.pendingUsed | 1u << at);
  }
  const uint16_t bit = static_cast<uint16_t>(1u << at);
  session.pendingMail =
      static_cast<uint16_t>(mail ? session.pendingMail | bit : session.pendingMail & ~bit);
}

bool TakeSend(BinkdSession& session, uint64_t hash, bool& mail) {
  for (uint32_t held = session.pendingUsed; held != 0; held &= held - 1) {
    const uint32_t i = static_cast<uint32_t>(std::countr_zero(held));
    if (session.pendingHash[i] == hash) {
      mail = (session.pendingMail >> i & 1) != 0;
      session.pendingUsed = static_cast<uint16_t>(session.pendingUsed & ~(1u << i));
      return true;
    }
  }
  return false;
}

}  // namespace tlvx
