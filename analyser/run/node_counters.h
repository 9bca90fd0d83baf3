// The seven counters of a message record: the calls, the mail bytes and the
// transfer seconds of one session as the log pass gathers them, of one node
// as the first report section adds its records up, and of all nodes in the
// section's totals.
#pragma once

#include <cstdint>

#include "common/clamped_sum.h"

namespace tlvx {

struct NodeCounters {
  int64_t outCalls = 0;    // dial attempts
  int64_t connects = 0;    // connected sessions
  int64_t inCalls = 0;     // identified incoming calls
  int64_t bytesOut = 0;    // mail bytes sent
  int64_t bytesIn = 0;     // mail bytes received
  int64_t secondsOut = 0;  // transfer seconds of the mail sent
  int64_t secondsIn = 0;   // transfer seconds of the mail received
};

/// Adds each counter of `more` to `into`, held at the ends of the range.
inline void AddCounters(NodeCounters& into, const NodeCounters& more) {
  AddTo(into.outCalls, more.outCalls);
  AddTo(into.connects, more.connects);
  AddTo(into.inCalls, more.inCalls);
  AddTo(into.bytesOut, more.bytesOut);
  AddTo(into.bytesIn, more.bytesIn);
  AddTo(into.secondsOut, more.secondsOut);
  AddTo(into.secondsIn, more.secondsIn);
}

/// True when all seven counters are 0.
inline bool AllZero(const NodeCounters& c) {
  return c.outCalls == 0 && c.connects == 0 && c.inCalls == 0 && c.bytesOut == 0 &&
         c.bytesIn == 0 && c.secondsOut == 0 && c.secondsIn == 0;
}

}  // namespace tlvx
