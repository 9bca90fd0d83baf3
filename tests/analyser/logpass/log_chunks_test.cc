// The lines of a log cut into chunks must be exactly the lines the line
// reader gives: wherever a chunk ends, wherever a line end falls among the
// bytes the cutting looks at together, with CR LF and LF ends, a CR alone,
// empty lines, NUL bytes, a last line with or without its end, and lines
// longer than the longest line handed out whole.
#include "analyser/logpass/log_chunks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/line_reader.h"

namespace tlvx {
namespace {

// A name of the test's own: ctest runs the tests of this file side by side.
std::string WriteLog(const std::string& bytes) {
  const std::string path = ::testing::TempDir() + "tolvex_log_chunks_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                           std::to_string(getpid()) + ".log";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

std::vector<std::string> ReaderLines(const std::string& path) {
  LogReader reader;
  OpenLogReader(reader, path);
  std::vector<std::string> lines;
  std::string_view line;
  for (int more = 0; more == 0;) {
    more = ReadLogLine(reader, line);
    lines.emplace_back(line);
  }
  return lines;
}

std::vector<std::string> ChunkLines(const std::string& path, size_t chunkBytes) {
  ChunkReader reader;
  OpenChunkReader(reader, path, chunkBytes);
  std::vector<std::string> lines;
  LogChunk chunk;
  while (ReadChunk(reader, chunk))
    ForEachLine(chunk, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

std::string MixedLog(unsigned seed, bool finalEnd) {
  std::mt19937 random(seed);
  std::string bytes;
  for (int i = 0; i < 600; ++i) {
    const size_t length = random() % 4 == 0 ? random() % 300 : random() % 90;
    for (size_t k = 0; k < length; ++k) {
      const unsigned r = random() % 40;
      bytes.push_back(r == 0 ? '\r' : r == 1 ? '\0' : static_cast<char>('a' + r % 26));
    }
    bytes += random() % 3 == 0 ? "\r\n" : "\n";
  }
  if (!finalEnd) bytes += "last line without its end\r";
  return bytes;
}

TEST(LogChunks, LinesAsTheLineReaderGivesThemWhereverChunksEnd) {
  std::vector<std::string> logs = {"",
                                   "\n",
                                   "\r\n",
                                   "x",
                                   "\n\n\n",
                                   std::string(64, '\n'),
                                   std::string(63, 'x') + "\n" + std::string(64, 'y') + "\n"};
  for (unsigned seed = 1; seed <= 4; ++seed) logs.push_back(MixedLog(seed, seed % 2 == 0));
  // Line ends on every place of a 64-byte piece and just beyond.
  std::string steps;
  for (size_t n = 0; n < 140; ++n) steps += std::string(n, 's') + (n % 2 ? "\r\n" : "\n");
  logs.push_back(steps);
  for (const std::string& log : logs) {
    const std::string path = WriteLog(log);
    const std::vector<std::string> expected = ReaderLines(path);
    for (size_t chunkBytes :
         {size_t{1}, size_t{7}, size_t{64}, size_t{100}, size_t{4096}, kChunkBytes}) {
      EXPECT_EQ(ChunkLines(path, chunkBytes), expected) << "chunks of " << chunkBytes;
    }
    std::remove(path.c_str());
  }
}

TEST(LogChunks, AnOverlongLineIsCutAsTheLineReaderCutsIt) {
  const std::string log = "short\n" + std::string(kMaxLineLength + 70, 'L') + "\r\nafter\n" +
                          std::string(kMaxLineLength - 1, 'M') + "\r\n" +
                          std::string(kMaxLineLength, 'N') + "\r\nend";
  const std::string path = WriteLog(log);
  const std::vector<std::string> expected = ReaderLines(path);
  for (size_t chunkBytes : {size_t{4096}, kChunkBytes})
    EXPECT_EQ(ChunkLines(path, chunkBytes), expected) << "chunks of " << chunkBytes;
  std::remove(path.c_str());
}

}  // namespace
}  // namespace tlvx
