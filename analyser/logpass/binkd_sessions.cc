// A fixed array of states, found by pid through an open-addressed index
// (linear probing, entries shifted back on removal so no tombstones pile
// up), and linked in use order so that the state to drop when the table is
// full is found at once.  Every line of a session touches its state, so the
// least recently used state is one whose process ended without a "done"
// line (a call that never connected, a killed session).  Nothing here
// allocates after ResetBinkdSessions.
#include "analyser/logpass/binkd_sessions.h"

#include <vector>

#include "common/field_widths.h"

namespace tlvx {

namespace {

std::vector<BinkdSession> slots;
std::vector<int32_t> index;  // slot number, -1 where empty
std::vector<int32_t> freeSlots;
size_t indexMask = 0;
int indexShift = 64;
int32_t newest = -1, oldest = -1;
size_t inUseCount = 0;

size_t Home(uint64_t pid) {
  return static_cast<size_t>((pid * 0x9E3779B97F4A7C15ull) >> indexShift) & indexMask;
}

void Unlink(int32_t n) {
  BinkdSession& s = slots[n];
  if (s.newer >= 0)
    slots[s.newer].older = s.older;
  else
    newest = s.older;
  if (s.older >= 0)
    slots[s.older].newer = s.newer;
  else
    oldest = s.newer;
  s.newer = s.older = -1;
}

void LinkNewest(int32_t n) {
  BinkdSession& s = slots[n];
  s.older = newest;
  s.newer = -1;
  if (newest >= 0) slots[newest].newer = n;
  newest = n;
  if (oldest < 0) oldest = n;
}

size_t IndexPosition(uint64_t pid) {
  size_t at = Home(pid);
  while (index[at] >= 0 && slots[index[at]].pid != pid) at = (at + 1) & indexMask;
  return at;
}

void RemoveFromIndex(uint64_t pid) {
  size_t hole = IndexPosition(pid);
  if (index[hole] < 0) return;
  index[hole] = -1;
  // Entries after the hole that could not sit at their home move back.
  for (size_t at = (hole + 1) & indexMask; index[at] >= 0; at = (at + 1) & indexMask) {
    const size_t home = Home(slots[index[at]].pid);
    const bool stays = hole <= at ? (home > hole && home <= at) : (home > hole || home <= at);
    if (stays) continue;
    index[hole] = index[at];
    index[at] = -1;
    hole = at;
  }
}

void Clear(BinkdSession& s, uint64_t pid, BinkdDirection direction) {
  s.pid = pid;
  s.direction = direction;
  s.sawCall = s.connected = s.remoteBusy = s.overload = false;
  s.failure.clear();
  SessionAccumulator& t = s.totals;
  SetField(t.node, "Unknown", kNodeWidth);
  t.counts = NodeCounters{};
  for (PendingSend& p : s.pending) p = PendingSend{};
  s.nextPending = 0;
}

}  // namespace

void ResetBinkdSessions(size_t limit) {
  if (limit < 1) limit = 1;
  slots.assign(limit, BinkdSession{});
  size_t size = 2;
  int bits = 1;
  while (size < 2 * limit) {
    size *= 2;
    ++bits;
  }
  index.assign(size, -1);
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
  const int32_t n = index[IndexPosition(pid)];
  if (n < 0) return nullptr;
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
  if (freeSlots.empty()) DropBinkdSession(slots[oldest]);
  const int32_t n = freeSlots.back();
  freeSlots.pop_back();
  BinkdSession& s = slots[n];
  Clear(s, pid, direction);
  s.inUse = true;
  index[IndexPosition(pid)] = n;
  LinkNewest(n);
  ++inUseCount;
  return s;
}

void DropBinkdSession(BinkdSession& session) {
  if (!session.inUse) return;
  const int32_t n = static_cast<int32_t>(&session - slots.data());
  RemoveFromIndex(session.pid);
  Unlink(n);
  session.inUse = false;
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
    const int32_t next = slots[n].newer;
    visit(slots[n]);
    n = next;
  }
}

void RememberSend(BinkdSession& session, uint64_t hash, bool mail) {
  // The same path announced again (a resend) keeps one entry.
  for (PendingSend& p : session.pending) {
    if (p.used && p.pathHash == hash) {
      p.mail = mail;
      return;
    }
  }
  PendingSend& p = session.pending[session.nextPending];
  session.nextPending = (session.nextPending + 1) % kPendingSends;
  p.pathHash = hash;
  p.used = true;
  p.mail = mail;
}

bool TakeSend(BinkdSession& session, uint64_t hash, bool& mail) {
  for (PendingSend& p : session.pending) {
    if (p.used && p.pathHash == hash) {
      mail = p.mail;
      p.used = false;
      return true;
    }
  }
  return false;
}

}  // namespace tlvx
