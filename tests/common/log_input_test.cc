// Compressed and streamed logs: the line reader gives the same lines for
// the same log however it is stored or fed, and a damaged compressed log is
// a failure that names it, never a short read.
#include "common/log_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/diagnostics.h"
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

// One rule for every format: streams may follow each other, zero bytes may
// stand between and after them, anything else after a stream is damage, a
// damaged or cut-off later stream fails as the first would, and an empty
// log compressed is the empty log.
TEST(LogInput, StreamsAndWhatFollowsThemAlikeInEveryFormat) {
  testing::TempDir dir;
  const std::string log = SampleLog();
  const std::string first = log.substr(0, log.size() / 3);
  const std::string second = log.substr(first.size());
  const Lines whole = ReadAll(dir.Write("whole.log", log));
  const Lines firstLines = ReadAll(dir.Write("first.log", first));
  const Lines empty = ReadAll(dir.Write("empty.log", ""));
  for (const char* tool : kFormats) {
    SCOPED_TRACE(tool);
    if (!HaveTool(tool)) {
      ADD_FAILURE() << tool << " is not installed (.ci/run installs it)";
      continue;
    }
    ASSERT_TRUE(Compress(tool, dir.File("first.log"), dir.File("a")));
    ASSERT_TRUE(Compress(tool, dir.Write("second.log", second), dir.File("b")));
    ASSERT_TRUE(Compress(tool, dir.File("empty.log"), dir.File("e")));
    const std::string a = testing::ReadFile(dir.File("a"));
    const std::string b = testing::ReadFile(dir.File("b"));
    std::string damagedB = b;
    damagedB[b.size() / 2] = static_cast<char>(~damagedB[b.size() / 2]);
    const std::string zeros(13, '\0');
    struct Case {
      const char* what;
      std::string bytes;
      const Lines* lines;  // nullptr: damaged
    };
    const Case cases[] = {
        {"two streams", a + b, &whole},
        {"zero bytes after the stream", a + zeros, &firstLines},
        {"zero bytes between and after two streams", a + zeros + b + zeros, &whole},
        {"an empty log", testing::ReadFile(dir.File("e")), &empty},
        {"other bytes after the stream", a + "JUNK\r\n", nullptr},
        {"zero bytes, then other bytes", a + zeros + "x", nullptr},
        {"the second stream damaged", a + damagedB, nullptr},
        {"the second stream cut short", a + b.substr(0, b.size() / 2), nullptr},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const std::string path = dir.Write("log.z", c.bytes);
      if (c.lines != nullptr) {
        EXPECT_EQ(*c.lines, ReadAll(path));
        continue;
      }
      try {
        ReadAll(path);
        ADD_FAILURE() << "no failure raised";
      } catch (const RunFailure& failure) {
        EXPECT_EQ(kDeviceIoError, failure.number);
        EXPECT_EQ(0u, failure.reason.find(std::string("damaged ") + tool + " data"))
            << failure.reason;
      }
    }
  }
}

// An xz or zstd log whose dictionary or window passes the decoder's limit
// is refused before the memory is taken, with a line that says how to
// decompress it outside; the header of a small log is changed to ask for
// 1.5 GiB (xz) or 1 GiB (zstd).
TEST(LogInput, DecoderMemoryIsBounded) {
  testing::TempDir dir;
  const std::string plain = dir.Write("plain.log", SampleLog());
  for (const char* tool : {"xz", "zstd"}) {
    SCOPED_TRACE(tool);
    if (!HaveTool(tool)) {
      ADD_FAILURE() << tool << " is not installed (.ci/run installs it)";
      continue;
    }
    // From a pipe, so that zstd writes a window size into the frame.
    ASSERT_EQ(0,
              std::system(
                  ("cat '" + plain + "' | " + tool + " -c > '" + dir.File("log.z") + "'").c_str()));
    std::string bytes = testing::ReadFile(dir.File("log.z"));
    if (std::string(tool) == "xz") {
      // The block header after the 12-byte stream header: its LZMA2 filter
      // (id 0x21, one property byte) and the CRC32 that closes it.
      const size_t size = (static_cast<unsigned char>(bytes[12]) + 1) * 4;
      const size_t filter = bytes.find("\x21\x01", 14);
      ASSERT_LT(filter, 12 + size);
      bytes[filter + 2] = 37;  // 3 * 2^29 bytes: 1.5 GiB
      const uLong crc =
          crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), static_cast<uInt>(size - 4));
      for (int i = 0; i < 4; ++i) bytes[12 + size - 4 + i] = static_cast<char>(crc >> (8 * i));
    } else {
      const unsigned char descriptor = static_cast<unsigned char>(bytes[4]);
      if ((descriptor & 0x20) != 0) GTEST_SKIP() << "zstd wrote a single-segment frame";
      bytes[5] = static_cast<char>(20 << 3);  // a window of 2^30 bytes
    }
    const std::string path = dir.Write("big.z", bytes);
    try {
      ReadAll(path);
      ADD_FAILURE() << "no failure raised";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(kOutOfMemory, failure.number);
      EXPECT_NE(std::string::npos, failure.reason.find("more than the 128 MiB allowed"))
          << failure.reason;
      EXPECT_NE(std::string::npos, failure.reason.find(std::string(tool) + " -dc"))
          << failure.reason;
    }
  }
}

// A log cut while it is read (logrotate's copytruncate) gives what was
// read, and a warning naming it.
TEST(LogInput, ALogCutWhileReadIsNamedInAWarning) {
  testing::TempDir dir;
  const std::string path = dir.Write("Binkley.Log", SampleLog());
  std::string told;
  CaptureDiagnostics(&told);
  LogReader reader;
  OpenLogReader(reader, path, 64);
  std::string_view line;
  ReadLogLine(reader, line);
  ASSERT_EQ(0, truncate(path.c_str(), 0));
  while (ReadLogLine(reader, line) != -1) {
  }
  CloseLogReader(reader);
  CaptureDiagnostics(nullptr);
  EXPECT_NE(std::string::npos, told.find(path + ": warning: the log was cut short")) << told;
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
