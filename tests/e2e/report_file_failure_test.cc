// A report file that cannot be created or written ends the run through the
// error handler: the error box names the failure, the exit code is 1 and no
// temporary file is left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using tlvx::testing::ReadFile;
using tlvx::testing::TempDir;

struct FailureCase {
  const char* what;
  const char* setUp;    // shell commands run in the fresh directory first
  const char* message;  // the failure text the error box shows
};

const FailureCase kCases[] = {
    {"report name taken by a directory", "mkdir TLVXRpt.Txt", "Access denied"},
    {"disk full while the report is written", "ulimit -f 2", "Disk is full"},
};

TEST(ReportFileFailure, EndsThroughTheErrorHandler) {
  const std::string log =
      ReadFile(std::string(TOLVEX_SOURCE_DIR) + "/tests/e2e/golden/plain/Binkley.Log");
  ASSERT_FALSE(log.empty());
  for (const FailureCase& c : kCases) {
    const TempDir dir;
    const std::string& work = dir.path;
    dir.Write("Binkley.Log", log);
    const std::string command = "cd '" + work + "' && " + c.setUp + " && exec '" + TOLVEX_BIN +
                                "' </dev/null >console.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.what;
    EXPECT_EQ(WEXITSTATUS(status), 1) << c.what;
    EXPECT_NE(ReadFile(work + "/console.txt").find(c.message), std::string::npos) << c.what;
    for (const char* temp : {"TLVXMTmp.$$$", "TLVXFTmp.$$$", "TLVXCTmp.$$$", "TLVXMTmp.$$S",
                             "TLVXFTmp.$$S", "TLVXRpt.$$$"}) {
      struct stat st;
      EXPECT_NE(::lstat((work + "/" + temp).c_str(), &st), 0) << c.what << ": " << temp << " left";
    }
  }
}

}  // namespace
