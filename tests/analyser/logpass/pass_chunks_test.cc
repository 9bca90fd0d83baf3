// A parsed chunk's log check must be the one its lines give when each is
// checked in turn, though the parse checks them only up to the first stamp
// and looks for the last stamp from the chunk's end backwards: over chunks
// of every mix of stamped, unstamped, empty, CR-ended and stamp-shaped
// lines, with and without a last line after the last line end.
#include "analyser/logpass/pass_chunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "analyser/logpass/log_checks.h"
#include "analyser/logpass/mailer_tables.h"
#include "analyser/run/run_records.h"

namespace tlvx {
namespace {

std::string StampText(const char* stamp) { return std::string(stamp, 15); }

void ExpectCheckOfEachLine(const PassTables& tables, const std::string& bytes, LogFormat format) {
  ParsedChunk parsed;
  parsed.chunk.buffer = bytes;
  parsed.chunk.size = bytes.size();
  parsed.chunk.finalLine = bytes.empty() || bytes.back() != '\n';
  parsed.chunk.before = parsed.chunk.after = format;
  ParseChunk(tables, parsed, false, false);
  LogCheck each;
  ForEachLine(parsed.chunk, [&](std::string_view line) { CheckLogLine(each, line); });
  const LogCheck& got = parsed.check;
  SCOPED_TRACE("[" + bytes + "]");
  EXPECT_EQ(got.lines, each.lines);
  EXPECT_EQ(got.crInFirstLine, each.crInFirstLine);
  ASSERT_EQ(got.stamped, each.stamped);
  if (!each.stamped) return;
  EXPECT_EQ(StampText(got.firstStamp), StampText(each.firstStamp));
  EXPECT_EQ(StampText(got.lastStamp), StampText(each.lastStamp));
}

TEST(PassChunks, LogCheckAsEachLineGivesIt) {
  ResetRunRecords();
  PassTables tables;
  BuildPassTables(tables);
  const std::vector<std::string> kinds = {
      "+ 14 Mar 18:47:10 BINK CPS: 1234 (56789 bytes)",
      "+ 15 Apr 01:02:03 [12] sent: a.pkt (1, 1 CPS, 1:2/3)",
      "no stamp here",
      "",
      "abcd efg hi:jk:lmn",  // the shape the check looks at, no stamp
      "+ 16 May 04:05:0",    // a stamp but for a CR after it
      "+ 16 May 04:05:06",
      "\r",
  };
  const std::vector<std::string> ends = {"\n", "\r\n"};
  std::vector<std::string> chunks = {""};
  for (int length = 1; length <= 4; ++length) {
    std::vector<std::string> longer;
    for (const std::string& chunk : chunks)
      if (static_cast<int>(std::count(chunk.begin(), chunk.end(), '\n')) == length - 1)
        for (const std::string& kind : kinds)
          for (const std::string& end : ends) longer.push_back(chunk + kind + end);
    chunks.insert(chunks.end(), longer.begin(), longer.end());
  }
  for (const std::string& chunk : chunks) {
    for (LogFormat format : {LogFormat::kBinkley, LogFormat::kBinkd}) {
      ExpectCheckOfEachLine(tables, chunk, format);
      // The same lines with the last one lacking its line end.
      if (!chunk.empty()) ExpectCheckOfEachLine(tables, chunk.substr(0, chunk.size() - 1), format);
    }
  }
}

}  // namespace
}  // namespace tlvx
