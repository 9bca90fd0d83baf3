#include "common/run_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/test_support.h"

namespace tlvx {
namespace {

// What LockCurrentDirectory answers in a child process started in `dir`:
// 1 taken, 0 held by another, 2 raised.
// `user` (-1: this one) runs it.
int LockInChild(const std::string& dir, uid_t user = static_cast<uid_t>(-1)) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (user != static_cast<uid_t>(-1) && (setgid(user) != 0 || setuid(user) != 0)) _exit(4);
    if (chdir(dir.c_str()) != 0) _exit(3);
    try {
      _exit(LockCurrentDirectory() ? 1 : 0);
    } catch (...) {
      _exit(2);
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The lock is taken in child processes only: a process keeps the lock it
// took, and a child would share it.
TEST(LockCurrentDirectory, OneHolderAtATime) {
  testing::TempDir dir;
  int taken[2], release[2];
  ASSERT_EQ(0, pipe(taken));
  ASSERT_EQ(0, pipe(release));
  const pid_t holder = fork();
  if (holder == 0) {
    char byte = chdir(dir.path.c_str()) == 0 && LockCurrentDirectory() ? 'y' : 'n';
    _exit(write(taken[1], &byte, 1) == 1 && read(release[0], &byte, 1) == 1 ? 0 : 1);
  }
  char byte = 0;
  ASSERT_EQ(1, read(taken[0], &byte, 1));
  EXPECT_EQ('y', byte);
  EXPECT_EQ(0, LockInChild(dir.path));
  testing::TempDir other;
  EXPECT_EQ(1, LockInChild(other.path));  // another directory has a lock of its own
  ASSERT_EQ(1, write(release[1], "x", 1));
  int status = 0;
  waitpid(holder, &status, 0);
  EXPECT_EQ(1, LockInChild(dir.path));  // released when its holder ended
  for (int fd : {taken[0], taken[1], release[0], release[1]}) close(fd);

  const pid_t named = fork();
  if (named == 0) {
    const bool found =
        chdir(dir.path.c_str()) == 0 && LockHeldMessage().find(dir.path) != std::string::npos;
    _exit(found ? 0 : 1);
  }
  waitpid(named, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the message names the directory";
}

// 1 when `user` can open the lock file of `dir` and lock it as flock allows
// any reader to.
int ReaderLocksInChild(const std::string& dir, uid_t user) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgid(user) != 0 || setuid(user) != 0 || chdir(dir.c_str()) != 0) _exit(3);
    const int fd = open(kLockFile, O_RDONLY);
    _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A user who may only read the directory can neither take the lock nor
// keep it from those who may write there; where others may write the
// directory, they may hold the lock too.  An earlier lock file of 0644 is
// brought to these modes by its owner's next run.
TEST(LockCurrentDirectory, OnlyThoseWhoMayWriteTheDirectoryHoldIt) {
  if (geteuid() != 0) GTEST_SKIP() << "another user needs root to run as";
  constexpr uid_t kNobody = 65534;
  testing::TempDir dir;
  chmod(dir.path.c_str(), 0755);
  const std::string lock = dir.File(kLockFile);
  EXPECT_EQ(1, LockInChild(dir.path));
  EXPECT_EQ(0600u, ModeOf(lock));
  EXPECT_EQ(0, ReaderLocksInChild(dir.path, kNobody));
  EXPECT_EQ(2, LockInChild(dir.path, kNobody));  // may not write the directory

  chmod(lock.c_str(), 0644);  // as the first round made it
  EXPECT_EQ(1, LockInChild(dir.path));
  EXPECT_EQ(0600u, ModeOf(lock));

  chmod(dir.path.c_str(), 0777);
  EXPECT_EQ(1, LockInChild(dir.path));
  EXPECT_EQ(0666u, ModeOf(lock));
  EXPECT_EQ(1, LockInChild(dir.path, kNobody));
}

TEST(LockCurrentDirectory, PlantedLinkOrPipeReplacedDirectoryRefused) {
  testing::TempDir dir;
  const std::string victim = dir.File("victim");
  testing::WriteFile(victim, "kept\n");
  const std::string lock = dir.File(kLockFile);
  ASSERT_EQ(0, symlink(victim.c_str(), lock.c_str()));
  EXPECT_EQ(1, LockInChild(dir.path));
  struct stat st {};
  ASSERT_EQ(0, lstat(lock.c_str(), &st));
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ("kept\n", testing::ReadFile(victim));

  unlink(lock.c_str());
  ASSERT_EQ(0, mkfifo(lock.c_str(), 0666));
  EXPECT_EQ(1, LockInChild(dir.path));

  unlink(lock.c_str());
  ASSERT_EQ(0, mkdir(lock.c_str(), 0755));
  EXPECT_EQ(2, LockInChild(dir.path));
}

}  // namespace
}  // namespace tlvx
