/*
 * Checks that 64-bit sums stop at INT64_MAX or INT64_MIN instead of overflowing, both as a
 * returned value and added in place.
 */
#include "common/clamped_sum.h"

#include <gtest/gtest.h>

namespace tlvx {
namespace {

TEST(AddClamped, StopsAtTheEndsOfTheRange) {
  // 2^62 + 2^62 is 2^63, one above INT64_MAX, so it clamps.
  struct Case {
    int64_t a, b, sum;
  } cases[] = {
      {2, 3, 5},
      {-2, -3, -5},
      {INT64_MAX, 1, INT64_MAX},
      {INT64_MAX - 1, 1, INT64_MAX},
      {INT64_MIN, -1, INT64_MIN},
      {INT64_MAX, INT64_MIN, -1},
      {int64_t{1} << 62, int64_t{1} << 62, INT64_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.sum, AddClamped(c.a, c.b)) << c.a << " + " << c.b;
    int64_t total = c.a;
    AddTo(total, c.b);
    EXPECT_EQ(c.sum, total);
  }
}

}  // namespace
}  // namespace tlvx
