#include "common/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "common/failure.h"
#include "tests/support/test_support.h"

namespace tlvx {
namespace {

// The failure number that `action` raises, or 0 when it raises none.
template <typename Action>
int FailureOf(Action action) {
  try {
    action();
  } catch (const RunFailure& failure) {
    return failure.number;
  }
  return 0;
}

class UserPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("binkley.log", "x");
    dir.Write("Mixed", "x");
    dir.Write("MIXED", "x");
    dir.MakeDir("Logs");
    dir.Write("Logs/a.LOG", "x");
    dir.Write("back\\slash", "x");
  }
  testing::TempDir dir;
};

TEST_F(UserPathTest, ComponentsMatchWithoutRegardToCase) {
  const std::pair<std::string, std::string> cases[] = {
      {"BINKLEY.LOG", "binkley.log"},
      {"binkley.log", "binkley.log"},
      {"MIXED", "MIXED"},  // an exact match wins
      {"Mixed", "Mixed"},
      {"mixed", "MIXED"},  // otherwise the first in byte order
      {"LOGS/A.LOG", "Logs/a.LOG"},
      {"LOGS\\A.LOG", "Logs/a.LOG"},
      {"LOGS//A.LOG", "Logs/a.LOG"},
      {"./LOGS/../BINKLEY.LOG", "./Logs/../binkley.log"},
      {"LOGS/", "Logs/"},
      {"back\\slash", "back\\slash"},  // a name that exists as given is kept
      {"NOPE/A.LOG", "NOPE/A.LOG"},    // nothing matches: unchanged
      {"LOGS/NONE", "LOGS/NONE"},
  };
  for (const auto& [given, expected] : cases) {
    EXPECT_EQ(dir.File(expected), ResolveUserPath(dir.File(given))) << given;
  }
  EXPECT_EQ("", ResolveUserPath(""));
  EXPECT_EQ("/", ResolveUserPath("/"));
}

TEST(SameNameIgnoringCase, OnlyAsciiLettersFold) {
  EXPECT_TRUE(SameNameIgnoringCase("Binkley.Log", "BINKLEY.LOG"));
  EXPECT_FALSE(SameNameIgnoringCase("BINKLEY.LOG", "BINKLEY.LO"));
  EXPECT_FALSE(SameNameIgnoringCase("\x84", "\x8E"));  // CP437 accented letters stay apart
  EXPECT_FALSE(SameNameIgnoringCase("[", "{"));
}

TEST(RawFiles, ReadByPositionAndInSequence) {
  testing::TempDir dir;
  const std::string path = dir.Write("data", "hello world");
  const int fd = OpenRawRead(path);
  EXPECT_EQ(11, FileLength(fd));
  char buffer[32];
  EXPECT_EQ(5u, ReadAt(fd, buffer, 5, 6));
  EXPECT_EQ("world", std::string(buffer, 5));
  EXPECT_EQ(3u, ReadAt(fd, buffer, 10, 8));  // short only at the end
  EXPECT_EQ(0u, ReadAt(fd, buffer, 10, 11));
  EXPECT_EQ(11u, ReadSome(fd, buffer, sizeof buffer));
  EXPECT_EQ("hello world", std::string(buffer, 11));
  EXPECT_EQ(0u, ReadSome(fd, buffer, sizeof buffer));
  CloseFile(fd);
  CloseFile(-1);
}

TEST(RawFiles, OpenFailuresCarryTheirKind) {
  testing::TempDir dir;
  dir.Write("file", "x");
  dir.MakeDir("folder");
  ASSERT_EQ(0, mkfifo(dir.File("pipe").c_str(), 0600));
  const std::pair<std::string, int> cases[] = {
      {"missing", 53},
      {"nodir/x", 53},
      {"file/x", 76},  // a file where a directory should be
      {"folder", 75},  // a directory is refused as DOS would
      {"pipe", 75},    // and so is a FIFO, without waiting
      {std::string(300, 'n'), 64},
  };
  for (const auto& [name, number] : cases) {
    // A lambda takes the path, not the structured binding (C++20 allows
    // capturing one, clang 14 does not).
    const std::string path = dir.File(name);
    EXPECT_EQ(number, FailureOf([&path] { OpenRawRead(path); })) << name;
  }
}

TEST(RawFiles, PermissionDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file, so access cannot be denied";
  testing::TempDir dir;
  const std::string path = dir.Write("secret", "x");
  ASSERT_EQ(0, chmod(path.c_str(), 0));
  EXPECT_EQ(75, FailureOf([&] { OpenRawRead(path); }));
}

TEST(RawFiles, ReadErrorsRaise) {
  EXPECT_EQ(52, FailureOf([] {
              char c;
              ReadAt(-1, &c, 1, 0);
            }));
  EXPECT_EQ(52, FailureOf([] {
              char c;
              ReadSome(-1, &c, 1);
            }));
  EXPECT_EQ(52, FailureOf([] { FileLength(-1); }));
}

TEST(Deletion, DeleteFileRaisesDeleteIfPresentNever) {
  testing::TempDir dir;
  const std::string path = dir.Write("TLVXMTmp.$$$", "x");
  DeleteFile(path);
  EXPECT_NE(0, access(path.c_str(), F_OK));
  EXPECT_EQ(53, FailureOf([&] { DeleteFile(path); }));
  EXPECT_EQ(0, FailureOf([&] { DeleteIfPresent(path); }));
  dir.Write("TLVXRpt.$$$", "x");
  DeleteIfPresent(dir.File("TLVXRpt.$$$"));
  EXPECT_NE(0, access(dir.File("TLVXRpt.$$$").c_str(), F_OK));
  dir.MakeDir("folder");
  EXPECT_EQ(75, FailureOf([&] { DeleteFile(dir.File("folder")); }));
}

}  // namespace
}  // namespace tlvx
