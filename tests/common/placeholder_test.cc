/*
 * Checks that ENOENT maps to failure number 53.
 */
#include <gtest/gtest.h>

#include "common/failure.h"

TEST(FailureNumbers, ErrnoKinds) {
  EXPECT_EQ(53, tlvx::FailureNumberFromErrno(ENOENT));
}
