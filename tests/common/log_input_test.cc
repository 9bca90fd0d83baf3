// Compressed and streamed logs: the line reader gives the same lines for
// the same log however it is stored or fed, and a damaged compressed log is
// a failure that names it, never a short read.
#include "common/log_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/failure.h"
#include "common/line_reader.h"
#include "tests/support/test_support.h"

namespace tlvx {
namespace {

using Lines = std::vector<std::string>;

Lines ReadAll(const std::string& path, size_t chunkSize = kLogChunkSize) {
  LogReader reader;
  OpenLogReader(reader, path, chunkSize);
  Lines lines;
  std::string_view line;
  int state;
  do {
    state = ReadLogLine(reader, line);
    lines.emplace_back(line);
  } while (state != -1);
  CloseLogReader(reader);
  return lines;
}

bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Compresses `plain` into `packed` with the program of that format.
bool Compress(const std::string& tool, const std::string& plain, const std::string& packed) {
  return std::system((tool + " -c < '" + plain + "' > '" + packed + "' 2>/dev/null").c_str()) == 0;
}

// A log with the line ends the reader knows, a long line, a NUL and a
// Ctrl-Z, large enough to fill several chunks of the small sizes below.
std::string SampleLog() {
  std::string log;
  for (int i = 0; i < 300; ++i) {
    log += "+ 14 Mar 18:46:" + std::to_string(10 + i % 50) + " BINK line " + std::to_string(i);
    log += i % 7 == 0 ? "\n" : "\r\n";
  }
  log += std::string(5000, 'x') + "\r\nlone\rcr\r\n" + std::string("nul\0here", 8) + "\r\n\x1A";
  return log;
}

const char* const kFormats[] = {"gzip", "bzip2", "xz", "zstd"};

TEST(LogInput, CompressedLogsGiveThePlainLines) {
  testing::TempDir dir;
  const std::string plain = dir.Write("Binkley.Log", SampleLog());
  for (size_t chunk : {size_t{1}, size_t{7}, size_t{4096}, kLogChunkSize}) {
    SCOPED_TRACE(chunk);
    const Lines expected = ReadAll(plain, chunk);
    for (const char* tool : kFormats) {
      SCOPED_TRACE(tool);
      if (!HaveTool(tool)) {
        ADD_FAILURE() << tool << " is not installed (.ci/run installs it)";
        continue;
      }
      const std::string packed = dir.File(std::string("log.") + tool);
      ASSERT_TRUE(Compress(tool, plain, packed));
      EXPECT_EQ(expected, ReadAll(packed, chunk));
    }
  }
}

TEST(LogInput, FormatIsKnownByTheFirstBytesNotTheName) {
  testing::TempDir dir;
  const std::string plain = dir.Write("plain.gz", "+ not compressed at all\r\n");
  EXPECT_EQ(Lines{"+ not compressed at all"}, ReadAll(plain));
  ASSERT_TRUE(Compress("gzip", plain, dir.File("Binkley.Log")));
  EXPECT_EQ(Lines{"+ not compressed at all"}, ReadAll(dir.File("Binkley.Log")));
  // Short logs, shorter than any signature, are plain.
  EXPECT_EQ(Lines{"BZ"}, ReadAll(dir.Write("short", "BZ")));
  EXPECT_EQ(Lines{"BZh9 not a block"}, ReadAll(dir.Write("bz-like", "BZh9 not a block")));
  EXPECT_EQ(Lines{""}, ReadAll(dir.Write("empty", "")));
}

struct DamageCase {
  const char* what;
  const char* tool;
  size_t keep;    // bytes of the compressed file kept (0: all)
  size_t flipAt;  // a byte inverted there (0: none)
};

TEST(LogInput, DamagedCompressedLogRaisesAFailureNamingIt) {
  testing::TempDir dir;
  const std::string plain = dir.Write("Binkley.Log", SampleLog());
  const DamageCase cases[] = {
      {"gzip cut short", "gzip", 200, 0},  {"gzip with a bad byte", "gzip", 0, 300},
      {"gzip header only", "gzip", 12, 0}, {"bzip2 cut short", "bzip2", 200, 0},
      {"xz cut short", "xz", 200, 0},      {"zstd cut short", "zstd", 200, 0},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (!HaveTool(c.tool)) {
      ADD_FAILURE() << c.tool << " is not installed (.ci/run installs it)";
      continue;
    }
    const std::string packed = dir.File("damaged");
    ASSERT_TRUE(Compress(c.tool, plain, packed));
    std::string bytes = testing::ReadFile(packed);
    if (c.keep != 0) bytes.resize(c.keep);
    if (c.flipAt != 0) bytes[c.flipAt] = static_cast<char>(~bytes[c.flipAt]);
    dir.Write("damaged", bytes);
    try {
      ReadAll(packed);
      ADD_FAILURE() << "no failure raised";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(kDeviceIoError, failure.number);
      EXPECT_EQ(packed, failure.detail);
      EXPECT_EQ(0u, failure.reason.find(std::string("damaged ") + c.tool + " data"))
          << failure.reason;
    }
  }
}

// A FIFO is read as the stream it is, compressed or not.
TEST(LogInput, FifoIsReadAsAStream) {
  testing::TempDir dir;
  const std::string log = SampleLog();
  const std::string plain = dir.Write("plain", log);
  ASSERT_TRUE(Compress("gzip", plain, dir.File("packed")));
  for (const char* source : {"plain", "packed"}) {
    SCOPED_TRACE(source);
    const std::string fifo = dir.File("fifo");
    unlink(fifo.c_str());
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    EXPECT_TRUE(IsStreamLog(fifo));
    EXPECT_TRUE(LogExists(fifo));
    std::thread writer(
        [&] { std::system(("cat '" + dir.File(source) + "' > '" + fifo + "'").c_str()); });
    const Lines lines = ReadAll(fifo, 7);
    writer.join();
    EXPECT_EQ(ReadAll(plain), lines);
  }
}

TEST(LogInput, WhatCountsAsALog) {
  testing::TempDir dir;
  dir.Write("Binkley.Log", "x\r\n");
  dir.MakeDir("folder");
  EXPECT_TRUE(LogExists(dir.File("Binkley.Log")));
  EXPECT_TRUE(LogExists(dir.File("BINKLEY.LOG")));  // found without regard to case
  EXPECT_TRUE(LogExists("-"));
  EXPECT_TRUE(IsStreamLog("-"));
  EXPECT_FALSE(IsStreamLog(dir.File("Binkley.Log")));
  EXPECT_FALSE(LogExists(dir.File("folder")));
  EXPECT_FALSE(LogExists(dir.File("missing.log")));
  EXPECT_FALSE(LogExists(""));
}

}  // namespace
}  // namespace tlvx
