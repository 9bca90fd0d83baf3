/*
 * Checks how errno values turn into failure numbers and texts, and that a raised RunFailure
 * carries its number and detail to the handler. Errors without a number of their own must still
 * give one that can be told apart.
 */
#include "common/failure.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "common/utilities.h"

namespace tlvx {
namespace {

TEST(FailureMapping, PlatformErrorsNameTheirKind) {
  const std::pair<int, int> cases[] = {
      {ENOENT, 53}, {ENOSPC, 61},  {EDQUOT, 61}, {EACCES, 75}, {EPERM, 75}, {EISDIR, 75},
      {EROFS, 70},  {ENOTDIR, 76}, {EMFILE, 78}, {ENFILE, 78}, {EIO, 57},   {ENAMETOOLONG, 64},
      {ENOMEM, 7},  {EBADF, 52},   {EEXIST, 58}, {EPIPE, 68},
  };
  for (const auto& [err, number] : cases) {
    EXPECT_EQ(number, FailureNumberFromErrno(err)) << "errno " << err;
    // Catches a mapped number that has no text, which the comparison of numbers alone would let
    // through.
    EXPECT_NE("Undefined error", ErrorText(FailureNumberFromErrno(err))) << "errno " << err;
  }
}

TEST(FailureMapping, OtherErrorsStayDistinctAndUndefined) {
  for (const int err : {EINVAL, ENOTSOCK, ELOOP, ECONNRESET}) {
    const int number = FailureNumberFromErrno(err);
    EXPECT_EQ("Undefined error", ErrorText(number)) << "errno " << err;
    // Each number is compared with one partner: EINVAL with ENOTSOCK, the others with EINVAL. Two
    // others sharing a number, say ELOOP and ECONNRESET, would not be noticed here.
    EXPECT_NE(FailureNumberFromErrno(EINVAL == err ? ENOTSOCK : EINVAL), number);
  }
}

TEST(FailureMapping, RaiseCarriesNumberAndDetail) {
  try {
    RaiseErrno(EIO, "reading the log");
    FAIL() << "no failure raised";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(57, failure.number);
    EXPECT_EQ("reading the log", failure.detail);
  }
  try {
    RaiseFailure(62);
    FAIL() << "no failure raised";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(62, failure.number);
    EXPECT_EQ("Input past end", ErrorText(failure.number));
  }
}

}  // namespace
}  // namespace tlvx
