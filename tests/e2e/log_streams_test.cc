// Logs as a sysop has them: rotated and compressed, or piped in.  The same
// log gives the same report however it is stored or fed, apart from the
// log's name in the report head; a damaged compressed log ends the run
// through the error handler.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using tlvx::testing::ReadFile;
using tlvx::testing::TempDir;
using tlvx::testing::WriteFile;

const std::string kSampleLog = TOLVEX_SOURCE_DIR "/examples/Binkley.Log";
const std::vector<std::string> kTempFiles = {"TLVXMTmp.$$$", "TLVXFTmp.$$$", "TLVXCTmp.$$$",
                                             "TLVXMDtl.$$$", "TLVXMTmp.$$S", "TLVXFTmp.$$S",
                                             "TLVXRpt.$$$"};

struct Outcome {
  int exitCode = -1;
  std::string err;
};

// Runs `shell` (which starts the analyser as "$TOLVEX") in `dir`.
Outcome RunShell(const TempDir& dir, const std::string& shell) {
  TempDir side;
  const std::string errors = side.File("stderr");
  const tlvx::testing::CommandResult r =
      tlvx::testing::RunCommand("cd '" + dir.path + "' && TOLVEX='" TOLVEX_BIN "' && (" + shell +
                                ") >/dev/null 2>'" + errors + "'");
  return {r.exitCode, ReadFile(errors)};
}

bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The report with its log-name line (the second) taken out, and that line.
struct Report {
  std::string body;
  std::string nameLine;
};

Report ReadReport(const std::string& path) {
  const std::string text = ReadFile(path);
  Report r;
  const size_t first = text.find("\r\n");
  const size_t second =
      first == std::string::npos ? std::string::npos : text.find("\r\n", first + 2);
  if (second == std::string::npos) return {text, ""};
  r.nameLine = text.substr(first + 2, second - first - 2);
  r.nameLine.erase(r.nameLine.find_last_not_of(' ') + 1);
  r.nameLine = r.nameLine.substr(0, r.nameLine.find("  "));
  r.body = text.substr(0, first + 2) + text.substr(second + 2);
  return r;
}

struct FeedCase {
  const char* what;
  const char* tool;   // compresses the log first ("" = plain)
  std::string shell;  // runs the analyser on the file "stored"
  std::string name;   // the log's name in the report head
};

TEST(LogStreams, SameReportHoweverTheLogIsStoredOrFed) {
  TempDir reference;
  WriteFile(reference.File("Binkley.Log"), ReadFile(kSampleLog));
  ASSERT_EQ(0, RunShell(reference, "\"$TOLVEX\" -d -md").exitCode);
  const Report expected = ReadReport(reference.File("TLVXRpt.Txt"));
  ASSERT_EQ("Binkley.Log", expected.nameLine);
  const std::string expectedData = ReadFile(reference.File("TLVXRpt.Dat"));

  const FeedCase cases[] = {
      {"gzip", "gzip", "\"$TOLVEX\" -d -md LOG=stored", "stored"},
      {"bzip2", "bzip2", "\"$TOLVEX\" -d -md LOG=stored", "stored"},
      {"xz", "xz", "\"$TOLVEX\" -d -md LOG=stored", "stored"},
      {"zstd", "zstd", "\"$TOLVEX\" -d -md --log=stored", "stored"},
      {"LOG=- from a pipe", "", "cat stored | \"$TOLVEX\" -d -md LOG=-", "-"},
      {"--log=- from a file", "", "\"$TOLVEX\" -d -md --log=- < stored", "-"},
      {"gzip through standard input", "gzip", "cat stored | \"$TOLVEX\" -d -md --log -", "-"},
      {"/dev/stdin on a pipe", "xz", "cat stored | \"$TOLVEX\" -d -md --log=/dev/stdin",
       "/dev/stdin"},
      {"a FIFO", "",
       "mkfifo pipe.log && (cat stored > pipe.log &) && \"$TOLVEX\" -d -md LOG=pipe.log",
       "pipe.log"},
      {"a compressed FIFO", "bzip2",
       "mkfifo pipe.log && (cat stored > pipe.log &) && \"$TOLVEX\" -d -md LOG=pipe.log",
       "pipe.log"},
  };
  for (const FeedCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (*c.tool != '\0' && !HaveTool(c.tool)) {
      ADD_FAILURE() << c.tool << " is not installed (.ci/run installs it)";
      continue;
    }
    TempDir dir;
    const std::string compress = *c.tool == '\0' ? std::string("cat") : std::string(c.tool) + " -c";
    ASSERT_EQ(
        0,
        std::system((compress + " < '" + kSampleLog + "' > '" + dir.File("stored") + "'").c_str()));
    const Outcome o = RunShell(dir, c.shell);
    ASSERT_EQ(0, o.exitCode) << o.err;
    EXPECT_EQ("", o.err);
    const Report got = ReadReport(dir.File("TLVXRpt.Txt"));
    EXPECT_EQ(c.name, got.nameLine);
    EXPECT_EQ(expected.body, got.body);
    EXPECT_EQ(expectedData, ReadFile(dir.File("TLVXRpt.Dat")));
    for (const std::string& name : kTempFiles)
      EXPECT_FALSE(tlvx::testing::Exists(dir.File(name))) << name;
  }
}

// A stream as a later log, after a compressed first one: the period start
// comes from the first log, the logs are read in their order.
TEST(LogStreams, StreamAfterACompressedFirstLog) {
  TempDir dir;
  const std::string log = ReadFile(kSampleLog);
  WriteFile(dir.File("one.log"), log);
  WriteFile(dir.File("two.log"), log);
  ASSERT_EQ(0, RunShell(dir, "\"$TOLVEX\" LOG=one.log,two.log").exitCode);
  const Report plain = ReadReport(dir.File("TLVXRpt.Txt"));
  ASSERT_EQ(0, std::system(("gzip '" + dir.File("one.log") + "'").c_str()));
  const Outcome o = RunShell(dir, "\"$TOLVEX\" LOG=one.log.gz,- < two.log");
  ASSERT_EQ(0, o.exitCode) << o.err;
  // The same but for the names in the list of processed logs.
  const std::string list = "* Processed Logs:\r\n-----------------\r\n";
  const std::string got = ReadReport(dir.File("TLVXRpt.Txt")).body;
  ASSERT_NE(std::string::npos, plain.body.find(list + "one.log\r\ntwo.log\r\n"));
  EXPECT_EQ(plain.body.substr(0, plain.body.find(list)) + list + "one.log.gz\r\n-\r\n", got);
}

TEST(LogStreams, DamagedGzipEndsThroughTheHandler) {
  TempDir dir;
  ASSERT_EQ(0, std::system(("gzip -c < '" + kSampleLog + "' | head -c 900 > '" +
                            dir.File("Binkley.Log.2.gz") + "'")
                               .c_str()));
  WriteFile(dir.File("TLVXRpt.Txt"), "old report\r\n");
  for (const std::string& name : kTempFiles) WriteFile(dir.File(name), "stale\r\n");
  const tlvx::testing::CommandResult r = tlvx::testing::RunCommand(
      "cd '" + dir.path + "' && exec '" TOLVEX_BIN "' LOG=Binkley.Log.2.gz </dev/null 2>/dev/null");
  EXPECT_EQ(1, r.exitCode) << r.output;
  EXPECT_NE(std::string::npos, r.output.find("Device I/O error")) << r.output;
  for (const std::string& name : kTempFiles)
    EXPECT_FALSE(tlvx::testing::Exists(dir.File(name))) << name;
}

}  // namespace
