// Sums of counts that come from logs.  A damaged or crafted log may claim
// numbers whose sum leaves the 64-bit range; such a sum stops at the end of
// the range instead of overflowing.
#pragma once

#include <cstdint>

namespace tlvx {

inline int64_t AddClamped(int64_t a, int64_t b) {
  int64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
  return sum;
}

/// total += more, held at the ends of the range.
inline void AddTo(int64_t& total, int64_t more) { total = AddClamped(total, more); }

}  // namespace tlvx
