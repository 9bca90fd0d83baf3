#include "common/output_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "common/failure.h"
#include "common/files.h"
#include "common/text_sink.h"
#include "tests/support/test_support.h"

namespace tlvx {
namespace {

enum class Standing { kNothing, kFile, kLink, kFifo, kDirectory };

struct FreshCase {
  const char* what;
  Standing standing;
  int failure;  // 0: a new empty file is made
};

// Whatever stands under the name, the file written is a new one of ours;
// what a link pointed at is never touched, a directory never removed.
TEST(CreateFreshFile, ReplacesWhatStandsUnderTheName) {
  const FreshCase cases[] = {
      {"nothing", Standing::kNothing, 0},
      {"an earlier file", Standing::kFile, 0},
      {"a link to another file", Standing::kLink, 0},
      {"a named pipe", Standing::kFifo, 0},
      {"a directory", Standing::kDirectory, kAccessDenied},
  };
  for (const FreshCase& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const std::string victim = dir.Write("victim", "not to be written\n");
    const std::string path = dir.File("TLVXMTmp.$$$");
    switch (c.standing) {
      case Standing::kNothing:
        break;
      case Standing::kFile:
        dir.Write("TLVXMTmp.$$$", "an earlier run\n");
        break;
      case Standing::kLink:
        ASSERT_EQ(0, symlink(victim.c_str(), path.c_str()));
        break;
      case Standing::kFifo:
        ASSERT_EQ(0, mkfifo(path.c_str(), 0666));
        break;
      case Standing::kDirectory:
        dir.MakeDir("TLVXMTmp.$$$");
        break;
    }
    int failure = 0;
    try {
      const int fd = CreateFreshFile(path, 0600);
      ASSERT_EQ(4, write(fd, "new\n", 4));
      close(fd);
    } catch (const RunFailure& f) {
      failure = f.number;
    }
    EXPECT_EQ(c.failure, failure);
    struct stat st {};
    ASSERT_EQ(0, lstat(path.c_str(), &st));
    if (c.failure == 0) {
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(0600u, st.st_mode & 0777);
      EXPECT_EQ("new\n", testing::ReadFile(path));
    } else {
      EXPECT_TRUE(S_ISDIR(st.st_mode));
    }
    EXPECT_EQ("not to be written\n", testing::ReadFile(victim));
  }
}

TEST(CreateFreshFile, NeverRemovesADevice) {
  if (access("/dev/null", F_OK) != 0) GTEST_SKIP() << "no /dev/null";
  try {
    CreateFreshFile("/dev/null", 0600);
    ADD_FAILURE() << "no failure raised";
  } catch (const RunFailure& f) {
    EXPECT_EQ(kAccessDenied, f.number);
  }
  struct stat st {};
  ASSERT_EQ(0, lstat("/dev/null", &st));
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A file the run made is read back only if it is still that file: whatever
// took its place after the writing (a link to a file the run's user may
// read but the directory's other users may not, a second name, a pipe) is
// refused, and what it pointed at is not read.
TEST(OpenOwnRead, RefusesWhatTookTheFilesPlace) {
  const struct {
    const char* what;
    Standing swapped;  // kNothing: our own file is still there
    bool hardLink;
  } cases[] = {
      {"our own file", Standing::kNothing, false},
      {"a link to a secret", Standing::kLink, false},
      {"a second name of a secret", Standing::kNothing, true},
      {"a named pipe", Standing::kFifo, false},
      {"a directory", Standing::kDirectory, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const std::string secret = dir.Write("secret", "not for the report\n");
    const std::string path = dir.File("TLVXCTmp.$$$");
    const int fd = CreateFreshFile(path, 0600);
    ASSERT_EQ(4, write(fd, "our\n", 4));
    close(fd);
    if (c.swapped != Standing::kNothing || c.hardLink) {
      ASSERT_EQ(0, unlink(path.c_str()));
    }
    switch (c.swapped) {
      case Standing::kLink:
        ASSERT_EQ(0, symlink(secret.c_str(), path.c_str()));
        break;
      case Standing::kFifo:
        ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
        break;
      case Standing::kDirectory:
        dir.MakeDir("TLVXCTmp.$$$");
        break;
      default:
        break;
    }
    if (c.hardLink) {
      ASSERT_EQ(0, link(secret.c_str(), path.c_str()));
    }
    const bool ours = c.swapped == Standing::kNothing && !c.hardLink;
    try {
      const RawFile file(OpenOwnRead(path));
      char bytes[8] = {};
      EXPECT_TRUE(ours);
      EXPECT_EQ(4, read(file.fd, bytes, sizeof bytes));
      EXPECT_EQ(std::string("our\n"), bytes);
    } catch (const RunFailure& f) {
      EXPECT_FALSE(ours);
      EXPECT_EQ(kAccessDenied, f.number);
    }
  }
}

// Outputs are written under their staging names and appear under their own
// only when committed; the earlier file stays until then, and for good when
// the outputs are discarded.
TEST(StagedOutputs, CommittedTogetherOrDiscarded) {
  testing::TempDir dir;
  const std::string report = dir.Write("TLVXRpt.Txt", "earlier report\r\n");
  const std::string data = dir.Write("TLVXRpt.Dat", "earlier data\r\n");
  const std::string json = dir.File("run.json");
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "discarded");
    TextSink a, b, c;
    OpenOutputForWriting(a, report);
    OpenOutputForWriting(b, data);
    OpenOutputForWriting(c, json);
    EXPECT_EQ(StagingName(report), a.path);
    WriteText(a, "new report\r\n");
    WriteText(b, "new data\r\n");
    CloseSink(a);
    CloseSink(b);
    EXPECT_EQ("earlier report\r\n", testing::ReadFile(report));
    EXPECT_EQ("new report\r\n", testing::ReadFile(StagingName(report)));
    if (commit) {
      CommitOutputs({report, data});
      EXPECT_EQ("new report\r\n", testing::ReadFile(report));
      EXPECT_EQ("new data\r\n", testing::ReadFile(data));
    } else {
      DiscardOutputs({report, data});
      EXPECT_EQ("earlier report\r\n", testing::ReadFile(report));
      EXPECT_EQ("earlier data\r\n", testing::ReadFile(data));
    }
    EXPECT_FALSE(testing::Exists(StagingName(report)));
    EXPECT_FALSE(testing::Exists(StagingName(data)));
    // An output not named stays staged until it is dealt with itself.
    EXPECT_TRUE(testing::Exists(StagingName(json)));
    AbandonSink(c);
    DiscardOutputs();
    EXPECT_FALSE(testing::Exists(StagingName(json)));
    EXPECT_FALSE(testing::Exists(json));
  }
}

// A staged file that another took the place of before the rename fails the
// commit; the earlier output stays.  An output named anywhere has a staging
// name of its own for each run.
TEST(StagedOutputs, AStagedFileReplacedMeanwhileFailsTheCommit) {
  for (const Staging how : {Staging::kBeside, Staging::kUnique}) {
    SCOPED_TRACE(how == Staging::kBeside ? "beside" : "unique");
    testing::TempDir dir;
    const std::string final = dir.Write("run.json", "earlier\n");
    TextSink sink;
    OpenOutputForWriting(sink, final, how);
    const std::string staging = sink.path;
    WriteText(sink, "new\n");
    CloseSink(sink);
    const std::string forged = dir.Write("forged", "forged\n");
    ASSERT_EQ(0, rename(forged.c_str(), staging.c_str()));
    try {
      CommitOutputs();
      ADD_FAILURE() << "no failure raised";
    } catch (const RunFailure& f) {
      EXPECT_EQ(kAccessDenied, f.number);
    }
    EXPECT_EQ("earlier\n", testing::ReadFile(final));
  }
  testing::TempDir dir;
  const std::string final = dir.File("run.json");
  std::string names[2];
  for (std::string& name : names) {
    TextSink sink;
    OpenOutputForWriting(sink, final, Staging::kUnique);
    name = sink.path;
    AbandonSink(sink);
    DiscardOutputs();
    EXPECT_FALSE(testing::Exists(name));
  }
  EXPECT_EQ(final.size() + 7, names[0].size());
  EXPECT_EQ(final + ".", names[0].substr(0, final.size() + 1));
  EXPECT_NE(names[0], names[1]);
}

TEST(StagedOutputs, DirectoryOrReadOnlyFileUnderTheFinalName) {
  testing::TempDir dir;
  dir.MakeDir("TLVXRpt.Txt");
  TextSink sink;
  try {
    OpenOutputForWriting(sink, dir.File("TLVXRpt.Txt"));
    ADD_FAILURE() << "no failure raised";
  } catch (const RunFailure& f) {
    EXPECT_EQ(kAccessDenied, f.number);
  }
  EXPECT_FALSE(testing::Exists(StagingName(dir.File("TLVXRpt.Txt"))));

  // A directory that appears while the output is written fails the commit,
  // and the staged file goes.
  OpenOutputForWriting(sink, dir.File("TLVXRpt.Dat"));
  CloseSink(sink);
  dir.MakeDir("TLVXRpt.Dat");
  EXPECT_THROW(CommitOutputs(), RunFailure);
  EXPECT_FALSE(testing::Exists(StagingName(dir.File("TLVXRpt.Dat"))));

  // A device is never replaced by a rename.
  EXPECT_THROW(OpenOutputForWriting(sink, "/dev/null"), RunFailure);
  struct stat st {};
  ASSERT_EQ(0, lstat("/dev/null", &st));
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_FALSE(testing::Exists("/dev/null.$$$"));

  if (geteuid() == 0) return;  // root may write read-only files
  chmod(dir.Write("TLVXConn.Txt", "kept\r\n").c_str(), 0444);
  EXPECT_THROW(OpenOutputForWriting(sink, dir.File("TLVXConn.Txt")), RunFailure);
  EXPECT_EQ("kept\r\n", testing::ReadFile(dir.File("TLVXConn.Txt")));
}

}  // namespace
}  // namespace tlvx
